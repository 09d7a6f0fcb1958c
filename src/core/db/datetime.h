#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <array>
#include <limits>
#include <optional>

namespace pos {

// Stored date-times are UTC wall-clock text "YYYY-MM-DD HH:MM:SS.ffffff" without a zone, so text order is
// time order. Readers also accept the forms without a fraction and with a "T" between date and time.
QString to_db_datetime(const QDateTime& moment);
std::optional<QDateTime> from_db_datetime(const QString& text); // the moment, as UTC
std::optional<QDateTime> from_db_datetime(const QVariant& value);

// A stored time stamp read once, for rows kept by the hundred thousand: microseconds since 1970-01-01
// 00:00 UTC in eight bytes (the text takes ten times that), or none where the text is absent or
// unreadable. Reads the forms from_db_datetime reads, and gives the same moment.
class DbTime {
public:
    DbTime() = default; // none
    static DbTime parse(const QString& stored);
    static DbTime from_moment(const QDateTime& moment); // none for an invalid moment
    bool valid() const { return us_ != NONE; }
    qint64 micros() const { return us_; }
    qint64 seconds() const; // whole seconds since 1970, rounded down
    std::optional<QDateTime> moment() const; // to the millisecond, as UTC
    friend bool operator==(DbTime, DbTime) = default;

private:
    static constexpr qint64 NONE = std::numeric_limits<qint64>::min();
    qint64 us_ = NONE;
};

// Shows time stamps in local time as fmt_local_datetime does, for many of them: the zone's offset is asked
// once per hour of UTC time met and kept, so one lives as long as the table it formats (a change of the
// system's zone shows in the next table).
class LocalTimeFormat {
public:
    QString datetime(DbTime t) const; // "YYYY-MM-DD HH:MM", empty for none

private:
    struct Hour {
        qint64 hour = std::numeric_limits<qint64>::min();
        int offset = 0;
        bool changes = false; // the offset changes within the hour
    };
    mutable std::array<Hour, 64> hours_ {};
};

// The current UTC time in the stored form (the column default "now, UTC").
QString utc_now_db();

// A picked calendar date as a stored-form date-time without conversion: 00:00:00.000000, or 23:59:59.999999
// for an end bound. Used as is for expense dates, which hold a calendar date at midnight.
QString qdate_to_dt(const QDate& day, bool end_of_day = false);

// Bounds of a range of local calendar days, converted to UTC, for comparing with created_at and order_date.
struct DbRange {
    QString from;
    QString to;
};
DbRange local_day_bounds(const QDate& first, const QDate& last);

// A stored time stamp shown in local time as "YYYY-MM-DD HH:MM" (empty when absent or unreadable).
QString fmt_local_datetime(const std::optional<QDateTime>& moment);

} // namespace pos
