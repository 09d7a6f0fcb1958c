/*
 * Caches the number of sales and decides when it is stale. note_sale_committed raises a
 * process-wide generation that count() compares with the one it last counted at; commits by other
 * connections show as a changed SQLite data_version on the counter's own connection.
 */
#include "core/sales/sale_counter.h"

#include "core/db/database.h"
#include "core/sales/sale_recording.h"

#include <atomic>
#include <sqlite3.h>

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

SaleCounter::~SaleCounter()
{
    if (probe_) sqlite3_close_v2(probe_);
}

bool SaleCounter::others_wrote()
{
    // data_version is per connection, so one connection of its own asks it every time.
    if (!probe_) {
        probe_ = open_direct_connection(DB_PATH());
        sqlite3_busy_timeout(probe_, 0);
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(probe_, "PRAGMA data_version", -1, &st, nullptr) != SQLITE_OK) return false;
    std::optional<qint64> version;
    if (sqlite3_step(st) == SQLITE_ROW) version = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    if (!version) return false; // busy: keep the count
    // The first reading has nothing to compare with and reports no change.
    const bool changed = data_version_ && *data_version_ != *version;
    data_version_ = version;
    return changed;
}

qint64 SaleCounter::count()
{
    const std::chrono::milliseconds now = clock_();
    bool recount = !count_ || generation_ != sales_generation();
    if (!count_ || now - last_probe_ >= PROBE_INTERVAL) {
        last_probe_ = now;
        // Probing comes before counting, so a commit that lands in between changes the version
        // seen by the next probe.
        if (others_wrote()) recount = true;
    }
    if (recount) {
        // Read before the count: a sale noted while counting leaves generation_ behind and causes
        // another recount, instead of being missed.
        generation_ = sales_generation();
        count_ = count_sales();
    }
    return *count_;
}

} // namespace pos
