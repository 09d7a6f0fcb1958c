#pragma once

#include <QDateTime>
#include <optional>

namespace pos {

// The one clock of the program: invoice numbers, backup names, "today" and stored time stamps read it.
class Clock {
public:
    static QDateTime now_utc();
    static QDateTime now_local();
    // Tests: freeze the clock at a moment (in any time zone); std::nullopt returns to the system clock.
    static void set_fixed(std::optional<QDateTime> moment);
    // Tests: move a frozen clock forward.
    static void advance_ms(qint64 ms);
};

} // namespace pos
