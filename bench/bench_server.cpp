// The sale screen's hot paths on the database server (a private PostgreSQL server on this machine's Unix
// socket, started by this program with tests/postgres/start.sh and stopped at the end; its commits wait
// for the disk, as pos.db's do) beside the same
// paths on pos.db, on one catalogue of 100,000 products (2,000 in a smoke run) copied into both:
//   BM_WriteSale      recording a sale of 50 lines (_write_sale)
//   BM_ScanIntoCart   the scanned code's product with its tiers and unit (load_product_by_code)
//   BM_Search...      one search keystroke of the product grid, typical and clustered (first page)
// Each runs with the argument 0 for pos.db and 1 for the server. Without a server (the tools missing, or
// it does not start) the program says so and ends successfully, running nothing.
#include "core/app/app_paths.h"
#include "core/app/clock.h"
#include "core/db/database.h"
#include "core/db/loaders.h"
#include "core/db/migrate_schema.h"
#include "core/db/schema.h"
#include "core/sales/catalog_query.h"
#include "core/sales/sale_recording.h"
#include "support/bench_util.h"
#include "support/catalog_gen.h"
#include "support/median_reporter.h"
#include "support/private_server.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

using namespace pos;

namespace {

int product_count()
{
    return bench::smoke_run() ? 2000 : 100000;
}

QString g_sqlite_dir;
QString g_server;

void use_backend(bool server)
{
    close_all_connections();
    set_app_dir_for_tests(g_sqlite_dir);
    set_database_server_for_tests(server ? g_server : QString());
}

std::vector<Product> cart_products(bool server)
{
    use_backend(server);
    Session s = get_session();
    std::vector<Product> out;
    for (int i = 1; i <= 50; ++i)
        out.push_back(*load_product_by_code(s, bench::catalog_sku(i * 7)));
    return out;
}

void BM_WriteSale(benchmark::State& state)
{
    const bool server = state.range(0) == 1;
    const std::vector<Product> products = cart_products(server);
    SaleToRecord sale;
    sale.cashier_id = 1;
    for (size_t i = 0; i < products.size(); ++i)
        sale.lines.emplace_back(products[i], double(1 + i % 4));
    const Totals t = _compute_totals(sale.lines, 0.0);
    sale.total_payable = t.total_payable;
    sale.combined_discount = t.combined_discount;
    sale.payments = { { QStringLiteral("Cash"), t.total_payable } };
    // One second per sale keeps the invoice numbers unique, across runs too.
    static QDateTime next[2] = { QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC) };
    Clock::set_fixed(next[server]);
    for (auto _ : state) {
        benchmark::DoNotOptimize(_write_sale(sale));
        Clock::advance_ms(1000);
    }
    next[server] = Clock::now_utc();
    Clock::set_fixed(std::nullopt);
    state.SetLabel(server ? "server" : "pos.db");
    state.counters["lines"] = double(sale.lines.size());
}
BENCHMARK(BM_WriteSale)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ScanIntoCart(benchmark::State& state)
{
    const bool server = state.range(0) == 1;
    use_backend(server);
    int i = 0;
    for (auto _ : state) {
        Session s = get_session();
        const QString code = bench::catalog_barcode(1 + (i++ * 7919) % product_count());
        benchmark::DoNotOptimize(load_product_by_code(s, code));
    }
    state.SetLabel(server ? "server" : "pos.db");
}
BENCHMARK(BM_ScanIntoCart)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void search(benchmark::State& state, const char* text)
{
    const bool server = state.range(0) == 1;
    use_backend(server);
    size_t found = 0;
    for (auto _ : state) {
        Session s = get_session();
        found = query_grid_products(s, std::nullopt, QString::fromLatin1(text), 0, 18).size();
        benchmark::DoNotOptimize(found);
    }
    state.SetLabel(server ? "server" : "pos.db");
    state.counters["tiles"] = double(found);
    state.counters["products"] = product_count();
}
void BM_SearchKeystroke(benchmark::State& state)
{
    search(state, bench::CATALOG_TENTH_SEARCH);
}
void BM_SearchKeystrokeClustered(benchmark::State& state)
{
    search(state, bench::CATALOG_CLUSTERED_SEARCH);
}
BENCHMARK(BM_SearchKeystroke)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_SearchKeystrokeClustered)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    bench::PrivateServer server;
    if (!server.running()) {
        std::puts("bench_server: no private database server; nothing measured");
        return 0;
    }
    g_server = server.conninfo();
    const int products = product_count();
    g_sqlite_dir = QDir::temp().filePath(QStringLiteral("ulvio-bench-catalog-%1").arg(products));
    bench::make_catalog_database(g_sqlite_dir, products);
    int rc = 0;
    try {
        bench::copy_database_to_server(g_sqlite_dir, g_server);
        bench::MedianReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        auto ratio = [&](const char* name) {
            const auto a = reporter.medians.find({ name, 0 });
            const auto b = reporter.medians.find({ name, 1 });
            if (a != reporter.medians.end() && b != reporter.medians.end() && a->second > 0)
                std::printf("%-28s server / pos.db = %.2f\n", name, b->second / a->second);
        };
        for (const char* name :
            { "BM_WriteSale", "BM_ScanIntoCart", "BM_SearchKeystroke", "BM_SearchKeystrokeClustered" })
            ratio(name);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_server: %s\n", e.what());
        rc = 1;
    }
    benchmark::Shutdown();
    return rc;
}
