/*
 * Converts between moments, the UTC text kept in the database, microsecond counts and local text
 * for display. Reading has two paths: DbTime::parse first tries a reader that works by character
 * position, and only when that declines does the text go through the regular expression of
 * from_db_datetime. Display also has two: LocalTimeFormat adds a remembered zone offset by plain
 * arithmetic, and hands years near the limits and hours in which the offset changes to
 * fmt_local_datetime. Both quick paths rest on the same day-count and floor-division helpers and
 * must agree with the slower ones.
 */
#include "core/db/datetime.h"

#include "core/app/clock.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace pos {

QString to_db_datetime(const QDateTime& moment)
{
    const QDateTime utc = moment.toUTC();
    // QDateTime holds milliseconds, so three zeros fill the fraction to six digits; the equal
    // width keeps text order the same as time order.
    return utc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral("000");
}

std::optional<QDateTime> from_db_datetime(const QString& text)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,9}))?)?)?$)"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    int ms = 0;
    // Padding before the cut scales short fractions: "5" becomes "5000", then "500" ms. Digits
    // past the third are dropped.
    if (!m.captured(7).isEmpty()) ms = QString(m.captured(7) + QStringLiteral("000")).left(3).toInt();
    // Groups that did not match are empty and toInt() gives 0 for them, so a bare date reads as
    // midnight.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    // The pattern checks only the count of digits; month 13 or hour 25 is turned away here.
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return QDateTime(date, time, QTimeZone::utc());
}

std::optional<QDateTime> from_db_datetime(const QVariant& value)
{
    if (value.isNull()) return std::nullopt;
    return from_db_datetime(value.toString());
}

