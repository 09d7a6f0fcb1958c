// Start-up database preparation (tables, migration, permission catalogue, first-run check, admin permissions)
// on a database of a shop in use, and fmt_money per call.
#include "core/app/app_paths.h"
#include "core/app/currency.h"
#include "core/app/startup.h"
#include "core/db/database.h"
#include "support/sales_gen.h"

#include <QDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace pos;

namespace {

// Both benchmarks put their own suffix on this base path, so the sales database and the money
// database stay in separate folders.
QString bench_dir()
{
    return QDir::temp().filePath(QStringLiteral("ulvio-bench-startup"));
}

void BM_StartupSteps1to5(benchmark::State& state)
{
    const int products = bench::smoke_run() ? 1000 : 100000;
    const int sales = bench::smoke_run() ? 5000 : 1000000;
    // Both sizes are part of the folder name, so a smoke run ("-1000-5000") and a full run
    // ("-100000-1000000") never share a database.
    const QString dir = bench_dir() + QStringLiteral("-%1-%2").arg(products).arg(sales);
    bench::make_store_database(dir, products, sales);
    close_all_connections();
    set_app_dir_for_tests(dir);
    // Text still in the stdio buffer would otherwise be flushed inside the loop, after descriptor
    // 1 has been pointed at /dev/null, and be lost.
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int devnull = open("/dev/null", O_WRONLY);
    for (auto _ : state) {
        dup2(devnull, STDOUT_FILENO);
        const bool first = prepare_database();
        // The flush has to come before the descriptor is restored, or lines buffered by
        // prepare_database would reach the real output.
        std::fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        benchmark::DoNotOptimize(first);
        // Every start-up opens its connections afresh.
        close_all_connections();
    }
    close(devnull);
    close(saved);
    state.counters["products"] = products;
    state.counters["sales"] = sales;
    set_app_dir_for_tests(QString());
}
BENCHMARK(BM_StartupSteps1to5)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FmtMoney(benchmark::State& state)
{
    const QString dir = bench_dir() + QStringLiteral("-money");
    QDir().mkpath(dir);
    close_all_connections();
    set_app_dir_for_tests(dir);
    init_db();
    benchmark::DoNotOptimize(fmt_money(1.0)); // the first call reads the symbol
    double v = 1234567.891;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fmt_money(v));
        // The amount moves by one cent per call, so the calls do not all format the same value.
        v += 0.01;
    }
    set_app_dir_for_tests(QString());
}
BENCHMARK(BM_FmtMoney)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
