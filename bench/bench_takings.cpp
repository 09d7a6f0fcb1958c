// Cashing up: the Z report of a closed shift of 2,000 sales (its figures and its printed lines) against
// its bare statements, and the "Takings by Tender" tab over a year of 1,000,000 sales (one statement pair
// per local day, the sums made by the database, then the model reset) against the same statements
// stepped bare through the sqlite3 C API over the same day bounds. The database is generated once and kept
// under the build folder (POS_BENCH_SMOKE=1: 5,000 sales and a shift of 200).
#include "core/app/app_paths.h"
#include "core/db/database.h"
#include "core/db/datetime.h"
#include "core/shifts/shifts.h"
#include "core/shifts/takings_sql.h"
#include "support/bench_util.h"
#include "support/median_reporter.h"
#include "support/takings_gen.h"
#include "ui/common/text_table_model.h"
#include "ui/reports/shift_report_tabs.h"

#include <QApplication>
#include <QDateEdit>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

using namespace pos;

namespace {

// Empty until prepare_once() has run, so it doubles as the done flag. The bare benchmarks open
// their own connection from it.
QString database_path;
// Both days are inclusive. The tab and the bare loop take their range from this pair, which keeps
// the two timings comparable.
const QDate FIRST_DAY(bench::TAKINGS_YEAR, 1, 1);
const QDate LAST_DAY(bench::TAKINGS_YEAR, 12, 31);

// Each benchmark calls this first, and library repetitions call the function again, so every call
// after the first returns at once.
void prepare_once()
{
    if (!database_path.isEmpty()) return;
    const bool smoke = bench::smoke_run();
    bench::TakingsStoreSize size;
    if (smoke) size = { .sales = 5000, .returns = 200, .shift_sales = 200 };
    // The link resolves to the running executable, so the data sits beside it whatever the working
    // directory. Smoke and full runs use separate folders and do not replace each other's
    // database.
    const QString dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()
        + (smoke ? QStringLiteral("/data/takings-smoke") : QStringLiteral("/data/takings"));
    database_path = bench::make_takings_database(dir, size);
    // load_z_report() and the tab are given no path; they find the database through the
    // application folder.
    bench::use_app_dir(dir);
}

// Steps a statement with its binds to the end, reading every column.
qint64 step_bare(sqlite3* db, sqlite3_stmt* stmt, const std::vector<QByteArray>& texts, qint64 id = 0)
{
    // The previous pass left the statement at its end, and SQLite refuses new binds until it is
    // reset.
    sqlite3_reset(stmt);
    // An empty list means the statement takes one integer id. Otherwise text i goes to parameter i
    // + 1, as SQLite counts from 1. SQLITE_STATIC makes no copy, so the texts must outlive the
    // stepping.
    if (texts.empty())
        sqlite3_bind_int64(stmt, 1, id);
    else
        for (size_t i = 0; i < texts.size(); ++i)
            sqlite3_bind_text(stmt, int(i) + 1, texts[i].constData(), int(texts[i].size()), SQLITE_STATIC);
    qint64 rows = 0;
    const int columns = sqlite3_column_count(stmt);
    int rc;
    // Fetching every column makes SQLite decode the values, as a real reader would, instead of
    // merely finding the rows.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(sqlite3_column_double(stmt, c));
    }
    // The loop ends on any code but SQLITE_ROW. Only SQLITE_DONE is a normal end; an error aborts,
    // so a cut-short read is never timed.
    if (rc != SQLITE_DONE) bench::check_sqlite(db, rc, "bare");
    return rows;
}

// Loading the report of shift 1 and formatting its lines are both inside the timed loop.
void BM_ZReport(benchmark::State& state)
{
    prepare_once();
    qint64 sales = 0;
    for (auto _ : state) {
        const std::optional<ZReport> z = load_z_report(1);
        const QStringList lines = z->lines();
        benchmark::DoNotOptimize(lines.size());
        sales = z->sale_count;
    }
    state.counters["sales"] = double(sales);
}

