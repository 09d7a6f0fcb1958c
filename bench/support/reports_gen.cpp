/*
 * Fills a pos.db with a reproducible shop history, and supplies row sets and a full table read for
 * timing the reports on it. make_reports_database opens the file through begin_generated_database,
 * writes the tables in dependency order through Stmt, and hands the connection to
 * finish_generated_database. Sales come before returns because each return picks a line remembered
 * from the sales loop, and suppliers and products come before the orders that draw their ids. One
 * seeded generator feeds the random draws, so their order is part of the data. reports_database
 * picks the size and folder and calls the generator.
 */
#include "support/reports_gen.h"

#include "support/bench_util.h"

#include "core/app/app_paths.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTimeZone>
#include <benchmark/benchmark.h>
#include <random>
#include <sqlite3.h>
#include <vector>

namespace pos::bench {

namespace {

// Keeps one prepared INSERT for the length of a block and binds it by chained calls that end in
// run(). Parameter numbers start at 1, as in SQLite. The connection is only borrowed and must
// outlive the object, whose destructor finalizes the statement.
class Stmt {
public:
    Stmt(sqlite3* db, const char* sql)
        : db_(db)
    {
        check_sqlite(db, sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr), "reports generator");
    }
    ~Stmt() { sqlite3_finalize(stmt_); }
    Stmt& text(int i, const QByteArray& v)
    {
        // SQLITE_TRANSIENT makes SQLite take its own copy, since callers pass temporary byte
        // arrays that die while the binding still exists.
        sqlite3_bind_text(stmt_, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& num(int i, double v)
    {
        sqlite3_bind_double(stmt_, i, v);
        return *this;
    }
    Stmt& id(int i, sqlite3_int64 v)
    {
        sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    Stmt& null(int i)
    {
        sqlite3_bind_null(stmt_, i);
        return *this;
    }
    // Executes the insert, then resets the statement for the next row. A reset keeps the bindings,
    // so a parameter that is not bound again repeats its last value. The returned id belongs to
    // the connection's latest insert, so it is read here, before another statement can insert.
    sqlite3_int64 run()
    {
        check_sqlite(db_, sqlite3_step(stmt_), "reports generator");
        sqlite3_reset(stmt_);
        return sqlite3_last_insert_rowid(db_);
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Qt formats milliseconds at most, so three literal zeros fill the fraction to six digits, as in
// "2025-12-31 23:59:59.000000". The fixed width makes text order equal time order.
QByteArray stamp(const QDateTime& utc)
{
    return utc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz000")).toUtf8();
}

} // namespace

QString make_reports_database(const QString& dir, const ReportsStoreSize& size)
{
    const QString path = generated_database_path(dir);
    // The tag spells out the six counts and nothing else, so a change to how rows are generated
    // leaves it the same.
    const QString tag = QStringLiteral("reports-%1-%2-%3-%4-%5-%6")
                            .arg(size.products)
                            .arg(size.sales)
                            .arg(size.purchase_orders)
                            .arg(size.returns)
                            .arg(size.purchase_returns)
                            .arg(size.expenses);
    sqlite3* db = begin_generated_database(dir, tag);
    // A null connection means there is nothing to write, and the path is returned at once.
    if (!db) return path;
    // The seed is fixed, so each run draws the same number sequence. Adding, removing or moving a
    // pick() shifts every draw after it.
    std::mt19937 rng(7);
    // Gives 0 to n - 1. n must be above zero, or the remainder divides by zero.
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    static const char* const words[] = { "Tea", "Rice", "Soap", "Milk", "Sugar", "Flour", "Oil", "Salt",
        "Juice", "Bread", "Butter", "Cheese", "Coffee", "Honey", "Lentils", "Beans" };

    {
        Stmt ins(db,
            "INSERT INTO products (sku, name, category_id, cost_price, sale_price, tax_rate, "
            "discount_percent, "
            "stock_qty, reorder_level, is_active, sell_by_amount) VALUES (?, ?, 1, ?, ?, 0, 0, ?, 5, ?, 0)");
        for (int i = 1; i <= size.products; ++i) {
            // Prices run from 10.00 to 1009.99, and the cost is set at 70% of that.
            const double price = 10 + pick(100000) / 100.0;
            // Stock falls between -20 and 479 against a reorder level of 5, so negative and low
            // stock can both occur.
            ins.text(1, "RS" + QByteArray::number(i))
                .text(2, QByteArray(words[pick(16)]) + " " + words[pick(16)] + " " + QByteArray::number(i))
                .num(3, price * 0.7)
                .num(4, price)
                .num(5, pick(500) - 20)
                .id(6, i % 50 == 0 ? 0 : 1)
                .run();
        }
    }
    {
        Stmt ins(db, "INSERT INTO users (name, role, pin_hash, is_active) VALUES (?, 'cashier', 'x', 1)");
        for (int i = 1; i <= 10; ++i)
            ins.text(1, "Cashier " + QByteArray::number(i)).run();
    }
    // The ten inserts above then hold ids 3 to 12, the range that first_cashier + pick(10) covers.
    // Change the number of cashiers and the draws together.
    const sqlite3_int64 first_cashier = 3; // after the two first-run users

    // Three years back from 2025-12-31 is 2022-12-31, and one day more gives 2023-01-01. The span
    // is 1096 days less one second, because 2024 is a leap year.
    const QDateTime start(REPORTS_LAST_DAY.addYears(-3).addDays(1), QTime(0, 0), QTimeZone::utc());
    const qint64 span_s = start.secsTo(QDateTime(REPORTS_LAST_DAY, QTime(23, 59, 59), QTimeZone::utc()));
    // Both vectors are indexed by the sale's number, which starts at 1, so slot 0 stays unused.
    // They let the returns find a sale's lines without a query.
    std::vector<sqlite3_int64> first_line(size_t(size.sales) + 1, 0);
    std::vector<int> line_count(size_t(size.sales) + 1, 0);
    {
        Stmt sale(db,
            "INSERT INTO sales (invoice_no, cashier_id, subtotal, tax_total, discount_total, grand_total, "
            "payment_status, customer_name, created_at) VALUES (?, ?, ?, ?, 0, ?, 'paid', ?, ?)");
        Stmt item(db,
            "INSERT INTO sale_items (sale_id, product_id, qty, unit_price, tax_amount, line_total) "
            "VALUES (?, ?, ?, ?, ?, ?)");
        const QByteArray walk_in = "Walk-in Customer";
        for (int i = 1; i <= size.sales; ++i) {
            // The last sale has the fraction 1 and lands on the final second of the history. A
            // million sales come about 95 seconds apart.
            const QDateTime at = start.addSecs(qint64(double(i) / size.sales * span_s));
            const int lines = 1 + pick(7);
            struct L {
                int product;
                double qty, price, tax, total;
            };
            // The lines are drawn before anything is inserted: the sale row carries their totals,
            // and the lines need the id that row receives.
            std::vector<L> picked;
            double subtotal = 0, tax = 0;
            for (int l = 0; l < lines; ++l) {
                const int pid = 1 + pick(size.products);
                const double qty = 1 + pick(3);
                // The price follows from the product id alone, so a product costs the same on
                // every sale, apart from the sale_price in its own row. Product 1004 at quantity 2
                // has price 14, tax 2.80 as its id divides by 4, and a line total of 30.80.
                const double price = 10 + (pid % 1000);
                const double t = (pid % 4 == 0) ? price * qty * 0.1 : 0;
                picked.push_back({ pid, qty, price, t, price * qty + t });
                subtotal += price * qty;
                tax += t;
            }
            const sqlite3_int64 id
                = sale.text(1, "INV-" + QByteArray::number(i))
                      .id(2, first_cashier + pick(10))
                      .num(3, subtotal)
                      .num(4, tax)
                      .num(5, subtotal + tax)
                      .text(6, pick(5) == 0 ? "Customer " + QByteArray::number(pick(5000)) : walk_in)
                      .text(7, stamp(at))
                      .run();
            for (const L& l : picked) {
                const sqlite3_int64 line = item.id(1, id)
                                               .id(2, l.product)
                                               .num(3, l.qty)
                                               .num(4, l.price)
                                               .num(5, l.tax)
                                               .num(6, l.total)
                                               .run();
                // Keeps the id of the sale's first line only. Zero can mark an empty slot because
                // SQLite numbers new rows from 1.
                if (!first_line[size_t(i)]) first_line[size_t(i)] = line;
            }
            line_count[size_t(i)] = lines;
        }
    }
    {
        // The subquery copies the product from the returned line, so the two agree. This is why
        // the line id is bound twice, as parameters 2 and 3.
        Stmt ins(db,
            "INSERT INTO returns (sale_id, sale_item_id, product_id, qty, reason, restocked, created_by_id, "
            "created_at) VALUES (?, ?, (SELECT product_id FROM sale_items WHERE id = ?), 1, 'damaged', ?, ?, "
            "?)");
        for (int r = 1; r <= size.returns; ++r) {
            // Spread evenly over the history; each returns a line of a sale made shortly before.
            const int sale = std::max(1, int(double(r) / size.returns * size.sales) - pick(50));
            // A sale's lines were inserted one after another, so its ids are consecutive and an
            // offset below the line count stays inside the sale. With the default sizes, return
            // 25,000 takes a sale from 499,951 to 500,000 and is stamped at the halfway point, no
            // earlier than that sale. Asking for returns requires at least one sale.
            const sqlite3_int64 line = first_line[size_t(sale)] + pick(line_count[size_t(sale)]);
            const QDateTime at = start.addSecs(qint64(double(r) / size.returns * span_s));
            ins.id(1, sale)
                .id(2, line)
                .id(3, line)
                .id(4, pick(2))
                .id(5, first_cashier + pick(10))
                .text(6, stamp(at))
                .run();
        }
    }
    {
        // Orders and purchase returns draw supplier ids from 1 to 200, which match these rows if
        // the table starts empty.
        Stmt sup(db, "INSERT INTO suppliers (name, is_active) VALUES (?, 1)");
        for (int i = 1; i <= 200; ++i)
            sup.text(1, "Supplier " + QByteArray::number(i)).run();
        static const char* const statuses[] = { "ordered", "partially_received", "received", "cancelled" };
        Stmt po(db,
            "INSERT INTO purchase_orders (po_number, supplier_id, status, order_date, notes, created_by_id, "
            "created_at) VALUES (?, ?, ?, ?, NULL, 1, ?)");
        Stmt item(db,
            "INSERT INTO purchase_order_items (po_id, product_id, qty_ordered, unit_cost, qty_received) "
            "VALUES (?, ?, ?, ?, ?)");
        for (int i = 1; i <= size.purchase_orders; ++i) {
            // One stamp serves as both order date and creation time.
            const QByteArray at = stamp(start.addSecs(qint64(double(i) / size.purchase_orders * span_s)));
            const char* status = statuses[pick(4)];
            const sqlite3_int64 id = po.text(1, "PO-" + QByteArray::number(i))
                                         .id(2, 1 + pick(200))
                                         .text(3, status)
                                         .text(4, at)
                                         .text(5, at)
                                         .run();
            const int lines = 1 + pick(9);
            for (int l = 0; l < lines; ++l) {
                const double qty = 10 + pick(90);
                // Half of each quantity counts as received whichever status was drawn, so 15
                // ordered gives 7.5 received. Unit costs run from 5.0 to 54.9.
                item.id(1, id)
                    .id(2, 1 + pick(size.products))
                    .num(3, qty)
                    .num(4, 5 + pick(500) / 10.0)
                    .num(5, qty / 2)
                    .run();
            }
        }
        Stmt ret(db,
            "INSERT INTO purchase_returns (supplier_id, product_id, qty, unit_cost, reason, created_by_id, "
            "created_at) VALUES (?, ?, ?, ?, 'damaged', 1, ?)");
        // Supplier and product are drawn independently here, without reference to a purchase
        // order.
        for (int i = 1; i <= size.purchase_returns; ++i)
            ret.id(1, 1 + pick(200))
                .id(2, 1 + pick(size.products))
                .num(3, 1 + pick(10))
                .num(4, 5 + pick(500) / 10.0)
                .text(5, stamp(start.addSecs(qint64(double(i) / size.purchase_returns * span_s))))
                .run();
    }
    {
        Stmt cat(db, "INSERT INTO expense_categories (name) VALUES (?)");
        static const char* const names[] = { "Rent", "Power", "Water", "Wages", "Cleaning", "Repairs",
            "Transport", "Phone", "Internet", "Insurance", "Taxes", "Other" };
        // The expenses below draw a category with pick(12), so that number must follow the length
        // of this list.
        for (const char* n : names)
            cat.text(1, n).run();
        Stmt ins(db,
            "INSERT INTO expenses (category_id, description, amount, payment_method, expense_date, notes, "
            "created_by_id, created_at) VALUES (?, ?, ?, ?, ?, NULL, 1, ?)");
        static const char* const methods[] = { "cash", "card", "bank", "other" };
        const int days = int(start.date().daysTo(REPORTS_LAST_DAY)) + 1;
        for (int i = 1; i <= size.expenses; ++i) {
            // Counting from i - 1 keeps the offset below the number of days. With 20,000 expenses
            // the last one gets 1095.9, cut to 1095, which is 2025-12-31; using i would step into
            // the next year.
            const QDate day = start.date().addDays(qint64(double(i - 1) / size.expenses * days));
            // Midnight is written out in the same layout as stamp(), so these dates compare
            // correctly as text with the other time stamps.
            const QByteArray date = day.toString(QStringLiteral("yyyy-MM-dd")).toUtf8() + " 00:00:00.000000";
            ins.id(1, 1 + pick(12))
                .text(2, "Expense " + QByteArray::number(i))
                .num(3, 5 + pick(100000) / 100.0)
                .text(4, methods[pick(4)])
                .text(5, date)
                .text(6, date)
                .run();
        }
    }
    // Each Stmt above sits in a block that has ended, so no statement is still open on the
    // connection at this point.
    finish_generated_database(db, dir, tag);
    // Clears any folder override, so app_path() resolves beside the executable again.
    set_app_dir_for_tests(QString());
    return path;
}

ReportsDatabase reports_database()
{
    const bool smoke = smoke_run();
    ReportsStoreSize size;
    if (smoke)
        size = { .products = 1000,
            .sales = 2000,
            .purchase_orders = 200,
            .returns = 300,
            .purchase_returns = 100,
            .expenses = 300 };
    ReportsDatabase db;
    // Resolving the /proc link gives the program's real folder whatever the working directory. The
    // smoke run has a folder of its own, so the small and the full database do not replace each
    // other.
    db.dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath()
        + (smoke ? QStringLiteral("/data/reports-smoke") : QStringLiteral("/data/reports"));
    db.path = make_reports_database(db.dir, size);
    return db;
}

// Quantity and revenue run in opposite directions, so sorting by one reverses the other. With 100
// rows, the first has 50.0 and 0.00 and the last has 0.5 and 1323.63.
std::shared_ptr<const std::vector<TopProductRow>> top_product_rows(int rows)
{
    auto out = std::make_shared<std::vector<TopProductRow>>();
    out->reserve(size_t(rows));
    for (int r = 0; r < rows; ++r)
        out->push_back(
            { QStringLiteral("Coffee Beans %1").arg(r), double(rows - r) * 0.5, r * 13.37, r % 40 });
    return out;
}

void read_report_texts(const ReportTable& t)
{
    qint64 chars = 0;
    for (int r = 0; r < t.rows; ++r)
        for (int c = 0; c < int(t.headers.size()); ++c)
            chars += t.cell(r, c).size();
    // Uses the sum, so the compiler cannot discard the loop as dead work.
    benchmark::DoNotOptimize(chars);
}

} // namespace pos::bench
