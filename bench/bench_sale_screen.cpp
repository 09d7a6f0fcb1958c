// The sale screen on a large catalogue: a search keystroke's grid rebuild, a category click, a barcode
// scan up to the refreshed totals, a scale label's scan to its new line, a totals refresh with a 100-line
// cart, and the peak memory of the screen.
// Sizes: 1,000 and 100,000 products (POS_BENCH_SMOKE=1: 1,000 and 2,000), a third with tiers, under the
// dark application style sheet at 1280 x 760.
#include "core/app/app_paths.h"
#include "core/db/database.h"
#include "core/db/loaders.h"
#include "core/sales/scale_barcode.h"
#include "services/theme.h"
#include "support/bench_util.h"
#include "support/catalog_gen.h"
#include "support/no_prompts.h"
#include "support/sales_gen.h"
#include "ui/common/prompts.h"
#include "ui/sale/payment_panel.h"
#include "ui/sale/product_grid.h"
#include "ui/sale/sale_window.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace pos;

namespace {

using bench::NoPrompts;

int large()
{
    return bench::smoke_run() ? 2000 : 100000;
}

QString use_catalog(int products)
{
    const QString dir = QDir::temp().filePath(QStringLiteral("ulvio-bench-catalog-%1").arg(products));
    bench::make_catalog_database(dir, products);
    close_all_connections();
    set_app_dir_for_tests(dir);
    return dir;
}

User admin()
{
    Session s = get_session();
    return load_user(s, 1).value();
}

// Lets queued layout, polish and paint work run, as the event loop does between two keystrokes.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

std::unique_ptr<ui::SaleWindow> open_screen()
{
    auto w = std::make_unique<ui::SaleWindow>(admin());
    w->resize(1280, 760);
    w->show();
    settle();
    // Let the first reflow happen so that the measured rebuilds use the real column count.
    QEventLoop loop;
    QTimer::singleShot(ui::ProductGrid::REFLOW_DELAY_MS + 50, &loop, &QEventLoop::quit);
    loop.exec();
    settle();
    return w;
}

void search_keystrokes(benchmark::State& state, const QString (&texts)[2])
{
    const int products = int(state.range(0)) == 0 ? large() : int(state.range(0));
    use_catalog(products);
    auto w = open_screen();
    int n = 0;
    for (auto _ : state) {
        w->search_field()->setText(texts[n++ % 2]);
        settle();
    }
    state.counters["products"] = products;
    state.counters["tiles"] = w->product_grid()->tile_count();
    w.reset();
    set_app_dir_for_tests(QString());
}

// Each text matches a different tenth of the catalogue, so every keystroke shows other products.
void BM_SearchKeystroke(benchmark::State& state)
{
    const QString texts[2] = { QString::fromLatin1(bench::CATALOG_TENTH_SEARCH),
        QString::fromLatin1(bench::CATALOG_OTHER_TENTH_SEARCH) };
    search_keystrokes(state, texts);
}
BENCHMARK(BM_SearchKeystroke)
    ->Arg(1000)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The worst case: every match sorts after eleven twelfths of the catalogue, so the scan reads nearly all
// names before the first page is full.
void BM_SearchKeystrokeClustered(benchmark::State& state)
{
    const QString texts[2] = { QString::fromLatin1(bench::CATALOG_CLUSTERED_SEARCH),
        QString::fromLatin1(bench::CATALOG_OTHER_CLUSTERED_SEARCH) };
    search_keystrokes(state, texts);
}
BENCHMARK(BM_SearchKeystrokeClustered)
    ->Arg(1000)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_CategoryClick(benchmark::State& state)
{
    const int products = large();
    use_catalog(products);
    auto w = open_screen();
    int n = 0;
    for (auto _ : state) {
        w->category_buttons()[size_t(1 + n++ % 2)].first->click();
        settle();
    }
    state.counters["products"] = products;
    state.counters["tiles"] = w->product_grid()->tile_count();
    w.reset();
    set_app_dir_for_tests(QString());
}
BENCHMARK(BM_CategoryClick)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Scans twenty codes in turn, so the cart holds up to twenty lines; measured up to the refreshed totals.
void BM_BarcodeScan(benchmark::State& state)
{
    const int products = large();
    use_catalog(products);
    auto w = open_screen();
    QStringList codes;
    // Every seventh product is sold by amount and would ask for the quantity; those are skipped.
    for (int i = 0; codes.size() < 20; ++i)
        if (const int p = 1 + (i * 4999) % products; p % 7 != 0) codes << bench::catalog_barcode(p);
    int n = 0;
    for (auto _ : state) {
        w->barcode_field()->setText(codes[n++ % codes.size()]);
        w->on_barcode_entered();
    }
    state.counters["products"] = products;
    state.counters["cart_lines"] = double(w->cart().size());
    w.reset();
    set_app_dir_for_tests(QString());
}
BENCHMARK(BM_BarcodeScan)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A copy of the large catalogue with scale barcodes on and twenty weighed products whose SKUs are the
// item codes "10000" to "10019" of their labels.
QString use_scale_catalog(int products)
{
    const QString source = bench::generated_database_path(use_catalog(products));
    const QString dir = QDir::temp().filePath(QStringLiteral("ulvio-bench-scale-%1").arg(products));
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    close_all_connections();
    QFile::copy(source, bench::generated_database_path(dir));
    bench::use_app_dir(dir);
    bench::prepare_silently(); // the copy may predate the scale columns
    Session s = get_session();
    s.exec(QStringLiteral("INSERT OR IGNORE INTO store_settings (id) VALUES (1)"));
    s.update("store_settings", 1, { { "scale_enabled", 1 } });
    for (int i = 0; i < 20; ++i)
        s.insert("products",
            { { "sku", QString::number(10000 + i) }, { "name", QStringLiteral("Loose Cheese %1").arg(i) },
                { "sale_price", 24.0 } });
    s.commit();
    return dir;
}

// The label of item code 10000 + i weighing 100 + i grams: prefix 20, 5 + 5 digits, check digit.
QString scale_label(int i)
{
    const QString twelve = QStringLiteral("20%1%2").arg(10000 + i).arg(100 + i, 5, 10, QLatin1Char('0'));
    return twelve + QString::number(ean13_check_digit(twelve));
}

// Twenty labels in turn, each a line of its own: from Return in the barcode field to the refreshed cart
// table and totals. The cart is emptied every twenty scans so that it stays at most twenty lines.
void BM_ScaleLabelScan(benchmark::State& state)
{
    const int products = large();
    const QString dir = use_scale_catalog(products);
    auto w = open_screen();
    QStringList codes;
    for (int i = 0; i < 20; ++i)
        codes << scale_label(i);
    int n = 0;
    for (auto _ : state) {
        if (n % codes.size() == 0) {
            state.PauseTiming();
            w->cart().clear();
            w->refresh_all();
            state.ResumeTiming();
        }
        w->barcode_field()->setText(codes[n++ % codes.size()]);
        w->on_barcode_entered();
    }
    state.counters["products"] = products;
    state.counters["cart_lines"] = double(w->cart().size());
    w.reset();
    set_app_dir_for_tests(QString());
    QDir(dir).removeRecursively();
}
BENCHMARK(BM_ScaleLabelScan)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_TotalsRefresh100Lines(benchmark::State& state)
{
    use_catalog(large());
    auto w = open_screen();
    {
        Session s = get_session();
        for (int i = 1; i <= 100; ++i)
            w->cart().emplace_back(load_product(s, i * 7).value(), 1.0 + i % 4);
    }
    w->refresh_all();
    settle();
    int n = 0;
    for (auto _ : state) {
        // As a keystroke in the paid field does.
        w->set_paid_text(QString::number(1000 + n++ % 10));
    }
    state.counters["cart_lines"] = double(w->cart().size());
    w.reset();
    set_app_dir_for_tests(QString());
}
BENCHMARK(BM_TotalsRefresh100Lines)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Opening the screen on the large catalogue; the counters give the process's peak and current memory.
void BM_OpenScreen(benchmark::State& state)
{
    const int products = large();
    use_catalog(products);
    for (auto _ : state) {
        auto w = open_screen();
        w->search_field()->setText(QStringLiteral("a"));
        settle();
        benchmark::DoNotOptimize(w.get());
        state.counters["rss_open_mb"] = double(bench::status_kb("VmRSS:")) / 1024.0;
    }
    state.counters["products"] = products;
    state.counters["peak_rss_mb"] = double(bench::status_kb("VmHWM:")) / 1024.0;
    set_app_dir_for_tests(QString());
}
BENCHMARK(BM_OpenScreen)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    NoPrompts no_prompts;
    return bench::run_screen_benchmarks(argc, argv, &no_prompts);
}
