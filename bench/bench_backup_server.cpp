// Backup and restore on a till that works on the shop's database server (a private PostgreSQL server on
// this machine's Unix socket, commits waiting for the disk): a generated shop of 20,000 products and
// 200,000 sales with their items, ledger rows and payments (200 products and 2,000 sales in a smoke
// run), copied into the server, and 200 pictures of 20 KB. The backup is pg_dump and the archive; the
// restore is the check of the archive, the safety backup, and psql rebuilding the schema in one
// transaction.
#include "core/app/app_paths.h"
#include "core/db/database.h"
#include "services/backup_service.h"
#include "support/bench_util.h"
#include "support/median_reporter.h"
#include "support/private_server.h"
#include "support/sales_gen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace pos;

namespace {

QString g_dir; // the application folder: its pos.db was copied to the server; product_images
QString g_out; // the archives
QString g_server;

double database_mb()
{
    Session s = get_session();
    const double bytes = s.scalar(QStringLiteral("SELECT pg_database_size(current_database())")).toDouble();
    return bytes / 1e6;
}

void BM_ServerBackup(benchmark::State& state)
{
    const QString dest = QDir(g_out).filePath(QStringLiteral("server_backup.zip"));
    for (auto _ : state)
        create_backup(dest);
    state.counters["archive_MB"] = double(QFileInfo(dest).size()) / 1e6;
    state.counters["database_MB"] = database_mb();
    close_all_connections();
}

// Every repetition restores the same archive, so each starts from the same data.
void BM_ServerRestore(benchmark::State& state)
{
    const QString archive = QDir(g_out).filePath(QStringLiteral("server_restore.zip"));
    if (!QFileInfo::exists(archive)) create_backup(archive);
    close_all_connections();
    for (auto _ : state) {
        const QString safety = restore_backup(archive);
        state.PauseTiming();
        QFile::remove(safety);
        close_all_connections();
        state.ResumeTiming();
    }
}

void repeat(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(bench::smoke_run() ? 1 : 3)
        ->ReportAggregatesOnly(true);
}

void make_pictures(const QString& dir, int count)
{
    const QString images = QDir(dir).filePath(QStringLiteral("product_images"));
    QDir(images).removeRecursively();
    QDir().mkpath(images);
    QRandomGenerator gen(200);
    for (int i = 0; i < count; ++i) {
        QByteArray bytes(20 * 1024, Qt::Uninitialized);
        gen.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        QFile f(QDir(images).filePath(QStringLiteral("picture_%1.jpg").arg(i)));
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench::PrivateServer server;
    if (!server.running()) {
        std::puts("bench_backup_server: no private database server; nothing measured");
        return 0;
    }
    g_server = server.conninfo();
    const bool smoke = bench::smoke_run();
    const int products = smoke ? 200 : 20000;
    const int sales = smoke ? 2000 : 200000;
    g_dir = QDir::temp().filePath(QStringLiteral("ulvio-bench-backup-server-%1x%2").arg(products).arg(sales));
    g_out = g_dir + QStringLiteral("-archives");
    QDir().mkpath(g_out);
    int rc = 0;
    try {
        bench::make_store_database(g_dir, products, sales);
        make_pictures(g_dir, smoke ? 20 : 200);
        bench::copy_database_to_server(g_dir, g_server);
        close_all_connections();
        set_app_dir_for_tests(g_dir);
        set_database_server_for_tests(g_server);
        benchmark::RegisterBenchmark("BM_ServerBackup", BM_ServerBackup)->Apply(repeat);
        benchmark::RegisterBenchmark("BM_ServerRestore", BM_ServerRestore)->Apply(repeat);
        bench::MedianReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_backup_server: %s\n", e.what());
        rc = 1;
    }
    close_all_connections();
    set_database_server_for_tests(QString());
    set_app_dir_for_tests(QString());
    QDir(g_out).removeRecursively();
    benchmark::Shutdown();
    return rc;
}