// The baseline for BM_ZReport reads the same shift 1. Statements are prepared before the loop, so
// only binding, stepping and column reads are timed.
void BM_ZReportBareSql(benchmark::State& state)
{
    prepare_once();
    sqlite3* db = open_direct_connection(database_path);
    sqlite3_stmt* sales = bench::prepare_checked(db, takings_sql::SHIFT_SALES, "bare");
    sqlite3_stmt* refunds = bench::prepare_checked(db, takings_sql::SHIFT_REFUNDS, "bare");
    sqlite3_stmt* moves = bench::prepare_checked(
        db, "SELECT amount, reason FROM cash_movements WHERE shift_id = ? ORDER BY id", "bare");
    for (auto _ : state) {
        step_bare(db, sales, {}, 1);
        step_bare(db, refunds, {}, 1);
        step_bare(db, moves, {}, 1);
    }
    for (sqlite3_stmt* s : { sales, refunds, moves })
        sqlite3_finalize(s);
    sqlite3_close_v2(db);
}

// The tab is built and its dates set before timing starts, which leaves only run() and the row
// count in the loop.
void BM_TakingsByTender(benchmark::State& state)
{
    prepare_once();
    ui::TakingsByTenderTab tab;
    tab.start_edit()->setDate(FIRST_DAY);
    tab.end_edit()->setDate(LAST_DAY);
    for (auto _ : state) {
        tab.run();
        benchmark::DoNotOptimize(tab.model()->rowCount());
    }
    state.counters["days"] = tab.model()->rowCount();
}

void BM_TakingsBareSql(benchmark::State& state)
{
    prepare_once();
    // Bounds are worked out and encoded before timing. The byte arrays must stay alive through the
    // loop, because step_bare() binds them without copying.
    std::vector<std::vector<QByteArray>> days;
    for (QDate d = FIRST_DAY; d <= LAST_DAY; d = d.addDays(1)) {
        const DbRange b = local_day_bounds(d, d);
        days.push_back({ b.from.toUtf8(), b.to.toUtf8() });
    }
    sqlite3* db = open_direct_connection(database_path);
    sqlite3_stmt* sales = bench::prepare_checked(db, takings_sql::DAY_SALES, "bare");
    sqlite3_stmt* refunds = bench::prepare_checked(db, takings_sql::DAY_REFUNDS, "bare");
    // One iteration covers the whole year: 365 days give 730 statement runs, a leap year 732.
    for (auto _ : state)
        for (const auto& b : days) {
            step_bare(db, sales, b);
            step_bare(db, refunds, b);
        }
    sqlite3_finalize(sales);
    sqlite3_finalize(refunds);
    sqlite3_close_v2(db);
    state.counters["days"] = double(days.size());
}

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform name when the application object is built, so this must come first.
    // The tab is a widget and needs that object.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool smoke = bench::smoke_run();
    // Registering here rather than by macro lets the smoke setting choose the run length. Five
    // repetitions yield the median aggregate that MedianReporter keeps; a single smoke run is kept
    // as it is.
    for (auto* b : { benchmark::RegisterBenchmark("BM_ZReport", BM_ZReport),
             benchmark::RegisterBenchmark("BM_ZReportBareSql", BM_ZReportBareSql),
             benchmark::RegisterBenchmark("BM_TakingsByTender", BM_TakingsByTender),
             benchmark::RegisterBenchmark("BM_TakingsBareSql", BM_TakingsBareSql) }) {
        b->Unit(benchmark::kMillisecond);
        if (smoke)
            b->Iterations(1);
        else
            b->Repetitions(5)->ReportAggregatesOnly(true);
    }
    benchmark::Initialize(&argc, argv);
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fflush(stdout);
    // These benchmarks take no argument, hence the key's 0. One left out by a command-line filter
    // gives 0.0.
    auto median = [&](const char* name) {
        const auto it = reporter.medians.find({ name, 0 });
        return it == reporter.medians.end() ? 0.0 : it->second;
    };
    std::printf("\nfigure               run (ms)  bare SQL (ms)  ratio\n");
    for (const auto& [run, bare, label] : { std::tuple { "BM_ZReport", "BM_ZReportBareSql", "Z report" },
             std::tuple { "BM_TakingsByTender", "BM_TakingsBareSql", "Takings by Tender" } }) {
        const double a = median(run), b = median(bare);
        // A row needs both figures, which also avoids dividing by zero. For example, 12 ms against
        // 8 ms prints a ratio of 1.50.
        if (a > 0 && b > 0) std::printf("%-20s %9.2f  %13.2f  %5.2f\n", label, a, b, a / b);
    }
    benchmark::Shutdown();
    bench::use_app_dir(QString());
    return 0;
}
