// Purchasing: receiving a 200-line purchase order in one unit of work (stock, cost price, ledger row and
// line per line, then the status; one commit with SQLite's default synchronous FULL), and listing 20,000
// purchase orders with their supplier names and line counts, as the query alone and as the screen's reload.
// The "Add Line Item" and "Return Stock to Supplier" dialogs on a large catalogue (100,000 products, 5,000
// categories, 1,000 suppliers): opening each (pick lists filled, first paint) and its memory.
// POS_BENCH_SMOKE=1: 20 lines and 500 orders, a 2,000-product catalogue.
#include "core/app/app_paths.h"
#include "core/db/database.h"
#include "core/purchasing/purchase_orders.h"
#include "support/bench_util.h"
#include "support/inventory_gen.h"
#include "support/purchasing_gen.h"
#include "ui/common/text_table_model.h"
#include "ui/purchasing/add_po_item_dialog.h"
#include "ui/purchasing/product_pick_list.h"
#include "ui/purchasing/purchase_orders_window.h"
#include "ui/purchasing/purchase_return_dialog.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <memory>

using namespace pos;

namespace {

int receive_lines()
{
    return bench::smoke_run() ? 20 : 200;
}

int listed_orders()
{
    return bench::smoke_run() ? 500 : 20000;
}

int& state_products()
{
    static int n = 0;
    return n;
}

struct ReceiveFixture {
    qint64 po_id = 0;
    std::vector<ReceiveQuantity> quantities;
};

// A fresh pos.db with one order of `lines` lines, each ordering far more than the runs receive, so every
// iteration receives one unit per line and the order stays partially received.
const ReceiveFixture& receive_fixture()
{
    static ReceiveFixture f;
    if (f.po_id) return f;
    const QString dir = QDir::temp().filePath(QStringLiteral("ulvio-bench-receive-po"));
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    bench::use_app_dir(dir);
    bench::prepare_silently();
    NewPurchaseOrder order;
    {
        Session s = get_session();
        order.supplier_id = s.scalar(QStringLiteral("SELECT MIN(id) FROM suppliers")).toLongLong();
        for (int i = 0; i < receive_lines(); ++i) {
            const qint64 id = s.insert("products",
                { { "sku", QStringLiteral("R%1").arg(i) }, { "name", QStringLiteral("Received %1").arg(i) },
                    { "sale_price", 10.0 } });
            order.lines.push_back({ id, QString(), 1e9, 2.0 + i });
        }
        s.commit();
    }
    f.po_id = create_purchase_order(order).id;
    Session s = get_session();
    Query q = s.query(
        QStringLiteral("SELECT id FROM purchase_order_items WHERE po_id = ? ORDER BY id"), { f.po_id });
    while (q.next())
        f.quantities.push_back({ q.value(0).toLongLong(), 1.0 });
    return f;
}

void BM_ReceivePo(benchmark::State& state)
{
    const ReceiveFixture& f = receive_fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(receive_purchase_order(f.po_id, f.quantities));
    state.counters["lines"] = double(f.quantities.size());
}
BENCHMARK(BM_ReceivePo)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void use_listing_database()
{
    const QString dir = QDir::temp().filePath(QStringLiteral("ulvio-bench-purchasing"));
    bench::make_purchasing_database(dir, listed_orders());
    bench::use_app_dir(dir);
}

void BM_ListPurchaseOrders(benchmark::State& state)
{
    use_listing_database();
    size_t rows = 0;
    for (auto _ : state) {
        const auto list = list_purchase_orders();
        rows = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["orders"] = double(rows);
}
BENCHMARK(BM_ListPurchaseOrders)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The screen's reload: the query, the model reset and the view's first paint of the visible rows.
void BM_PurchaseOrdersScreenReload(benchmark::State& state)
{
    use_listing_database();
    User admin;
    admin.id = 1;
    admin.name = QStringLiteral("Admin");
    auto window = std::make_unique<ui::PurchaseOrdersWindow>(admin);
    window->resize(1280, 760);
    window->show();
    QApplication::processEvents();
    for (auto _ : state) {
        window->load_pos();
        window->repaint();
    }
    state.counters["orders"] = double(window->model()->rowCount());
}
BENCHMARK(BM_PurchaseOrdersScreenReload)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void use_catalogue()
{
    const bench::InventorySize size = bench::large_inventory();
    const QString dir = QDir::temp().filePath(
        QStringLiteral("ulvio-bench-inventory-%1-%2").arg(size.products).arg(size.categories));
    bench::make_inventory_database(dir, size);
    bench::use_app_dir(dir);
    state_products() = size.products;
}

// Opening a dialog with its pick lists and painting it; the memory it adds, measured on the first open.
template <typename Dialog> void open_dialog(benchmark::State& state)
{
    use_catalogue();
    static long extra = -1;
    if (extra < 0) {
        const long before = bench::status_kb("VmRSS:");
        auto first = std::make_unique<Dialog>(nullptr);
        bench::show_settled(first.get());
        extra = bench::status_kb("VmRSS:") - before;
    }
    for (auto _ : state) {
        Dialog dialog(nullptr);
        bench::show_settled(&dialog);
        benchmark::DoNotOptimize(&dialog);
    }
    state.counters["products"] = state_products();
    state.counters["dialog_extra_mb"] = double(extra) / 1024.0;
    set_app_dir_for_tests(QString());
}

void BM_OpenAddLineItem(benchmark::State& state)
{
    open_dialog<ui::AddPOItemDialog>(state);
}
BENCHMARK(BM_OpenAddLineItem)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_OpenPurchaseReturnDialog(benchmark::State& state)
{
    open_dialog<ui::CreatePurchaseReturnDialog>(state);
}
BENCHMARK(BM_OpenPurchaseReturnDialog)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One keystroke in the dialog's product search (typing "rice 5kg" and back): the narrowed count, the first
// page and the drop-down's current entry.
void BM_NarrowProductList(benchmark::State& state)
{
    use_catalogue();
    ui::AddPOItemDialog dialog(nullptr);
    bench::show_settled(&dialog);
    QLineEdit* search = dialog.product_pick_list()->search_edit();
    const QString typed = QStringLiteral("rice 5kg");
    int n = 0;
    for (auto _ : state) {
        const int step = n++ % (2 * int(typed.size()));
        const int length = step < typed.size() ? step + 1 : 2 * int(typed.size()) - step;
        search->setText(typed.left(length));
        bench::settle();
    }
    state.counters["products"] = state_products();
    set_app_dir_for_tests(QString());
}
BENCHMARK(BM_NarrowProductList)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(32)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    return bench::run_screen_benchmarks(argc, argv);
}
