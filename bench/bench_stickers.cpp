// The barcode sticker screen on a large catalogue: building it with every active product listed
// (100,000; POS_BENCH_SMOKE=1: 2,000), with the memory it adds, and a sheet of 5,000 stickers of 500
// products (10 copies each; smoke: 100 of 50) built and drawn to PDF, one barcode image per code value.
#include "core/app/app_paths.h"
#include "core/db/database.h"
#include "core/db/loaders.h"
#include "core/stickers/sticker_products.h"
#include "support/bench_util.h"
#include "support/catalog_gen.h"
#include "support/no_prompts.h"
#include "ui/stickers/barcode_sticker_window.h"
#include "ui/stickers/sticker_table_model.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <memory>

using namespace pos;

namespace {

// Answers the save dialog with a fixed path and takes the success notice; anything else means the
// measured path went wrong.
class BenchPrompts : public bench::NoPrompts {
public:
    QString save_path;
    void information(QWidget*, const QString& t, const QString& x) override
    {
        if (t != QLatin1String("PDF Created")) fail(t, x);
    }
    QString save_file_name(QWidget*, const QString&, const QString&, const QString&, const QString&) override
    {
        return save_path;
    }
};

BenchPrompts* g_prompts = nullptr;

int large()
{
    return bench::smoke_run() ? 2000 : 100000;
}

QString use_catalog(int products)
{
    const QString dir = QDir::temp().filePath(QStringLiteral("ulvio-bench-catalog-%1").arg(products));
    bench::make_catalog_database(dir, products);
    bench::use_app_dir(dir);
    return dir;
}

User admin()
{
    Session s = get_session();
    return load_user(s, 1).value();
}

std::unique_ptr<ui::BarcodeStickerWindow> open_screen()
{
    auto w = std::make_unique<ui::BarcodeStickerWindow>(admin());
    bench::show_settled(w.get());
    return w;
}

// Built, shown and painted once; extra_rss_mb is what the first screen added to the process.
void BM_OpenStickerScreen(benchmark::State& state)
{
    const int products = large();
    use_catalog(products);
    // The memory the first screen adds to the process (later ones reuse what the allocator kept).
    static double extra_mb = -1; // measured once per process, in the first repetition
    if (extra_mb < 0) {
        const long before = bench::status_kb("VmRSS:");
        auto first = open_screen();
        extra_mb = double(bench::status_kb("VmRSS:") - before) / 1024.0;
        first.reset();
        bench::settle();
    }
    for (auto _ : state) {
        auto w = open_screen();
        benchmark::DoNotOptimize(w.get());
        state.PauseTiming();
        w.reset();
        bench::settle();
        state.ResumeTiming();
    }
    state.counters["products"] = products;
    state.counters["extra_rss_mb"] = extra_mb;
    state.counters["peak_rss_mb"] = bench::peak_rss_mb();
    set_app_dir_for_tests(QString());
}
BENCHMARK(BM_OpenStickerScreen)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// One keystroke of typing "rice 5kg" (and back) in the filter box: the rows narrowed and painted.
void BM_StickerFilterKeystroke(benchmark::State& state)
{
    const int products = large();
    use_catalog(products);
    auto w = open_screen();
    w->filter_edit()->setText(
        QStringLiteral("x")); // the products' categories are read once, at the first use
    bench::settle();
    const QString typed = QStringLiteral("rice 5kg");
    int n = 0;
    for (auto _ : state) {
        const int step = n++ % (2 * int(typed.size()));
        const int length = step < typed.size() ? step + 1 : 2 * int(typed.size()) - step;
        w->filter_edit()->setText(typed.left(length));
        bench::settle();
    }
    state.counters["products"] = products;
    w.reset();
    set_app_dir_for_tests(QString());
}
BENCHMARK(BM_StickerFilterKeystroke)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(32)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// "Generate PDF" with copies set on the first products of the name order: the label list, one barcode
// image per product, every page drawn and the file committed.
void BM_StickerPdf(benchmark::State& state)
{
    const int distinct = bench::smoke_run() ? 50 : 500;
    const int copies = bench::smoke_run() ? 2 : 10;
    const QString dir = use_catalog(large());
    auto w = open_screen();
    for (int row = 0; row < distinct; ++row)
        w->model()->set_copies(row, copies);
    g_prompts->save_path = QDir(dir).filePath(QStringLiteral("bench_stickers.pdf"));
    for (auto _ : state) {
        w->generate_pdf();
    }
    state.counters["stickers"] = distinct * copies;
    state.counters["codes"] = distinct;
    state.counters["pdf_mb"] = double(QFileInfo(g_prompts->save_path).size()) / (1024.0 * 1024.0);
    QFile::remove(g_prompts->save_path);
    w.reset();
    set_app_dir_for_tests(QString());
}
BENCHMARK(BM_StickerPdf)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    BenchPrompts prompts;
    g_prompts = &prompts;
    return bench::run_screen_benchmarks(argc, argv, &prompts);
}
