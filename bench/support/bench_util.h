#pragma once

#include <QString>

struct sqlite3;
struct sqlite3_stmt;
class QByteArray;
class QWidget;

namespace pos::ui {
class Prompts;
}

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

// Closes every open connection and points the application folder at `dir` (an empty path: the default).
void use_app_dir(const QString& dir);

// Lets pending events run a few rounds, so a shown window has laid out and painted.
void settle();
// Sizes `w` to 1280 x 760, shows it and lets it settle.
void show_settled(QWidget* w);

// A figure in kB from /proc/self/status ("VmRSS:", "VmHWM:"); 0 when it cannot be read.
long status_kb(const char* field);
// The process's peak resident memory so far, in MB.
double peak_rss_mb();

// The main of a benchmark of screens: the offscreen platform unless one is set, Qt's debug and layout
// noise kept off the output, the dark style sheet, `prompts` installed when given, then every benchmark.
int run_screen_benchmarks(int argc, char** argv, ui::Prompts* prompts = nullptr);

// Aborts a data generator with SQLite's message when rc is a failure.
void check_sqlite(sqlite3* db, int rc, const char* who);
// Prepares `sql` on a generator's connection, aborting with `who` and SQLite's message on a failure.
sqlite3_stmt* prepare_checked(sqlite3* db, const char* sql, const char* who);
// Runs `stmt` once and resets it for the next row, aborting as above on a failure.
void step_checked(sqlite3* db, sqlite3_stmt* stmt, const char* who);
// Binds a copy of the UTF-8 `text` to parameter `index`.
void bind_utf8(sqlite3_stmt* stmt, int index, const QByteArray& text);

} // namespace pos::bench
