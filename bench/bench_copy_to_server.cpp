// Moving a shop to its server (--copy-to-server, core/db/copy_to_server) from a generated pos.db of
// 100,000 products and 100,000 sales with their lines, ledger rows and payments (2,000 of each in a smoke
// run) into an empty database of a private PostgreSQL server on this machine's Unix socket (started with
// tests/postgres/start.sh, commits waiting for the disk). Each repetition copies into a database of its
// own, dropped afterwards. Figures: the time of the whole copy with its check, the rows copied, and the
// peak resident memory during the copy (the peak is reset before it; "peak_mb_growth" is above the memory
// held before the copy). Without a server the program says so and ends successfully, running nothing.
#include "core/db/copy_to_server.h"
#include "core/db/database.h"
#include "support/bench_util.h"
#include "support/median_reporter.h"
#include "support/private_server.h"
#include "support/sales_gen.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <libpq-fe.h>

using namespace pos;

namespace {

QString g_server;
QString g_sqlite_path;

int shop_size()
{
    return bench::smoke_run() ? 2000 : 100000;
}

// Runs one statement outside any transaction (CREATE / DROP DATABASE); aborts the benchmark on failure.
void admin(const QString& sql)
{
    PGconn* c = PQconnectdb(g_server.toUtf8().constData());
    PQsetNoticeProcessor(
        c, [](void*, const char*) {}, nullptr);
    PGresult* r = PQexec(c, sql.toUtf8().constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok) std::fprintf(stderr, "bench_copy_to_server: %s: %s", qPrintable(sql), PQerrorMessage(c));
    PQclear(r);
    PQfinish(c);
    if (!ok) std::exit(1);
}

// Linux: writing 5 to clear_refs starts the peak resident size (VmHWM) afresh from the current one.
void reset_peak_rss()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

void BM_CopyToServer(benchmark::State& state)
{
    static int round = 0;
    qint64 rows = 0;
    double peak = 0.0;
    double growth = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString db = QStringLiteral("copy_%1").arg(++round);
        admin(QStringLiteral("DROP DATABASE IF EXISTS ") + db);
        admin(QStringLiteral("CREATE DATABASE ") + db);
        close_all_connections();
        const double before = bench::status_kb("VmRSS:") / 1024.0;
        reset_peak_rss();
        state.ResumeTiming();

        const CopyToServerResult result = copy_to_server(
            g_sqlite_path, g_server + QStringLiteral(" dbname=") + db, [](const QString&) {});

        state.PauseTiming();
        rows = result.rows;
        peak = bench::peak_rss_mb();
        growth = peak - before;
        close_all_connections();
        admin(QStringLiteral("DROP DATABASE ") + db);
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
    state.counters["peak_mb"] = peak;
    state.counters["peak_mb_growth"] = growth;
    state.SetLabel(QStringLiteral("%1 products, %1 sales").arg(shop_size()).toStdString());
}
BENCHMARK(BM_CopyToServer)
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond)
    ->ReportAggregatesOnly(false);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench::PrivateServer server;
    if (!server.running()) {
        std::puts("bench_copy_to_server: no private database server; nothing measured");
        return 0;
    }
    g_server = server.conninfo();
    const QString dir = QDir::temp().filePath(QStringLiteral("ulvio-bench-copy-%1").arg(shop_size()));
    g_sqlite_path = bench::make_store_database(dir, shop_size(), shop_size());
    int rc = 0;
    try {
        bench::MedianReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_copy_to_server: %s\n", e.what());
        rc = 1;
    }
    benchmark::Shutdown();
    return rc;
}
