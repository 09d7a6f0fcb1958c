/*
 * Builds SQLite shop databases for benchmarks: one of sales with returns, one of expenses. Each
 * builder asks begin_generated_database for a connection; a null one means the database for that
 * tag is already there. Otherwise the rows go in through prepared statements, which are finalized
 * before finish_generated_database gets the same tag. The sales builder inserts products and
 * cashiers first because sales refer to their ids, then each sale with its lines and payment, and
 * last the returns against one very large sale.
 */
#include "support/returns_gen.h"

#include "core/app/app_paths.h"
#include "core/db/database.h"

#include <QDateTime>
#include <QDir>
#include <QTimeZone>
#include <random>
#include <sqlite3.h>
#include <vector>

namespace pos::bench {

namespace {

constexpr const char* WHO = "returns generator";

sqlite3_stmt* prepare(sqlite3* db, const char* sql)
{
    return prepare_checked(db, sql, WHO);
}

void run(sqlite3* db, sqlite3_stmt* st)
{
    step_checked(db, st, WHO);
}

// Gives the first column of the first row as an integer. No row, a NULL and a stored 0 all come
// back as 0, so a caller cannot tell them apart.
qint64 scalar(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = prepare(db, sql);
    qint64 v = 0;
    if (sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return v;
}

} // namespace

// Walks through the sales in time order and picks the special ones by their number: 37 in each
// hundred gets the rare customer, 5000 in each ten thousand the rare digits, and sales / 2 the
// many lines. The rare customer and the rare digits never meet on one sale, because 5000 is a
// multiple of 100.
ReturnsDatabase make_returns_database(const QString& dir, int sales)
{
    ReturnsDatabase out;
    out.path = generated_database_path(dir);
    const QString tag = QStringLiteral("returns-v1-%1").arg(sales);
    sqlite3* db = begin_generated_database(dir, tag);
    if (!db) {
        sqlite3* ro = open_direct_connection(out.path);
        // The big sale's id has to be found again in a reused database: it is the sale with the
        // most lines, since the others have three at most.
        out.big_sale_id
            = scalar(ro, "SELECT sale_id FROM sale_items GROUP BY sale_id ORDER BY COUNT(*) DESC LIMIT 1");
        sqlite3_close_v2(ro);
        // Clears the override, so app_path resolves to the executable's folder again.
        set_app_dir_for_tests(QString());
        return out;
    }
    // The fixed seed repeats the same draws on each run; adding or removing a draw changes
    // everything generated after it.
    std::mt19937 rng(7);
    constexpr int PRODUCTS = 2000;
    sqlite3_stmt* ins_product = prepare(db,
        "INSERT INTO products (sku, name, category_id, cost_price, sale_price, tax_rate, discount_percent, "
        "stock_qty, reorder_level, is_active, sell_by_amount) VALUES (?, ?, 1, 1, ?, 0, 0, 1000, 5, 1, 0)");
    for (int i = 1; i <= PRODUCTS; ++i) {
        bind_utf8(ins_product, 1, "R" + QByteArray::number(i));
        bind_utf8(ins_product, 2, "Product " + QByteArray::number(i));
        // Prices run from 1 to 50 and depend only on the product number, so the sale lines below
        // can recompute them without a query.
        sqlite3_bind_double(ins_product, 3, 1 + i % 50);
        run(db, ins_product);
    }
    sqlite3_finalize(ins_product);

    static const char* const cashier_names[]
        = { "Priya Raman", "Tom Becker", "Lena Novak", "Samir Haddad", "Joy Mensah" };
    std::vector<qint64> cashiers { 1, 2 }; // the first-run accounts
    sqlite3_stmt* ins_user
        = prepare(db, "INSERT INTO users (name, role, pin_hash, is_active) VALUES (?, 'cashier', 'x', 1)");
    for (const char* name : cashier_names) {
        bind_utf8(ins_user, 1, name);
        run(db, ins_user);
        // Read straight after the insert: the next insert on this connection replaces the value.
        cashiers.push_back(sqlite3_last_insert_rowid(db));
    }
    sqlite3_finalize(ins_user);

    static const char* const first[] = { "Amal", "Bianca", "Chen", "Dmitri", "Eva", "Farid", "Greta", "Hugo",
        "Ines", "Jonas", "Kemi", "Luis", "Maya", "Nils", "Olga", "Pavel", "Quinn", "Rosa", "Sven", "Tara" };
    static const char* const last[] = { "Adler", "Brandt", "Costa", "Dahl", "Engel", "Fischer", "Gomez",
        "Horn", "Ivanova", "Jensen", "Kaur", "Lund", "Moreau", "Nagy", "Ortiz", "Petrov", "Quist", "Rossi",
        "Silva", "Tanaka", "Ueda", "Vogel", "Weber", "Xu", "Yilmaz", "Zimmer", "Aziz", "Brun", "Cruz",
        "Duarte", "Eriksen", "Fontaine", "Gill", "Haas", "Iqbal", "Jovanovic", "Koch", "Lopez", "Maier",
        "Novak", "Olsen", "Park", "Quintero", "Reyes", "Sato", "Torres", "Ulrich", "Varga", "Wolf", "Young",
        "Zamora", "Abbott", "Berg", "Chopra", "Dietrich", "Ellis", "Frank", "Grimm", "Hale", "Ito", "Jung",
        "Klein", "Lang", "Meyer", "Nolan", "Otto", "Pohl", "Ruiz", "Stein", "Thiel", "Unger", "Vidal",
        "Wagner", "Yusuf", "Zeller", "Arnaud", "Baker", "Cole", "Dunn", "Evans", "Ford", "Grant", "Hill",
        "Ibsen", "James", "Knox", "Lamb", "Moss", "Nash", "Owen", "Pike", "Rhodes", "Shaw", "Todd", "Vance",
        "Ward", "York", "Zane", "Ames", "Bell" };
    // 20 first names times 100 last names give 2,000 different customers, none of them equal to
    // RARE_CUSTOMER.
    std::vector<QByteArray> customers;
    for (const char* f : first)
        for (const char* l : last)
            customers.push_back(QByteArray(f) + " " + l);

    sqlite3_stmt* ins_sale = prepare(db,
        "INSERT INTO sales (invoice_no, cashier_id, subtotal, tax_total, discount_total, grand_total, "
        "payment_status, customer_name, created_at) VALUES (?, ?, ?, 0, 0, ?, 'paid', ?, ?)");
    sqlite3_stmt* ins_item = prepare(db,
        "INSERT INTO sale_items (sale_id, product_id, qty, unit_price, tax_amount, line_total) "
        "VALUES (?, ?, ?, ?, 0, ?)");
    sqlite3_stmt* ins_pay
        = prepare(db, "INSERT INTO payments (sale_id, method, amount) VALUES (?, 'cash', ?)");
    QDateTime at(QDate(2019, 1, 2), QTime(8, 0), QTimeZone::utc());
    // With fewer than two sales this is 0, which no sale number matches, so big_sale_id keeps its
    // 0.
    const int big_sale_at = sales / 2;
    for (int i = 1; i <= sales; ++i) {
        // Each sale comes 60 to 299 seconds after the one before.
        at = at.addSecs(60 + qint64(rng() % 240));
        const QDateTime local = at.toLocalTime();
        // The rare digits end a ten-thousandth of the invoice numbers; no other invoice holds them anywhere
        // (minute 42 with second 17 is the only place "4217" can stand in yyyyMMddHHmmss).
        const bool rare_digits = i % 10000 == 5000;
        if (rare_digits) {
            const QTime t = local.time();
            // Moves the sale forward to the next local time at minute 42, second 17. A sale at
            // 10:50:00 finds 10:42:17 already past and goes to 11:42:17; one at 10:30:00 goes to
            // 10:42:17.
            QDateTime target(local.date(), QTime(t.hour(), 42, 17), local.timeZone());
            if (target <= local) target = target.addSecs(3600);
            // Later sales continue from the moved time, which keeps the history in rising order.
            at = target.toUTC();
        } else if (local.time().minute() == 42 && local.time().second() == 17) {
            // An ordinary sale that lands on the rare digits by chance moves from second 17 to 18.
            at = at.addSecs(1);
        }
        const QByteArray invoice = "INV-" + at.toLocalTime().toString("yyyyMMddHHmmss").toUtf8();
        // Stored times are UTC while the invoice number uses local time: in a zone two hours
        // ahead, a sale stored as 08:05:00 has 100500 in its number.
        const QByteArray when = at.toString("yyyy-MM-dd HH:mm:ss.000000").toUtf8();
        QByteArray customer;
        if (i % 100 == 37)
            customer = RARE_CUSTOMER.toUtf8();
        else if (rng() % 10 < 6)
            customer = "Walk-in Customer";
        else
            customer = customers[rng() % customers.size()];
        // The big sale takes its fixed size, any other sale one to three lines.
        const int lines = i == big_sale_at ? BIG_SALE_LINES : 1 + int(rng() % 3);
        std::vector<std::pair<int, double>> picked;
        double total = 0;
        // The lines are drawn before anything is inserted, because the sale row needs their total
        // and the item rows need the id of the sale row. A product may be drawn twice for one sale
        // and then gets two rows.
        for (int l = 0; l < lines; ++l) {
            const int pid = 1 + int(rng() % PRODUCTS);
            // Same formula as the product's sale_price: product 120 costs 1 + 20 = 21 in both
            // places.
            const double price = 1 + pid % 50;
            picked.push_back({ pid, price });
            total += price;
        }
        bind_utf8(ins_sale, 1, invoice);
        sqlite3_bind_int64(ins_sale, 2, cashiers[rng() % cashiers.size()]);
        sqlite3_bind_double(ins_sale, 3, total);
        sqlite3_bind_double(ins_sale, 4, total);
        bind_utf8(ins_sale, 5, customer);
        bind_utf8(ins_sale, 6, when);
        run(db, ins_sale);
        // Must be taken before the items are inserted, as their row ids would replace it.
        const qint64 sale_id = sqlite3_last_insert_rowid(db);
        if (i == big_sale_at) out.big_sale_id = sale_id;
        for (const auto& [pid, price] : picked) {
            sqlite3_bind_int64(ins_item, 1, sale_id);
            sqlite3_bind_int64(ins_item, 2, pid);
            sqlite3_bind_double(ins_item, 3, 2);
            sqlite3_bind_double(ins_item, 4, price);
            sqlite3_bind_double(ins_item, 5, 2 * price);
            run(db, ins_item);
        }
        sqlite3_bind_int64(ins_pay, 1, sale_id);
        sqlite3_bind_double(ins_pay, 2, total);
        run(db, ins_pay);
    }

    // Returns against the big sale: one on every fourth line, and older ones naming only a product.
    sqlite3_stmt* ins_return = prepare(db,
        "INSERT INTO returns (sale_id, sale_item_id, product_id, qty, reason, restocked, created_by_id, "
        "created_at) "
        "VALUES (?, ?, ?, 0.5, 'bench', 1, 1, '2024-01-01 10:00:00.000000')");
    // Ordering by id gives the lines in the order they were inserted, so the choice by position
    // below is repeatable.
    sqlite3_stmt* items = prepare(db, "SELECT id, product_id FROM sale_items WHERE sale_id = ? ORDER BY id");
    sqlite3_bind_int64(items, 1, out.big_sale_id);
    int n = 0;
    while (sqlite3_step(items) == SQLITE_ROW) {
        const qint64 item = sqlite3_column_int64(items, 0);
        const qint64 product = sqlite3_column_int64(items, 1);
        // Over 200 lines, positions 0, 4, 8 and so on give 50 returns that name a line, and 1, 11,
        // 21 and so on give 20 that name only a product. The second group is odd throughout, so
        // the two never overlap.
        if (n % 4 == 0 || n % 10 == 1) {
            sqlite3_bind_int64(ins_return, 1, out.big_sale_id);
            // The NULL is bound explicitly: sqlite3_reset alone keeps earlier bindings, which
            // would leave the last item id in place.
            if (n % 4 == 0)
                sqlite3_bind_int64(ins_return, 2, item);
            else
                sqlite3_bind_null(ins_return, 2);
            sqlite3_bind_int64(ins_return, 3, product);
            run(db, ins_return);
        }
        ++n;
    }
    // SQLite cannot fully close a connection while it has unfinalized statements.
    for (sqlite3_stmt* st : { ins_sale, ins_item, ins_pay, ins_return, items })
        sqlite3_finalize(st);
    finish_generated_database(db, dir, tag);
    set_app_dir_for_tests(QString());
    return out;
}

// Derives each column from the row number alone, without random draws, so a given count gives the
// same rows each time. With a count of 0 the loop, and with it the division by count, is never
// reached.
QString make_expenses_database(const QString& dir, int count)
{
    const QString path = generated_database_path(dir);
    const QString tag = QStringLiteral("expenses-v1-%1").arg(count);
    sqlite3* db = begin_generated_database(dir, tag);
    if (!db) return path;
    static const char* const categories[]
        = { "Rent", "Utilities", "Wages", "Transport", "Repairs", "Cleaning" };
    sqlite3_stmt* ins_cat = prepare(db, "INSERT INTO expense_categories (name) VALUES (?)");
    for (const char* c : categories) {
        bind_utf8(ins_cat, 1, c);
        run(db, ins_cat);
    }
    sqlite3_finalize(ins_cat);
    static const char* const methods[] = { "cash", "card", "bank", "other" };
    sqlite3_stmt* ins = prepare(db,
        "INSERT INTO expenses (category_id, description, amount, payment_method, expense_date, notes, "
        "created_by_id, created_at) VALUES (?, ?, ?, ?, ?, ?, 1, '2024-06-01 10:00:00.000000')");
    const QDate first(2024, 1, 1);
    for (int i = 0; i < count; ++i) {
        // Spreads the rows over the 366 days of the leap year 2024. With 1,000 rows, row 500 gets
        // 500 * 366 / 1000 = 183 days, which is 2 July, and the last row 31 December. The 64-bit
        // product keeps large counts from overflowing.
        const QDate day = first.addDays(qint64(i) * 366 / count);
        // Counts on the categories inserted above having the ids 1 to 6: row 7 gets none, row 8
        // gets 1 + 2 = 3.
        if (i % 7) // some without a category
            sqlite3_bind_int64(ins, 1, 1 + i % 6);
        else
            sqlite3_bind_null(ins, 1);
        bind_utf8(ins, 2, "Expense " + QByteArray::number(i));
        // Amounts rise in quarters from 5.00 to 1254.75 and start over after 5,000 rows.
        sqlite3_bind_double(ins, 3, 5 + (i % 5000) / 4.0);
        bind_utf8(ins, 4, methods[i % 4]);
        bind_utf8(ins, 5, day.toString("yyyy-MM-dd 00:00:00.000000").toUtf8());
        if (i % 3)
            sqlite3_bind_null(ins, 6);
        else
            bind_utf8(ins, 6, "receipt kept");
        run(db, ins);
    }
    sqlite3_finalize(ins);
    finish_generated_database(db, dir, tag);
    set_app_dir_for_tests(QString());
    return path;
}

} // namespace pos::bench
