/*
 * Caches the number of sales and decides when it is stale. Two signals force a new count: the
 * process-wide generation that note_sale_committed raises, and a changed data version from the
 * probe, which is opened on first use. poll() and count() share the probe and its last time, so a
 * poll also postpones the probe in count().
 */
#include "core/sales/sale_counter.h"

#include "core/db/database.h"
#include "core/sales/sale_recording.h"

#include <atomic>

namespace pos {

namespace {

std::atomic<quint64> g_sales_generation { 1 };

std::chrono::milliseconds steady_now()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

} // namespace

quint64 sales_generation()
{
    return g_sales_generation.load();
}

void note_sale_committed()
{
    ++g_sales_generation;
}

SaleCounter::SaleCounter(Clock clock)
    : clock_(clock ? std::move(clock) : Clock(steady_now))
{
}

SaleCounter::~SaleCounter() = default;

bool SaleCounter::others_wrote()
{
    if (!probe_) probe_ = open_change_probe();
    const std::optional<qint64> version = probe_->version();
    if (!version) return false; // busy: keep the count
    // The first reading has nothing to compare with and only sets the baseline.
    const bool changed = data_version_ && *data_version_ != *version;
    data_version_ = version;
    return changed;
}

bool SaleCounter::poll()
{
    last_probe_ = clock_();
    if (!others_wrote()) return false;
    count_.reset();
    return true;
}

bool SaleCounter::server_reachable() const
{
    return !probe_ || probe_->reachable();
}

qint64 SaleCounter::count()
{
    const std::chrono::milliseconds now = clock_();
    bool recount = !count_ || generation_ != sales_generation();
    if (!count_ || now - last_probe_ >= PROBE_INTERVAL) {
        last_probe_ = now;
        if (others_wrote()) recount = true;
    }
    if (recount) {
        // Taken before counting, so a sale committed during the count raises the generation past
        // it and causes another count.
        generation_ = sales_generation();
        count_ = count_sales();
    }
    return *count_;
}

} // namespace pos
