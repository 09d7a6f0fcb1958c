// Reading 100,000 product records (1,000 in a smoke run) with "SELECT * FROM products": through a session
// and the record reader, against bare sqlite3 reading the same statement into the same records by column
// index. The two figures stand side by side in one run.
#include "core/app/app_paths.h"
#include "core/db/database.h"
#include "core/db/records.h"
#include "support/bench_util.h"
#include "support/catalog_gen.h"

#include <QDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <vector>

using namespace pos;

namespace {

// Fills a vector of products from the same statement in two ways, over a generated catalogue that
// catalog_dir() builds and selects before timing starts. The session benchmark opens its session
// and query inside the timed loop and converts rows through product_from_row(). The bare one
// connects and prepares before the loop, then steps, converts by column number and resets in each
// pass.
const char* const SQL = "SELECT * FROM products ORDER BY id";

int product_count()
{
    return bench::smoke_run() ? 1000 : 100000;
}

// The folder name carries the product count, so the 1,000-product smoke catalogue and the full one
// never share a folder. Connections are closed before the folder changes, so none from the earlier
// folder stays open.
QString catalog_dir()
{
    const int products = product_count();
    const QString dir = QDir::temp().filePath(QStringLiteral("ulvio-bench-catalog-%1").arg(products));
    bench::make_catalog_database(dir, products);
    close_all_connections();
    set_app_dir_for_tests(dir);
    return dir;
}

void BM_ReadProductsSession(benchmark::State& state)
{
    catalog_dir();
    std::vector<Product> out;
    for (auto _ : state) {
        // clear() keeps the vector's capacity, so later passes do not pay for growing it again.
        out.clear();
        Session s = get_session();
        Query q = s.query(QString::fromLatin1(SQL));
        while (q.next())
            out.push_back(product_from_row(q));
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["rows"] = double(out.size());
    close_all_connections();
}
BENCHMARK(BM_ReadProductsSession)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

std::optional<QString> opt_text(sqlite3_stmt* st, int c)
{
    // The type is checked first so that NULL becomes an empty optional while an empty string stays
    // a value. fromUtf8 copies the bytes, which SQLite keeps valid only until the next step or
    // reset.
    if (sqlite3_column_type(st, c) == SQLITE_NULL) return std::nullopt;
    return QString::fromUtf8(
        reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
}

std::optional<qint64> opt_id(sqlite3_stmt* st, int c)
{
    // sqlite3_column_int64 returns 0 for NULL, so without this test a missing id would read as id
    // 0.
    if (sqlite3_column_type(st, c) == SQLITE_NULL) return std::nullopt;
    return sqlite3_column_int64(st, c);
}

void BM_ReadProductsBareSqlite(benchmark::State& state)
{
    const QString dir = catalog_dir();
    sqlite3* db = open_direct_connection(bench::generated_database_path(dir));
    sqlite3_stmt* st = nullptr;
    bench::check_sqlite(db, sqlite3_prepare_v2(db, SQL, -1, &st, nullptr), "prepare");
    std::vector<Product> out;
    for (auto _ : state) {
        out.clear();
        while (sqlite3_step(st) == SQLITE_ROW) {
            // Columns in the order of a fresh products table.
            Product p;
            p.id = sqlite3_column_int64(st, 0);
            p.sku = *opt_text(st, 1);
            p.barcode = opt_text(st, 2);
            p.name = *opt_text(st, 3);
            p.category_id = opt_id(st, 4);
            p.preferred_supplier_id = opt_id(st, 5);
            p.unit_id = opt_id(st, 6);
            p.cost_price = sqlite3_column_double(st, 7);
            p.sale_price = sqlite3_column_double(st, 8);
            p.tax_rate = sqlite3_column_double(st, 9);
            p.discount_percent = sqlite3_column_double(st, 10);
            p.stock_qty = sqlite3_column_double(st, 11);
            p.reorder_level = sqlite3_column_double(st, 12);
            p.image_path = opt_text(st, 13);
            p.is_active = sqlite3_column_int(st, 14) != 0;
            p.sell_by_amount = sqlite3_column_int(st, 15) != 0;
            out.push_back(std::move(p));
        }
        sqlite3_reset(st);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["rows"] = double(out.size());
    // Finalized before closing, because sqlite3_close_v2 keeps a connection alive while it still
    // has statements.
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
}
BENCHMARK(BM_ReadProductsBareSqlite)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
