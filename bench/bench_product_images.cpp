// A till showing the sale screen's tiles on the shop's server: the pictures of 200 tiles (20 in a smoke run),
// each a 400 x 400 JPEG photo-like picture, found through the server's picture store
// (ProductImageStore::local_file) on a private PostgreSQL server on this machine's Unix socket:
//   BM_TilePicturesCold     a till with an empty cache: the list of pictures read, every picture fetched
//                           from the database and written to the cache folder
//   BM_TilePicturesCached   the same till once its cache holds them all, its list of pictures young
//   BM_TilePicturesStartup  a till just started with a full cache: the list read once, no bytes fetched
// Without a server (the tools missing, or it does not start) the program says so and ends successfully.
#include "core/app/app_paths.h"
#include "core/db/database.h"
#include "core/db/datetime.h"
#include "core/db/picture_table.h"
#include "core/inventory/product_images.h"
#include "support/bench_util.h"
#include "support/median_reporter.h"
#include "support/private_server.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace pos;

namespace {

int tile_count()
{
    return bench::smoke_run() ? 20 : 200;
}

QStringList g_paths; // the products' image_path values, as the till that chose them stored them
qint64 g_bytes = 0;

QByteArray photo(int seed)
{
    // Gradients with noise compress about as a product photo does.
    QImage img(400, 400, QImage::Format_RGB32);
    QRandomGenerator rng(quint32(seed + 1));
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int n = int(rng.bounded(40));
            line[x] = qRgb((x + seed * 13 + n) % 256, (y + n) % 256, (x + y + seed) / 3 % 256);
        }
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPG", 85);
    return out;
}

void store_pictures()
{
    Session s = get_session();
    for (int i = 0; i < tile_count(); ++i) {
        const QString name = QStringLiteral("%1.jpg").arg(i, 32, 16, QLatin1Char('0'));
        const QByteArray bytes = photo(i);
        write_picture(s, name, bytes, utc_now_db());
        g_bytes += bytes.size();
        g_paths << QStringLiteral("/srv/another-till/product_images/") + name;
    }
    s.commit();
}

int show_tiles(ProductImageStore& store)
{
    int found = 0;
    for (const QString& path : g_paths)
        found += store.local_file(path).isEmpty() ? 0 : 1;
    return found;
}

void count(benchmark::State& state, int found)
{
    state.counters["tiles"] = double(found);
    state.counters["kB_per_picture"] = double(g_bytes) / 1024.0 / double(g_paths.size());
    if (found != g_paths.size()) state.SkipWithError("a picture was not found");
}

void BM_TilePicturesCold(benchmark::State& state)
{
    int found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(PRODUCT_IMAGE_DIR()).removeRecursively();
        auto store = make_server_image_store();
        state.ResumeTiming();
        found = show_tiles(*store);
    }
    count(state, found);
}
BENCHMARK(BM_TilePicturesCold)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_TilePicturesCached(benchmark::State& state)
{
    auto store = make_server_image_store(60 * 60 * 1000);
    int found = show_tiles(*store);
    for (auto _ : state)
        found = show_tiles(*store);
    count(state, found);
}
BENCHMARK(BM_TilePicturesCached)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_TilePicturesStartup(benchmark::State& state)
{
    int found = show_tiles(*make_server_image_store());
    for (auto _ : state) {
        state.PauseTiming();
        auto store = make_server_image_store();
        state.ResumeTiming();
        found = show_tiles(*store);
    }
    count(state, found);
}
BENCHMARK(BM_TilePicturesStartup)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench::PrivateServer server;
    if (!server.running()) {
        std::puts("bench_product_images: no private database server; nothing measured");
        return 0;
    }
    QTemporaryDir till;
    int rc = 0;
    try {
        bench::use_app_dir(till.path());
        set_database_server_for_tests(server.conninfo());
        init_db();
        store_pictures();
        bench::MedianReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_product_images: %s\n", e.what());
        rc = 1;
    }
    close_all_connections();
    set_database_server_for_tests(QString());
    set_app_dir_for_tests(QString());
    benchmark::Shutdown();
    return rc;
}
