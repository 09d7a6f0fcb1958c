// The inventory screen on a large catalogue: building the screen (four tabs filled, first rows painted),
// reloading the products tab after an action, a stock adjustment up to the reloaded list, and opening the
// product editor with its pick lists; on the products tab a filter keystroke (typical typing and the worst
// case, a text only the last products in name order hold), a header click and scrolling to the end after it;
// the Low Stock tab refreshed while scrolled to its end. Sizes: 100,000 products, 5,000 categories, 1,000
// suppliers (POS_BENCH_SMOKE=1: 2,000 / 50 / 20), a third of the products with tiers, under the dark style
// sheet at 1280 x 760. The counters give the screen's extra memory and the process's peak.
// POS_BENCH_SERVER=1: the same on the database server (a private one that this program starts, with the
// generated catalogue copied into it).
#include "core/app/app_paths.h"
#include "core/db/database.h"
#include "core/db/loaders.h"
#include "support/bench_util.h"
#include "support/inventory_gen.h"
#include "support/no_prompts.h"
#include "support/private_server.h"
#include "ui/common/text_table_model.h"
#include "ui/inventory/inventory_window.h"
#include "ui/inventory/product_dialog.h"

#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>

using namespace pos;

namespace {

// Answers the stock adjustment's two prompts; anything else means the measured path went wrong.
class BenchPrompts : public bench::NoPrompts {
public:
    std::optional<QString> get_text(QWidget*, const QString&, const QString&, const QString&) override
    {
        return QStringLiteral("stock count");
    }
    std::optional<double> get_double(
        QWidget*, const QString&, const QString&, double, double, double, int) override
    {
        return 1.0;
    }
};

std::unique_ptr<bench::PrivateServer> g_server; // in a POS_BENCH_SERVER=1 run

bench::InventorySize use_inventory()
{
    const bench::InventorySize size = bench::large_inventory();
    const QString dir = QDir::temp().filePath(
        QStringLiteral("ulvio-bench-inventory-%1-%2").arg(size.products).arg(size.categories));
    bench::make_inventory_database(dir, size);
    bench::use_app_dir(dir);
    if (qgetenv("POS_BENCH_SERVER") == "1" && !g_server) {
        g_server = std::make_unique<bench::PrivateServer>();
        if (!g_server->running()) std::exit(1);
        bench::copy_database_to_server(dir, g_server->conninfo());
    }
    if (g_server) set_database_server_for_tests(g_server->conninfo());
    return size;
}

User admin()
{
    Session s = get_session();
    return load_user(s, 1).value();
}

std::unique_ptr<ui::InventoryWindow> open_screen(const User& user)
{
    auto w = std::make_unique<ui::InventoryWindow>(user);
    bench::show_settled(w.get());
    return w;
}

void counters(benchmark::State& state, const bench::InventorySize& size)
{
    state.counters["products"] = size.products;
    state.counters["categories"] = size.categories;
    state.counters["suppliers"] = size.suppliers;
}

void BM_BuildInventoryScreen(benchmark::State& state)
{
    const auto size = use_inventory();
    const User user = admin();
    // The first screen of the process: what it adds to the memory, first-time style and font work
    // included (later screens reuse what the first one freed).
    static long extra = -1; // measured in the first repetition only
    if (extra < 0) {
        const long before = bench::status_kb("VmRSS:");
        auto first = open_screen(user);
        first->products_view()->scrollToBottom();
        first->tabs()->setCurrentIndex(3);
        bench::settle();
        extra = bench::status_kb("VmRSS:") - before;
    }
    bench::settle();
    for (auto _ : state) {
        auto w = open_screen(user);
        benchmark::DoNotOptimize(w.get());
    }
    counters(state, size);
    state.counters["screen_extra_mb"] = double(extra) / 1024.0;
    state.counters["peak_rss_mb"] = bench::peak_rss_mb();
    set_app_dir_for_tests(QString());
}
BENCHMARK(BM_BuildInventoryScreen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// As after an action: the list is read again and the visible rows are painted, keeping the place in it.
void BM_ReloadProductsTab(benchmark::State& state)
{
    const auto size = use_inventory();
    auto w = open_screen(admin());
    w->products_view()->selectRow(size.products / 2);
    bench::settle();
    for (auto _ : state) {
        w->load_products();
        bench::settle();
    }
    counters(state, size);
    state.counters["rows"] = w->products_model()->rowCount();
    w.reset();
    set_app_dir_for_tests(QString());
}
BENCHMARK(BM_ReloadProductsTab)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A +1 adjustment of a product in the middle of the list: one small write, its ledger row and the reload.
void BM_AdjustStock(benchmark::State& state)
{
    const auto size = use_inventory();
    auto w = open_screen(admin());
    w->products_view()->selectRow(size.products / 2);
    bench::settle();
    for (auto _ : state) {
        w->adjust_stock();
        bench::settle();
    }
    counters(state, size);
    w.reset();
    set_app_dir_for_tests(QString());
}
BENCHMARK(BM_AdjustStock)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The editor on a product with tiers: pick lists of every category, the active suppliers and the units.
void BM_OpenProductEditor(benchmark::State& state)
{
    const auto size = use_inventory();
    auto w = open_screen(admin());
    Product product;
    {
        Session s = get_session();
        product = load_product(s, 3).value();
    }
    for (auto _ : state) {
        ui::ProductDialog dialog(w.get(), product);
        dialog.show();
        bench::settle();
        benchmark::DoNotOptimize(&dialog);
    }
    counters(state, size);
    state.counters["peak_rss_mb"] = bench::peak_rss_mb();
    w.reset();
    set_app_dir_for_tests(QString());
}
BENCHMARK(BM_OpenProductEditor)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Refresh on the Low Stock tab while scrolled to its end: the count, the last page found and painted.
void BM_LowStockRefreshAtEnd(benchmark::State& state)
{
    const auto size = use_inventory();
    auto w = open_screen(admin());
    w->tabs()->setCurrentIndex(3);
    w->low_stock_view()->scrollToBottom();
    bench::settle();
    for (auto _ : state) {
        w->load_low_stock();
        w->low_stock_view()->scrollToBottom();
        bench::settle();
    }
    counters(state, size);
    state.counters["low"] = w->low_stock_model()->rowCount();
    w.reset();
    set_app_dir_for_tests(QString());
}
BENCHMARK(BM_LowStockRefreshAtEnd)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

std::unique_ptr<ui::InventoryWindow> products_screen()
{
    auto w = open_screen(admin());
    bench::settle();
    return w;
}

// One keystroke of typing "rice 5kg" (and back): the filtered count, the first page and its paint.
void BM_FilterKeystroke(benchmark::State& state)
{
    const auto size = use_inventory();
    auto w = products_screen();
    const QString typed = QStringLiteral("rice 5kg");
    int n = 0;
    for (auto _ : state) {
        const int step = n++ % (2 * int(typed.size()));
        const int length = step < typed.size() ? step + 1 : 2 * int(typed.size()) - step;
        w->product_filter_edit()->setText(typed.left(length));
        bench::settle();
    }
    counters(state, size);
    w.reset();
    set_app_dir_for_tests(QString());
}
BENCHMARK(BM_FilterKeystroke)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(32)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// A text that only the last products in name order hold: the first page is found after the whole index.
void BM_FilterWorstCase(benchmark::State& state)
{
    const auto size = use_inventory();
    auto w = products_screen();
    int n = 0;
    for (auto _ : state) {
        w->product_filter_edit()->setText(
            n++ % 2 ? QStringLiteral("salt salt") : QStringLiteral("salt salt "));
        bench::settle();
    }
    counters(state, size);
    state.counters["rows"] = w->products_model()->rowCount();
    w.reset();
    set_app_dir_for_tests(QString());
}
BENCHMARK(BM_FilterWorstCase)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// A header click on each column in turn, up and down: the reload in the new order and its paint.
void BM_SortClick(benchmark::State& state)
{
    const auto size = use_inventory();
    auto w = products_screen();
    QHeaderView* header = w->products_view()->horizontalHeader();
    int n = 0;
    for (auto _ : state) {
        const int column = (n / 2) % 9;
        header->setSortIndicator(column, n++ % 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
        bench::settle();
    }
    counters(state, size);
    w.reset();
    set_app_dir_for_tests(QString());
}
BENCHMARK(BM_SortClick)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(18)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// After a click on a column with no index (Stock), End: the last page found and painted.
void BM_ScrollToEndAfterSort(benchmark::State& state)
{
    const auto size = use_inventory();
    auto w = products_screen();
    QHeaderView* header = w->products_view()->horizontalHeader();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        header->setSortIndicator(n % 2 ? 7 : 4, n % 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
        ++n;
        bench::settle();
        state.ResumeTiming();
        w->products_view()->scrollToBottom();
        bench::settle();
    }
    counters(state, size);
    w.reset();
    set_app_dir_for_tests(QString());
}
BENCHMARK(BM_ScrollToEndAfterSort)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(8)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    BenchPrompts prompts;
    const int result = bench::run_screen_benchmarks(argc, argv, &prompts);
    g_server.reset();
    return result;
}
