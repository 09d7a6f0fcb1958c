#pragma once

#include <QString>

struct sqlite3;

namespace pos::bench {

// True when POS_BENCH_SMOKE=1: benchmarks use small data and run briefly.
bool smoke_run();

// Start-up database preparation on the current application folder, with the migration's console lines
// swallowed so a benchmark's output holds only figures.
void prepare_silently();

// Generated databases are kept between runs. Returns nullptr when `dir` already holds the pos.db
// generated under `tag`; otherwise removes any other, prepares a fresh pos.db there (the application
// folder then points at `dir`) and returns a direct connection to it inside a transaction, synchronous off.
sqlite3* begin_generated_database(const QString& dir, const QString& tag);
// Commits and closes the generator's connection and marks the database as generated under `tag`.
void finish_generated_database(sqlite3* db, const QString& dir, const QString& tag);
// The path of the pos.db in `dir`.
QString generated_database_path(const QString& dir);

// Aborts a data generator with SQLite's message when rc is a failure.
void check_sqlite(sqlite3* db, int rc, const char* who);

} // namespace pos::bench
