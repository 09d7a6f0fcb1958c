// The sale screen of a busy store: a barcode scan that adds a line to a cart of 1, 100 and 300 lines, a
// keystroke in the paid field with a 100-line cart, a search keystroke (typical and worst case) and a
// category click, each measured until the event loop has run the layout and paint work it queued, as a
// cashier's screen does between two keystrokes. Store: the generated catalogue of 100,000 products with
// 1,000,000 sales (POS_BENCH_SMOKE=1: 3,000 and 5,000), under the dark application style sheet at
// 1280 x 760.
#include "core/app/app_paths.h"
#include "core/db/database.h"
#include "core/db/loaders.h"
#include "services/theme.h"
#include "support/bench_util.h"
#include "support/busy_catalog_gen.h"
#include "support/catalog_gen.h"
#include "support/no_prompts.h"
#include "ui/common/prompts.h"
#include "ui/sale/product_grid.h"
#include "ui/sale/sale_window.h"
#include "ui/sale/totals_panel.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace pos;

namespace {

using bench::NoPrompts;

int store_products()
{
    return bench::smoke_run() ? 3000 : 100000;
}

int store_sales()
{
    return bench::smoke_run() ? 5000 : 1000000;
}

void use_store()
{
    const QString dir = QDir::temp().filePath(
        QStringLiteral("ulvio-bench-busy-catalog-%1-%2").arg(store_products()).arg(store_sales()));
    bench::make_busy_catalog_database(dir, store_products(), store_sales());
    close_all_connections();
    set_app_dir_for_tests(dir);
}

// Lets queued layout, polish and paint work run, as the event loop does between two keystrokes.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

std::unique_ptr<ui::SaleWindow> open_screen()
{
    User admin;
    {
        Session s = get_session();
        admin = load_user(s, 1).value();
    }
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

// Products 1, 8, 15, ... fill the cart; the scanned ones (4, 11, 18, ...) are never among them and are
// spread over the catalogue. Neither is ever sold by amount (every seventh from 7 on), which would ask for
// the quantity.
int cart_product(int i)
{
    return 1 + 7 * i;
}

void fill_cart(ui::SaleWindow& w, int lines)
{
    Session s = get_session();
    for (int i = 0; i < lines; ++i)
        w.cart().emplace_back(load_product(s, cart_product(i)).value(), 1.0 + i % 4);
    w.refresh_all();
    settle();
}

// Each scan adds a new line, so the cart then holds range(0) lines; between scans (untimed) that line is
// taken off again.
void BM_ScanIntoCart(benchmark::State& state)
{
    const int lines = int(state.range(0));
    use_store();
    auto w = open_screen();
    fill_cart(*w, lines - 1);
    QStringList codes;
    for (int i = 0; i < 50; ++i)
        codes << bench::catalog_barcode(4 + 7 * ((i * 1999) % (store_products() / 7 - 1)));
    QTableWidget* table = w->totals_panel()->cart_table();
    int table_rows = 0;
    int n = 0;
    for (auto _ : state) {
        w->barcode_field()->setText(codes[n++ % codes.size()]);
        w->on_barcode_entered();
        settle();
        state.PauseTiming();
        table_rows = table->rowCount();
        if (int(w->cart().size()) != lines) {
            std::fprintf(stderr, "the scan did not add a line (%d lines)\n", int(w->cart().size()));
            std::abort();
        }
        w->cart().pop_back();
        w->refresh_all();
        settle();
        state.ResumeTiming();
    }
    state.counters["cart_lines"] = lines;
    // The refreshed table, to show that the measured refresh filled a table on the screen.
    state.counters["table_rows"] = table_rows;
    state.counters["table_shown"] = table->isVisible() ? 1 : 0;
    state.counters["products"] = store_products();
    state.counters["sales"] = store_sales();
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

// A keystroke in the paid field refreshes the totals and the change.
void BM_PaidKeystroke(benchmark::State& state)
{
    use_store();
    auto w = open_screen();
    fill_cart(*w, 100);
    int n = 0;
    for (auto _ : state) {
        w->set_paid_text(QString::number(100000 + n++ % 10));
        settle();
    }
    state.counters["cart_lines"] = double(w->cart().size());
    state.counters["sales"] = store_sales();
    w.reset();
    set_app_dir_for_tests(QString());
}
BENCHMARK(BM_PaidKeystroke)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Where the first name matching `text` stands in the name order of the active products (from 0).
qint64 first_match_rank(const QString& text)
{
    Session s = get_session();
    return s
        .scalar(QStringLiteral("SELECT COUNT(*) FROM products WHERE is_active = 1 AND name < "
                               "(SELECT MIN(name) FROM products WHERE is_active = 1 AND name LIKE ?)"),
            { QVariant(QStringLiteral("%") + text + QStringLiteral("%")) })
        .toLongLong();
}

// Two texts typed in turn into the search field, each matching products the other does not.
void search_keystrokes(benchmark::State& state, const char* first, const char* second)
{
    use_store();
    auto w = open_screen();
    const QString texts[2] = { QString::fromLatin1(first), QString::fromLatin1(second) };
    int n = 0;
    for (auto _ : state) {
        w->search_field()->setText(texts[n++ % 2]);
        settle();
    }
    state.counters["first_match_rank"] = double(first_match_rank(texts[0]));
    state.counters["tiles"] = w->product_grid()->tile_count();
    state.counters["products"] = store_products();
    state.counters["sales"] = store_sales();
    w.reset();
    set_app_dir_for_tests(QString());
}

// Each text matches a tenth of the catalogue spread over the name order, its first match among the first
// names.
void BM_SearchKeystroke(benchmark::State& state)
{
    search_keystrokes(state, bench::CATALOG_TENTH_SEARCH, bench::CATALOG_OTHER_TENTH_SEARCH);
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The worst case: every match sorts after eleven twelfths of the catalogue.
void BM_SearchKeystrokeClustered(benchmark::State& state)
{
    search_keystrokes(state, bench::CATALOG_CLUSTERED_SEARCH, bench::CATALOG_OTHER_CLUSTERED_SEARCH);
}
BENCHMARK(BM_SearchKeystrokeClustered)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_CategoryClick(benchmark::State& state)
{
    use_store();
    auto w = open_screen();
    int n = 0;
    for (auto _ : state) {
        w->category_buttons()[size_t(1 + n++ % 2)].first->click();
        settle();
    }
    state.counters["tiles"] = w->product_grid()->tile_count();
    state.counters["products"] = store_products();
    state.counters["sales"] = store_sales();
    w.reset();
    set_app_dir_for_tests(QString());
}
BENCHMARK(BM_CategoryClick)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    NoPrompts no_prompts;
    return bench::run_screen_benchmarks(argc, argv, &no_prompts);
}
