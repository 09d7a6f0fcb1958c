/*
 * Gives the generated catalogue a sales history, written straight through SQLite. The catalogue is
 * created or reused first, then its sales are counted, and a matching count returns the file as it
 * is. Otherwise the old sales, items and payments are deleted and new ones inserted in a single
 * transaction. The random seed and the first date are fixed, so the same arguments give the same
 * history.
 */
#include "support/busy_catalog_gen.h"

#include "support/bench_util.h"
#include "support/catalog_gen.h"

#include "core/db/database.h"

#include <QDateTime>
#include <QTimeZone>
#include <random>
#include <sqlite3.h>
#include <utility>
#include <vector>

namespace pos::bench {

namespace {

void check(sqlite3* db, int rc)
{
    check_sqlite(db, rc, "busy catalogue generator");
}

sqlite3_stmt* prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    check(db, sqlite3_prepare_v2(db, sql, -1, &st, nullptr));
    return st;
}

qint64 count_sales(sqlite3* db)
{
    sqlite3_stmt* st = prepare(db, "SELECT COUNT(*) FROM sales");
    // COUNT(*) yields exactly one row even for an empty table, so the column can be read straight
    // away.
    check(db, sqlite3_step(st));
    const qint64 n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return n;
}

} // namespace

QString make_busy_catalog_database(const QString& dir, int products, int sales)
{
    const QString path = make_catalog_database(dir, products);
    close_all_connections();
    sqlite3* db = open_direct_connection(path);
    // Only the number of sales is compared, not their content, so a file with the wanted count is
    // kept even after the generation below is changed.
    if (count_sales(db) == sales) {
        sqlite3_close_v2(db);
        return path;
    }
    // Items and payments carry a sale_id, so they are deleted before the sales they refer to.
    exec_direct(db,
        "PRAGMA synchronous = OFF; BEGIN; DELETE FROM payments; DELETE FROM sale_items; DELETE FROM sales");
    sqlite3_stmt* ins_sale = prepare(db,
        "INSERT INTO sales (invoice_no, cashier_id, subtotal, tax_total, discount_total, grand_total, "
        "payment_status, customer_name, created_at) VALUES (?, 1, ?, 0, 0, ?, 'paid', 'Walk-in Customer', "
        "?)");
    sqlite3_stmt* ins_item = prepare(db,
        "INSERT INTO sale_items (sale_id, product_id, qty, unit_price, tax_amount, line_total) VALUES "
        "(?, ?, 1, ?, 0, ?)");
    sqlite3_stmt* ins_pay
        = prepare(db, "INSERT INTO payments (sale_id, method, amount) VALUES (?, 'cash', ?)");
    std::mt19937 rng(11);
    const QDateTime start(QDate(2022, 1, 1), QTime(8, 0), QTimeZone::utc());
    for (int i = 1; i <= sales; ++i) {
        // Sales are 90 seconds apart, the first at 08:01:30 and the second at 08:03:00, which also
        // keeps the invoice numbers distinct, as they go down to the second.
        const QDateTime at = start.addSecs(qint64(i) * 90);
        // The zeros after the milliseconds are literal and fill the fraction up to six digits:
        // "2022-01-01 08:01:30.000000".
        const QByteArray when = at.toString("yyyy-MM-dd HH:mm:ss.zzz000").toUtf8();
        const QByteArray invoice = "INV-" + at.toString("yyyyMMddHHmmss").toUtf8();
        std::vector<std::pair<int, double>> picked;
        double total = 0;
        for (int l = 0, lines = 1 + int(rng() % 3); l < lines; ++l) {
            // Product ids are taken to run from 1 to `products`, which must be at least 1. The
            // price comes from the id and not from the product's row: id 742 costs 1 + 242 = 243.
            // A sale may pick the same product twice and then has two lines for it.
            const int pid = 1 + int(rng() % unsigned(products));
            const double price = 1 + (pid % 500);
            picked.emplace_back(pid, price);
            total += price;
        }
        sqlite3_bind_text(ins_sale, 1, invoice.constData(), -1, SQLITE_TRANSIENT);
        // Tax and discount are zero in these sales, so the subtotal and the grand total are the
        // same sum.
        sqlite3_bind_double(ins_sale, 2, total);
        sqlite3_bind_double(ins_sale, 3, total);
        sqlite3_bind_text(ins_sale, 4, when.constData(), -1, SQLITE_TRANSIENT);
        check(db, sqlite3_step(ins_sale));
        sqlite3_reset(ins_sale);
        const sqlite3_int64 sale_id = sqlite3_last_insert_rowid(db);
        for (const auto& [pid, price] : picked) {
            sqlite3_bind_int64(ins_item, 1, sale_id);
            sqlite3_bind_int64(ins_item, 2, pid);
            sqlite3_bind_double(ins_item, 3, price);
            sqlite3_bind_double(ins_item, 4, price);
            check(db, sqlite3_step(ins_item));
            sqlite3_reset(ins_item);
        }
        sqlite3_bind_int64(ins_pay, 1, sale_id);
        sqlite3_bind_double(ins_pay, 2, total);
        check(db, sqlite3_step(ins_pay));
        sqlite3_reset(ins_pay);
    }
    // The statements are finalized and the transaction committed before the close, since closing
    // with it open would roll back all the sales.
    for (sqlite3_stmt* st : { ins_sale, ins_item, ins_pay })
        sqlite3_finalize(st);
    exec_direct(db, "COMMIT");
    sqlite3_close_v2(db);
    return path;
}

} // namespace pos::bench