namespace {

constexpr qint64 US_PER_SECOND = 1000000;
constexpr qint64 SECONDS_PER_DAY = 86400;

// C++ division rounds toward zero, which would move times before 1970 forward: -1 / 1000 is 0,
// while this gives -1.
qint64 floor_div(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back (H. Hinnant's algorithms).
qint64 days_from_civil(qint64 y, int m, int d)
{
    // Years are counted from March, so a leap day falls at the end of its year. 1970-01-01 becomes
    // year 1969, day 306, and the result is 0.
    y -= m <= 2 ? 1 : 0;
    const qint64 era = floor_div(y, 400);
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civil_from_days(qint64 z, qint64& y, int& m, int& d)
{
    z += 719468;
    const qint64 era = floor_div(z, 146097);
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    // mp counts months from March as 0, so 10 and 11 are January and February, which belong to the
    // next calendar year.
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

// The digits at text[at, at + n) as a number, or -1 where one is not an ASCII digit.
int digits(const char16_t* text, int at, int n)
{
    int v = 0;
    for (int i = at; i < at + n; ++i) {
        const char16_t c = text[i];
        if (c < u'0' || c > u'9') return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// The stored forms as the program writes them, read without a regular expression; nullopt where the
// text is in any other shape (spaces around it, other digits), for the general reader to decide.
std::optional<qint64> parse_fixed_form(const QString& text)
{
    const int n = int(text.size());
    // The lengths of a date, of a time to the minute, to the second, and with one to nine fraction
    // digits; 20 would be a point with no digit. This check also keeps the fixed positions read
    // below inside the text.
    if (n != 10 && n != 16 && n != 19 && (n < 21 || n > 29)) return std::nullopt;
    const auto* t = reinterpret_cast<const char16_t*>(text.utf16());
    if (t[4] != u'-' || t[7] != u'-') return std::nullopt;
    const int y = digits(t, 0, 4), mo = digits(t, 5, 2), d = digits(t, 8, 2);
    int h = 0, mi = 0, sec = 0, us = 0;
    if (n > 10) {
        if ((t[10] != u' ' && t[10] != u'T') || t[13] != u':') return std::nullopt;
        h = digits(t, 11, 2);
        mi = digits(t, 14, 2);
    }
    if (n > 16) {
        if (t[16] != u':') return std::nullopt;
        sec = digits(t, 17, 2);
    }
    if (n > 19) {
        if (t[19] != u'.') return std::nullopt;
        // Digits seven to nine must be digits but do not count. With three shown, "123" is scaled
        // to 123000.
        const int shown = std::min(n - 20, 6);
        us = digits(t, 20, shown);
        if (us < 0 || digits(t, 20 + shown, n - 20 - shown) < 0) return std::nullopt;
        for (int i = shown; i < 6; ++i)
            us *= 10;
    }
    if (y < 0 || mo < 0 || d < 0 || h < 0 || mi < 0 || sec < 0 || !QDate::isValid(y, mo, d) || h > 23
        || mi > 59 || sec > 59)
        return std::nullopt;
    const qint64 days = days_from_civil(y, mo, d);
    return ((days * 24 + h) * 60 + mi) * 60 * US_PER_SECOND + qint64(sec) * US_PER_SECOND + us;
}

} // namespace

DbTime DbTime::parse(const QString& stored)
{
    DbTime t;
    if (const auto us = parse_fixed_form(stored)) {
        t.us_ = *us;
        return t;
    }
    // The general reader yields whole milliseconds, so text taking this path keeps no finer
    // digits.
    if (const auto moment = from_db_datetime(stored)) return from_moment(*moment);
    return t;
}

DbTime DbTime::from_moment(const QDateTime& moment)
{
    DbTime t;
    if (moment.isValid()) t.us_ = moment.toMSecsSinceEpoch() * 1000;
    return t;
}

// Meaningful only for a valid time; datetime() checks that first.
qint64 DbTime::seconds() const
{
    return floor_div(us_, US_PER_SECOND);
}

std::optional<QDateTime> DbTime::moment() const
{
    if (!valid()) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(floor_div(us_, 1000), QTimeZone::utc());
}

QString LocalTimeFormat::datetime(DbTime t) const
{
    if (!t.valid()) return {};
    const qint64 secs = t.seconds();
    // Years 1971 to 9998 by arithmetic; anything beyond through the general path.
    constexpr qint64 FIRST = 365 * SECONDS_PER_DAY, LAST = 253370764800LL; // 9999-01-01
    if (secs < FIRST || secs >= LAST) return fmt_local_datetime(t.moment());
    const qint64 hour = floor_div(secs, 3600);
    // Hours 64 apart share a slot (8760 and 8824 both use 56), so the stored hour is compared and
    // a mismatch refills the slot. This const method writes the table without a lock, so one
    // object must not be used by two threads at once.
    Hour& h = hours_[size_t(hour) % hours_.size()];
    if (h.hour != hour) {
        // The same offset at an hour's first and last second: the same all through it (zones change
        // their offset at most once an hour).
        const auto offset_at = [](qint64 s) {
            return QDateTime::fromSecsSinceEpoch(s, QTimeZone::utc()).toLocalTime().offsetFromUtc();
        };
        h.hour = hour;
        h.offset = offset_at(hour * 3600);
        h.changes = offset_at(hour * 3600 + 3599) != h.offset;
    }
    if (h.changes) return fmt_local_datetime(t.moment());
    // The offset can move the date: 23:30 UTC with offset 3600 becomes 00:30 of the next day, so
    // the day is split off after adding it.
    const qint64 local = secs + h.offset;
    const qint64 days = floor_div(local, SECONDS_PER_DAY);
    const int of_day = int(local - days * SECONDS_PER_DAY);
    qint64 y = 0;
    int m = 0, d = 0;
    civil_from_days(days, y, m, d);
    const int hh = of_day / 3600, mm = of_day / 60 % 60;
    const char16_t text[16]
        = { char16_t(u'0' + y / 1000), char16_t(u'0' + y / 100 % 10), char16_t(u'0' + y / 10 % 10),
              char16_t(u'0' + y % 10), u'-', char16_t(u'0' + m / 10), char16_t(u'0' + m % 10), u'-',
              char16_t(u'0' + d / 10), char16_t(u'0' + d % 10), u' ', char16_t(u'0' + hh / 10),
              char16_t(u'0' + hh % 10), u':', char16_t(u'0' + mm / 10), char16_t(u'0' + mm % 10) };
    // The array has no terminating zero, so the length is passed.
    return QString(reinterpret_cast<const QChar*>(text), 16);
}

QString utc_now_db()
{
    return to_db_datetime(Clock::now_utc());
}

QString qdate_to_dt(const QDate& day, bool end_of_day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"))
        + (end_of_day ? QStringLiteral(" 23:59:59.999999") : QStringLiteral(" 00:00:00.000000"));
}

DbRange local_day_bounds(const QDate& first, const QDate& last)
{
    // The zone's own start and end of each day: where daylight saving begins at midnight there is no
    // local 00:00, and the day starts at 01:00.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDateTime start = first.startOfDay(zone);
    const QDateTime end = last.endOfDay(zone);
    // endOfDay stops at .999, and "999" extends it to the last microsecond, so an inclusive
    // comparison keeps stamps in that final millisecond. At UTC+2, 2024-03-05 runs from 2024-03-04
    // 22:00:00.000000 to 2024-03-05 21:59:59.999999.
    QString to = end.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral("999");
    return { to_db_datetime(start), to };
}

QString fmt_local_datetime(const std::optional<QDateTime>& moment)
{
    if (!moment || !moment->isValid()) return {};
    return moment->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace pos
