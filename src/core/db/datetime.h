#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

namespace pos {

// Stored date-times are UTC wall-clock text "YYYY-MM-DD HH:MM:SS.ffffff" without a zone, so text order is
// time order. Readers also accept the forms without a fraction and with a "T" between date and time.
QString to_db_datetime(const QDateTime& moment);
std::optional<QDateTime> from_db_datetime(const QString& text); // the moment, as UTC
std::optional<QDateTime> from_db_datetime(const QVariant& value);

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
