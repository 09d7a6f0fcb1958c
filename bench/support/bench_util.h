#pragma once

struct sqlite3;

namespace pos::bench {

// True when POS_BENCH_SMOKE=1: benchmarks use small data and run briefly.
bool smoke_run();

// Start-up steps 1 to 5 on the current application folder, with the migration's console lines swallowed
// so a benchmark's output holds only figures.
void prepare_silently();

// Aborts a data generator with SQLite's message when rc is a failure.
void check_sqlite(sqlite3* db, int rc, const char* who);

} // namespace pos::bench
