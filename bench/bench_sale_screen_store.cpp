// The sale screen on a store in use: 100,000 products and 1,000,000 sales (POS_BENCH_SMOKE=1: 2,000 and
// 2,000), under the dark style sheet at 1280 x 760, with the event loop run after each step as a cashier's
// screen runs it: a scan into carts of 1, 100 and 300 lines, a paid-field keystroke with a 100-line cart,
// a search keystroke (a tenth of the names, and the worst case whose matches all sort last) and a category
// click.
#include "core/app/app_paths.h"
#include "core/db/database.h"
#include "core/db/loaders.h"
#include "services/theme.h"
#include "support/bench_util.h"
#include "support/no_prompts.h"
#include "support/sales_gen.h"
#include "ui/sale/product_grid.h"
#include "ui/sale/sale_window.h"
#include "ui/shell/prompts.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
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

int products()
{
    return bench::smoke_run() ? 2000 : 100000;
}

int sales()
{
    return bench::smoke_run() ? 2000 : 1000000;
}

void use_store()
{
    const QString dir
        = QDir::temp().filePath(QStringLiteral("ulvio-bench-store-%1x%2").arg(products()).arg(sales()));
    bench::make_store_database(dir, products(), sales());
    close_all_connections();
    set_app_dir_for_tests(dir);
}

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

std::unique_ptr<ui::SaleWindow> open_screen()
{
    Session s = get_session();
    const User admin = load_user(s, 1).value();
    s.close();
    auto w = std::make_unique<ui::SaleWindow>(admin);
    w->resize(1280, 760);
    w->show();
    settle();
    QEventLoop loop;
    QTimer::singleShot(ui::ProductGrid::REFLOW_DELAY_MS + 50, &loop, &QEventLoop::quit);
    loop.exec();
    settle();
    return w;
}

// The barcode of generated product i.
QString barcode(int i)
{
    return QStringLiteral("89%1").arg(1000000000 + i);
}

// Each scan adds one to a line already in the cart, so the cart keeps its size.
void BM_ScanIntoCart(benchmark::State& state)
{
    const int lines = int(state.range(0));
    use_store();
    auto w = open_screen();
    const int step = products() / (lines + 1);
    for (int i = 1; i <= lines; ++i) {
        w->barcode_field()->setText(barcode(i * step));
        w->on_barcode_entered();
    }
    settle();
    int n = 0;
    for (auto _ : state) {
        w->barcode_field()->setText(barcode((1 + n++ % lines) * step));
        w->on_barcode_entered();
        settle();
    }
    state.counters["cart_lines"] = double(w->cart().size());
    state.counters["sales"] = sales();
    w.reset();
    set_app_dir_for_tests(QString());
}
BENCHMARK(BM_ScanIntoCart)
    ->Arg(1)
    ->Arg(100)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_PaidKeystroke(benchmark::State& state)
{
    use_store();
    auto w = open_screen();
    for (int i = 1; i <= 100; ++i) {
        w->barcode_field()->setText(barcode(1 + (i * 97) % products()));
        w->on_barcode_entered();
    }
    settle();
    int n = 0;
    for (auto _ : state) {
        w->set_paid_text(QString::number(1000 + n++ % 10));
        settle();
    }
    state.counters["cart_lines"] = double(w->cart().size());
    w.reset();
    set_app_dir_for_tests(QString());
}
BENCHMARK(BM_PaidKeystroke)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void search(benchmark::State& state, const QString (&texts)[2])
{
    use_store();
    auto w = open_screen();
    int n = 0;
    for (auto _ : state) {
        w->search_field()->setText(texts[n++ % 2]);
        settle();
    }
    state.counters["tiles"] = w->product_grid()->tile_count();
    w.reset();
    set_app_dir_for_tests(QString());
}

// Product names are "<word> <word> <number>" over sixteen words: "honey" matches about an eighth.
void BM_SearchKeystroke(benchmark::State& state)
{
    const QString texts[2] = { QStringLiteral("honey"), QStringLiteral("lentils") };
    search(state, texts);
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// No name matches: the whole catalogue is read for an empty grid, the worst a keystroke can cost.
void BM_SearchKeystrokeNoMatch(benchmark::State& state)
{
    const QString texts[2] = { QStringLiteral("zzzq"), QStringLiteral("qqqz") };
    search(state, texts);
}
BENCHMARK(BM_SearchKeystrokeNoMatch)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_CategoryClick(benchmark::State& state)
{
    use_store();
    auto w = open_screen();
    int n = 0;
    for (auto _ : state) {
        // "All Items" and the store's one category, in turn.
        w->category_buttons()[size_t(n++ % 2)].first->click();
        settle();
    }
    state.counters["tiles"] = w->product_grid()->tile_count();
    w.reset();
    set_app_dir_for_tests(QString());
}
BENCHMARK(BM_CategoryClick)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type != QtDebugMsg && type != QtInfoMsg && !msg.contains(QLatin1String("propagateSizeHints")))
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setStyleSheet(get_stylesheet(QStringLiteral("dark")));
    NoPrompts no_prompts;
    ui::set_prompts(&no_prompts);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
