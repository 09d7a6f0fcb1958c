#include "core/db/datetime.h"

#include "core/app/clock.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace pos {

QString to_db_datetime(const QDateTime& moment)
{
    const QDateTime utc = moment.toUTC();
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
    if (!m.captured(7).isEmpty()) ms = QString(m.captured(7) + QStringLiteral("000")).left(3).toInt();
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return QDateTime(date, time, QTimeZone::utc());
}

std::optional<QDateTime> from_db_datetime(const QVariant& value)
{
    if (value.isNull()) return std::nullopt;
    return from_db_datetime(value.toString());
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
    QString to = end.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral("999");
    return { to_db_datetime(start), to };
}

QString fmt_local_datetime(const std::optional<QDateTime>& moment)
{
    if (!moment || !moment->isValid()) return {};
    return moment->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace pos
