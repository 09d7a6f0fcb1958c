// Backup and restore of a shop with a large history: a generated pos.db of about 500 MB (20,000 products,
// 1.27 million sales with their items, ledger rows and payments) and 2,000 pictures of 20 KB, generated once
// and kept under the build folder. Side by side with the backup: raw zlib Deflate at the same level over
// the same bytes (read from disk the same way), the rate the backup is measured against, and the other
// Deflate levels on the database alone, which is how the level was chosen.
#include "core/app/app_paths.h"
#include "core/db/database.h"
#include "services/backup_service.h"
#include "support/sales_gen.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <zlib.h>

using namespace pos;

namespace {

struct Data {
    QString dir; // the application folder: pos.db and product_images
    QString out_dir; // where the benchmark's archives go
    qint64 db_bytes = 0;
    qint64 picture_bytes = 0;
    int pictures = 0;
};

const Data& data()
{
    static Data d = [] {
        Data x;
        const bool smoke = bench::smoke_run();
        const int products = smoke ? 200 : 20000;
        const int sales = smoke ? 2000 : 1270000;
        x.pictures = smoke ? 20 : 2000;
        // Kept beside the benchmark programs in the build folder, not regenerated between runs.
        const QString root = QDir(get_app_dir()).filePath(QStringLiteral("bench_data"));
        x.dir = QDir(root).filePath(QStringLiteral("backup-%1x%2").arg(products).arg(sales));
        x.out_dir = x.dir + QStringLiteral("-archives");
        QDir().mkpath(x.out_dir);
        bench::make_store_database(x.dir, products, sales);
        const QString images = QDir(x.dir).filePath(QStringLiteral("product_images"));
        const QString done = QDir(x.dir).filePath(QStringLiteral("pictures.%1").arg(x.pictures));
        if (!QFile::exists(done)) {
            QDir(images).removeRecursively();
            QRandomGenerator gen(2000);
            for (int i = 0; i < x.pictures; ++i) {
                // Photos are compressed already: random bytes deflate as little as JPEG data does.
                const QString sub = QStringLiteral("%1").arg(i % 20, 2, 10, QLatin1Char('0'));
                QDir().mkpath(QDir(images).filePath(sub));
                QByteArray bytes(20 * 1024, Qt::Uninitialized);
                gen.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
                QFile f(QDir(images).filePath(QStringLiteral("%1/picture_%2.jpg").arg(sub).arg(i)));
                if (f.open(QIODevice::WriteOnly)) f.write(bytes);
            }
            QFile m(done);
            if (m.open(QIODevice::WriteOnly)) m.close();
        }
        close_all_connections();
        set_app_dir_for_tests(x.dir);
        x.db_bytes = QFileInfo(DB_PATH()).size();
        QDirIterator it(images, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            x.picture_bytes += it.fileInfo().size();
        }
        std::printf("data: pos.db %.1f MB, %d pictures %.1f MB\n", double(x.db_bytes) / 1e6, x.pictures,
            double(x.picture_bytes) / 1e6);
        return x;
    }();
    set_app_dir_for_tests(d.dir);
    return d;
}

// Raw Deflate (no zip container) of the files at `level`, read in 256 KB chunks; returns compressed bytes.
qint64 deflate_files(const QStringList& files, int level)
{
    z_stream z {};
    deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    QByteArray in(256 * 1024, Qt::Uninitialized);
    QByteArray out(512 * 1024, Qt::Uninitialized);
    qint64 produced = 0;
    for (const QString& file : files) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) continue;
        for (;;) {
            const qint64 n = f.read(in.data(), in.size());
            if (n <= 0) break;
            z.next_in = reinterpret_cast<Bytef*>(in.data());
            z.avail_in = uInt(n);
            do {
                z.next_out = reinterpret_cast<Bytef*>(out.data());
                z.avail_out = uInt(out.size());
                deflate(&z, Z_NO_FLUSH);
                produced += out.size() - z.avail_out;
            } while (z.avail_out == 0);
        }
        // Each file is its own Deflate stream in an archive.
        int rc;
        do {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(out.size());
            rc = deflate(&z, Z_FINISH);
            produced += out.size() - z.avail_out;
        } while (rc != Z_STREAM_END);
        deflateReset(&z);
    }
    deflateEnd(&z);
    return produced;
}

QStringList all_files()
{
    QStringList files { DB_PATH() };
    QDirIterator it(app_path(QStringLiteral("product_images")), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

void BM_CreateBackup(benchmark::State& state)
{
    const Data& d = data();
    const QString dest = QDir(d.out_dir).filePath(QStringLiteral("bench_backup.zip"));
    for (auto _ : state)
        create_backup(dest);
    const qint64 bytes = d.db_bytes + d.picture_bytes;
    state.counters["MB_per_s"]
        = benchmark::Counter(double(bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["archive_MB"] = double(QFileInfo(dest).size()) / 1e6;
}

void BM_RawDeflateSameBytes(benchmark::State& state)
{
    const Data& d = data();
    const QStringList files = all_files();
    qint64 packed = 0;
    for (auto _ : state)
        packed = deflate_files(files, BACKUP_DEFLATE_LEVEL);
    const qint64 bytes = d.db_bytes + d.picture_bytes;
    state.counters["MB_per_s"]
        = benchmark::Counter(double(bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["packed_MB"] = double(packed) / 1e6;
}

// The database alone at each level: size against time.
void BM_DeflateLevelOnDatabase(benchmark::State& state)
{
    const Data& d = data();
    qint64 packed = 0;
    for (auto _ : state)
        packed = deflate_files({ DB_PATH() }, int(state.range(0)));
    state.counters["MB_per_s"]
        = benchmark::Counter(double(d.db_bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["percent_of_size"] = 100.0 * double(packed) / double(d.db_bytes);
}

// A restore of the backup into the same folder: extraction, checks, the safety backup and the swap. The
// archive holds the same data, so every repetition starts from the same state.
void BM_RestoreBackup(benchmark::State& state)
{
    const Data& d = data();
    const QString archive = QDir(d.out_dir).filePath(QStringLiteral("bench_restore.zip"));
    if (!QFileInfo::exists(archive)) create_backup(archive);
    for (auto _ : state) {
        const QString safety = restore_backup(archive);
        state.PauseTiming();
        QFile::remove(safety);
        state.ResumeTiming();
    }
    const qint64 bytes = d.db_bytes + d.picture_bytes;
    state.counters["MB_per_s"]
        = benchmark::Counter(double(bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void repeat(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1)
        ->Repetitions(bench::smoke_run() ? 1 : 3)
        ->ReportAggregatesOnly(true);
}

} // namespace

BENCHMARK(BM_CreateBackup)->Apply(repeat);
BENCHMARK(BM_RawDeflateSameBytes)->Apply(repeat);
BENCHMARK(BM_RestoreBackup)->Apply(repeat);
BENCHMARK(BM_DeflateLevelOnDatabase)->Arg(1)->Arg(2)->Arg(3)->Arg(6)->Apply(repeat);

BENCHMARK_MAIN();
