// Recording one sale (_write_sale) for carts of 1, 10 and 50 lines, against the same statements run
// through the sqlite3 C API directly in one transaction on the same file, with the same journal mode and
// synchronous setting (SQLite's defaults: rollback journal, synchronous FULL). Prints both medians and
// their ratio, which shows what the session layer costs on top of SQLite itself.
#include "core/app/app_paths.h"
#include "core/app/clock.h"
#include "core/db/database.h"
#include "core/db/datetime.h"
#include "core/db/loaders.h"
#include "core/sales/sale_recording.h"
#include "support/median_reporter.h"
#include "support/sales_gen.h"

#include <QDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <iostream>
#include <sqlite3.h>

using namespace pos;

namespace {

// This is the largest cart that can be built: cart_of reads the first `lines` entries of
// products(), so a benchmark argument above 50 would read past the end.
constexpr int MAX_LINES = 50;

// Both benchmarks take their products from this one list. It is empty until prepare_database_once
// has run, and that function uses the emptiness as its "not done yet" mark.
std::vector<Product>& products()
{
    static std::vector<Product> list;
    return list;
}

// A fresh pos.db with MAX_LINES products (every other one with a volume tier), loaded once.
void prepare_database_once()
{
    if (!products().empty()) return;
    const QString dir = QDir::temp().filePath(QStringLiteral("ulvio-bench-write-sale"));
    // The folder is emptied once per process, so sales recorded by an earlier run neither enlarge
    // the file nor clash with the invoice numbers, which start from the same dates each time.
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    close_all_connections();
    set_app_dir_for_tests(dir);
    init_db();
    Session s = get_session();
    std::vector<qint64> ids;
    for (int i = 0; i < MAX_LINES; ++i) {
        // A stock of 1e9 is far more than the benchmark sells, since a cart takes at most 4 units
        // of a product.
        const qint64 id = s.insert("products",
            { { "sku", QStringLiteral("B%1").arg(i) }, { "name", QStringLiteral("Product %1").arg(i) },
                { "sale_price", 2.0 + i }, { "tax_rate", 7.0 }, { "stock_qty", 1e9 } });
        // Products with an odd index get a tier below their normal price. Product 3 sells at 5.00
        // with a tier of 4.50 from 3 units, and cart_of puts 4 units of it in the cart. Product 1
        // has a tier too, but its 2 units stay under it.
        if (i % 2)
            s.insert("volume_pricing_tiers",
                { { "product_id", id }, { "min_qty", 3.0 }, { "unit_price", 1.5 + i } });
        ids.push_back(id);
    }
    s.commit();
    for (qint64 id : ids)
        products().push_back(*load_product(s, id));
}

// Quantities cycle through 1, 2, 3, 4 by line, so a cart of 10 lines holds 1, 2, 3, 4, 1, 2, 3, 4,
// 1, 2 units. Needs prepare_database_once to have run and `lines` to be at most MAX_LINES.
std::vector<CartLine> cart_of(int lines)
{
    std::vector<CartLine> cart;
    for (int i = 0; i < lines; ++i)
        cart.emplace_back(products()[size_t(i)], double(1 + i % 4));
    return cart;
}

QString pragma_text(sqlite3* db, const char* sql);

// "delete sync=2": the journal mode and the synchronous setting of a connection.
std::string journal_label(sqlite3* db)
{
    return QString(pragma_text(db, "PRAGMA journal_mode") + QStringLiteral(" sync=")
        + pragma_text(db, "PRAGMA synchronous"))
        .toStdString();
}

// Returns the first column of the first row, or an empty string when there is no row or the
// statement cannot be prepared. The text is copied into `v` before the finalize, which invalidates
// SQLite's pointer.
QString pragma_text(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    QString v;
    if (sqlite3_step(st) == SQLITE_ROW)
        v = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return v;
}

// The sale is built once, outside the timed loop, and the same one is recorded on each iteration.
// Only the clock moves between iterations, so what is timed is _write_sale and the small clock
// step.
void BM_WriteSale(benchmark::State& state)
{
    prepare_database_once();
    const int lines = int(state.range(0));
    SaleToRecord sale;
    sale.cashier_id = 2;
    sale.lines = cart_of(lines);
    const Totals t = _compute_totals(sale.lines, 0.0);
    sale.total_payable = t.total_payable;
    sale.combined_discount = t.combined_discount;
    sale.payments = { { QStringLiteral("Cash"), t.total_payable } };
    // One second per sale keeps the invoice numbers unique, across repetitions too.
    static QDateTime next = QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC);
    Clock::set_fixed(next);
    for (auto _ : state) {
        benchmark::DoNotOptimize(_write_sale(sale));
        Clock::advance_ms(1000);
    }
    // The next call, whether a repetition or another cart size, continues where this one stopped.
    // After 3 iterations from 00:00:00 it starts at 00:00:03.
    next = Clock::now_utc();
    state.counters["lines"] = lines;
    Clock::set_fixed(std::nullopt);
    Session s = get_session();
    // The label shows the settings of the session's connection, so they can be compared with those
    // BM_DirectSqlite reports for its own.
    state.SetLabel(journal_label(s.handle()));
}

