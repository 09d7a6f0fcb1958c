/*
 * Reads the system clock unless a fixed moment is set; local time is derived from the UTC reading,
 * so both freeze together, and advancing does nothing without a fixed moment.
 */
#include "core/app/clock.h"

namespace pos {

namespace {
std::optional<QDateTime>& fixed()
{
    static std::optional<QDateTime> moment;
    return moment;
}
} // namespace

QDateTime Clock::now_utc()
{
    if (fixed()) return fixed()->toUTC();
    return QDateTime::currentDateTimeUtc();
}

QDateTime Clock::now_local()
{
    return now_utc().toLocalTime();
}

void Clock::set_fixed(std::optional<QDateTime> moment)
{
    fixed() = std::move(moment);
}

void Clock::advance_ms(qint64 ms)
{
    if (fixed()) fixed() = fixed()->addMSecs(ms);
}

} // namespace pos
