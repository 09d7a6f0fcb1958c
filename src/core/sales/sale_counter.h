#pragma once

#include <QtGlobal>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace pos {

class ChangeProbe;

// Rises each time this process commits a sale; a cached count compares it to know when to count again.
quint64 sales_generation();
void note_sale_committed();

// The number of recorded sales for the sale screen's "Next Invoice #", without counting on every
// refresh: counted when first asked, again after this process commits a sale, and again when another
// connection has written to pos.db, which is looked for at most once every PROBE_INTERVAL with a probe
// that never waits (a busy database keeps the last count).
class SaleCounter {
public:
    using Clock = std::function<std::chrono::milliseconds()>;
    static constexpr std::chrono::milliseconds PROBE_INTERVAL { 2000 };

    // `clock` is a steady clock (tests pass their own).
    explicit SaleCounter(Clock clock = {});
    ~SaleCounter();
    SaleCounter(const SaleCounter&) = delete;
    SaleCounter& operator=(const SaleCounter&) = delete;

    // Throws DbError when a needed count fails.
    qint64 count();
    // Asks the probe now (a screen's timer, about once a second): true when another connection committed
    // since the last probe, and the next count() counts again. Never waits and never throws a busy
    // database's failure: that is "no change".
    bool poll();
    // False while the shop's server has stopped answering the probe (never on pos.db).
    bool server_reachable() const;

private:
    // True when another connection committed since the last probe; false when not, or when the file is
    // busy and cannot be asked without waiting.
    bool others_wrote();

    Clock clock_;
    std::unique_ptr<ChangeProbe> probe_;
    std::optional<qint64> data_version_;
    std::optional<qint64> count_;
    quint64 generation_ = 0;
    std::chrono::milliseconds last_probe_ { 0 };
};

} // namespace pos