// Runs a statement that returns no rows and makes it ready for the next binding. A failure ends
// the process, because timings of sales that were not written would be meaningless.
void step(sqlite3* db, sqlite3_stmt* st)
{
    if (sqlite3_step(st) != SQLITE_DONE) {
        std::fprintf(stderr, "bench_write_sale: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
    sqlite3_reset(st);
}

void BM_DirectSqlite(benchmark::State& state)
{
    prepare_database_once();
    const int lines = int(state.range(0));
    sqlite3* db = nullptr;
    // Without the create flag a missing pos.db is an error instead of a new empty file. The
    // connection is used by this thread alone, so SQLite's per-connection mutex is left out.
    if (sqlite3_open_v2(
            DB_PATH().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK)
        std::abort();
    // If another connection holds a lock, SQLite retries for up to 5 seconds before it reports the
    // file as busy.
    sqlite3_busy_timeout(db, 5000);
    // The statements the session writes, prepared once as the session's statement cache does.
    const char* sql[] = {
        "INSERT INTO sales "
        "(invoice_no,cashier_id,subtotal,tax_total,discount_total,grand_total,payment_status,"
        "customer_id,customer_name,notes,created_at) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
        "INSERT INTO sale_items (sale_id,product_id,qty,unit_price,tax_amount,line_total) VALUES "
        "(?,?,?,?,?,?)",
        "INSERT INTO inventory_ledger (product_id,change_qty,reason,reference_id,created_at) VALUES "
        "(?,?,?,?,?)",
        "UPDATE products SET stock_qty = COALESCE(stock_qty, 0) - ? WHERE id = ?",
        "INSERT INTO payments (sale_id,method,amount) VALUES (?,?,?)",
    };
    // The indexes follow the order of `sql`: 0 is the sale, 1 its items, 2 the ledger, 3 the stock
    // update and 4 the payment. The bindings below depend on that order.
    sqlite3_stmt* st[5] = {};
    for (int i = 0; i < 5; ++i)
        if (sqlite3_prepare_v3(db, sql[i], -1, SQLITE_PREPARE_PERSISTENT, &st[i], nullptr) != SQLITE_OK)
            std::abort();

    const std::vector<CartLine> cart = cart_of(lines);
    const Totals t = _compute_totals(cart, 0.0);
    // The dates start ten years after those of BM_WriteSale. Both write to the same file, so a
    // shared range would produce the same invoice numbers twice.
    static QDateTime moment = QDateTime(QDate(2040, 1, 1), QTime(0, 0), Qt::UTC);
    for (auto _ : state) {
        // The same per-sale work as _write_sale: invoice text, time stamp, totals over the lines.
        const QByteArray invoice = invoice_number_for(moment.toLocalTime()).toUtf8();
        const QByteArray now = to_db_datetime(moment).toUtf8();
        double raw = 0.0, tax = 0.0;
        for (const CartLine& l : cart) {
            raw += l.raw_subtotal();
            tax += l.line_tax();
        }
        // One transaction covers the whole sale, so the disk is waited for once at COMMIT and not
        // per statement. A cart of 50 lines runs 152 statements here: the sale, three per line and
        // the payment.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        // Text held in a QByteArray is bound as a copy, while the string literals below live for
        // the whole program and can be bound without one.
        sqlite3_bind_text(st[0], 1, invoice.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(st[0], 2, 2);
        sqlite3_bind_double(st[0], 3, raw);
        sqlite3_bind_double(st[0], 4, tax);
        sqlite3_bind_double(st[0], 5, t.combined_discount);
        sqlite3_bind_double(st[0], 6, t.total_payable);
        sqlite3_bind_text(st[0], 7, "paid", -1, SQLITE_STATIC);
        sqlite3_bind_null(st[0], 8);
        sqlite3_bind_text(st[0], 9, "Walk-in Customer", -1, SQLITE_STATIC);
        sqlite3_bind_null(st[0], 10);
        sqlite3_bind_text(st[0], 11, now.constData(), -1, SQLITE_TRANSIENT);
        step(db, st[0]);
        // The id has to be taken before the items are inserted, since each later insert replaces
        // the last row id.
        const sqlite3_int64 sale_id = sqlite3_last_insert_rowid(db);
        for (const CartLine& l : cart) {
            sqlite3_bind_int64(st[1], 1, sale_id);
            sqlite3_bind_int64(st[1], 2, l.product.id);
            sqlite3_bind_double(st[1], 3, l.qty);
            sqlite3_bind_double(st[1], 4, l.product.sale_price);
            sqlite3_bind_double(st[1], 5, l.line_tax());
            sqlite3_bind_double(st[1], 6, l.line_total());
            step(db, st[1]);
            sqlite3_bind_int64(st[2], 1, l.product.id);
            // The ledger stores a sale as a negative change, while the stock statement subtracts a
            // positive quantity: 3 units give -3 here and lower stock_qty by 3.
            sqlite3_bind_double(st[2], 2, -l.qty);
            sqlite3_bind_text(st[2], 3, "sale", -1, SQLITE_STATIC);
            sqlite3_bind_int64(st[2], 4, sale_id);
            sqlite3_bind_text(st[2], 5, now.constData(), -1, SQLITE_TRANSIENT);
            step(db, st[2]);
            sqlite3_bind_double(st[3], 1, l.qty);
            sqlite3_bind_int64(st[3], 2, l.product.id);
            step(db, st[3]);
            // An UPDATE that matches no row still finishes with SQLITE_DONE, so step() would not
            // notice a missing product.
            if (sqlite3_changes(db) == 0) std::abort();
        }
        sqlite3_bind_int64(st[4], 1, sale_id);
        sqlite3_bind_text(st[4], 2, "cash", -1, SQLITE_STATIC);
        sqlite3_bind_double(st[4], 3, t.total_payable);
        step(db, st[4]);
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
        moment = moment.addSecs(1);
    }
    state.counters["lines"] = lines;
    state.SetLabel(journal_label(db));
    // The statements are finalized first, because sqlite3_close_v2 keeps the connection alive
    // until the last of them is gone.
    for (sqlite3_stmt* s : st)
        sqlite3_finalize(s);
    sqlite3_close_v2(db);
}

} // namespace

int main(int argc, char** argv)
{
    const bool smoke = bench::smoke_run();
    for (auto* b : { benchmark::RegisterBenchmark("BM_WriteSale", BM_WriteSale),
             benchmark::RegisterBenchmark("BM_DirectSqlite", BM_DirectSqlite) }) {
        // Commits wait on the disk, so iterations are counted against wall-clock time.
        b->Unit(benchmark::kMicrosecond)->ArgName("lines")->UseRealTime();
        // A smoke run does 3 iterations for carts of 1 and 10 lines. The full run adds 50 lines
        // and repeats each case 9 times to have a median to report.
        if (smoke)
            b->Arg(1)->Arg(10)->Iterations(3);
        else
            b->Arg(1)->Arg(10)->Arg(50)->Repetitions(9)->ReportAggregatesOnly(true);
    }
    // Disk timings drift while the file grows and the machine's load changes; interleaving the repetitions
    // of both ways spreads that over both (a flag given on the command line still wins).
    std::vector<char*> args(argv, argv + argc);
    // This is a writable array because the argument list holds char pointers that are not const.
    // It has to outlive the Initialize call below.
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (!smoke) args.insert(args.begin() + 1, interleave);
    int arg_count = int(args.size());
    benchmark::Initialize(&arg_count, args.data());
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The reporter's stream output and the printf table use different buffers, and the flush keeps
    // the table after the benchmark lines.
    std::cout.flush();
    std::printf("\nlines  _write_sale (us)  direct sqlite3 (us)  ratio\n");
    for (int lines : { 1, 10, 50 }) {
        const auto a = reporter.medians.find({ "BM_WriteSale", lines });
        const auto b = reporter.medians.find({ "BM_DirectSqlite", lines });
        // A cart size without a median for both ways gets no row, such as 50 lines in a smoke run
        // or a case filtered out on the command line.
        if (a == reporter.medians.end() || b == reporter.medians.end()) continue;
        // A ratio above 1 means the session layer is slower: 300 us against 250 us prints 1.20.
        std::printf("%5d  %16.1f  %19.1f  %5.2f\n", lines, a->second, b->second, a->second / b->second);
    }
    benchmark::Shutdown();
    set_app_dir_for_tests(QString());
    return 0;
}
