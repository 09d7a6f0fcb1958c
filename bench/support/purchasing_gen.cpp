/*
 * Builds a purchasing history in a prepared database: products and suppliers first, then each
 * order followed by its lines. Nothing is random. Dates, statuses, line counts and quantities
 * follow from the order number, so a given number of orders yields the same rows each time. Orders
 * and lines refer to products and suppliers by computed ids, which must therefore start at 1.
 */
#include "support/purchasing_gen.h"

#include "support/bench_util.h"

#include "core/db/database.h"
#include "core/db/datetime.h"

#include <QDateTime>
#include <QTimeZone>
#include <sqlite3.h>

namespace pos::bench {

namespace {

constexpr int PRODUCTS = 200;
constexpr int SUPPLIERS = 20;

constexpr const char* WHO = "purchasing generator";

sqlite3_stmt* prepare(sqlite3* db, const char* sql)
{
    return prepare_checked(db, sql, WHO);
}

void step(sqlite3* db, sqlite3_stmt* stmt)
{
    step_checked(db, stmt, WHO);
}

void bind_text(sqlite3_stmt* stmt, int index, const QString& text)
{
    bind_utf8(stmt, index, text.toUtf8());
}

} // namespace

QString make_purchasing_database(const QString& dir, int orders)
{
    const QString path = generated_database_path(dir);
    const QString tag = QStringLiteral("po%1").arg(orders);
    sqlite3* db = begin_generated_database(dir, tag);
    if (!db) return path;

    // Orders pick supplier ids 1 to 20, so existing suppliers are cleared before the twenty are
    // inserted.
    exec_direct(db, "DELETE FROM suppliers");
    sqlite3_stmt* ins_product = prepare(db,
        "INSERT INTO products (sku, name, cost_price, sale_price, tax_rate, discount_percent, stock_qty,"
        " reorder_level, is_active, sell_by_amount) VALUES (?, ?, 5, 10, 0, 0, 0, 0, 1, 0)");
    for (int i = 1; i <= PRODUCTS; ++i) {
        bind_text(ins_product, 1, QStringLiteral("PUR%1").arg(i));
        bind_text(ins_product, 2, QStringLiteral("Bulk item %1").arg(i));
        step(db, ins_product);
    }
    sqlite3_finalize(ins_product);
    sqlite3_stmt* ins_supplier = prepare(db, "INSERT INTO suppliers (name, is_active) VALUES (?, 1)");
    for (int i = 1; i <= SUPPLIERS; ++i) {
        bind_text(ins_supplier, 1, QStringLiteral("Supplier %1").arg(i));
        step(db, ins_supplier);
    }
    sqlite3_finalize(ins_supplier);

    sqlite3_stmt* ins_po = prepare(db,
        "INSERT INTO purchase_orders (po_number, supplier_id, status, order_date, notes, created_by_id, "
        "created_at)"
        " VALUES (?, ?, ?, ?, ?, 1, ?)");
    sqlite3_stmt* ins_item = prepare(db,
        "INSERT INTO purchase_order_items (po_id, product_id, qty_ordered, unit_cost, qty_received)"
        " VALUES (?, ?, ?, ?, ?)");
    static const char* const statuses[] = { "ordered", "partially_received", "received", "cancelled" };
    const QDateTime start(QDate(2020, 1, 1), QTime(8, 0, 0), QTimeZone::utc());
    for (int n = 1; n <= orders; ++n) {
        // Order 1 is stamped 08:01:00 and order 2 08:02:00. The minute between them also keeps the
        // order numbers distinct, since these are built from the time down to the second.
        const QDateTime at = start.addSecs(qint64(n) * 60);
        const QString stamp = to_db_datetime(at);
        const int status = n % 4;
        bind_text(ins_po, 1, QStringLiteral("PO-") + at.toString(QStringLiteral("yyyyMMddHHmmss")));
        sqlite3_bind_int64(ins_po, 2, 1 + n % SUPPLIERS);
        // The status texts are string literals that outlive the statement, so SQLite may use them
        // without a copy.
        sqlite3_bind_text(ins_po, 3, statuses[status], -1, SQLITE_STATIC);
        bind_text(ins_po, 4, stamp);
        if (n % 3 == 0)
            bind_text(ins_po, 5, QStringLiteral("Weekly order %1").arg(n));
        else
            sqlite3_bind_null(ins_po, 5);
        bind_text(ins_po, 6, stamp);
        step(db, ins_po);
        // Must be read before the first line is inserted, because each line insert changes the
        // last rowid.
        const sqlite3_int64 po_id = sqlite3_last_insert_rowid(db);
        for (int l = 0; l < 1 + n % 5; ++l) {
            const double ordered = 10 + l;
            // A received order has its full quantities, and a partially received one has 4 units
            // on its first line only. Order 9 has five lines of 10 to 14 ordered, with 4, 0, 0, 0
            // and 0 received. Order 6 has two lines, received as 10 and 11.
            const double received = status == 2 ? ordered : status == 1 && l == 0 ? 4 : 0;
            sqlite3_bind_int64(ins_item, 1, po_id);
            // At most five consecutive product ids are used, wrapping at 200, so no product
            // repeats within an order. Order 3 takes products 22 to 25.
            sqlite3_bind_int64(ins_item, 2, 1 + (n * 7 + l) % PRODUCTS);
            sqlite3_bind_double(ins_item, 3, ordered);
            sqlite3_bind_double(ins_item, 4, 2.5 + l);
            sqlite3_bind_double(ins_item, 5, received);
            step(db, ins_item);
        }
    }
    sqlite3_finalize(ins_po);
    sqlite3_finalize(ins_item);
    finish_generated_database(db, dir, tag);
    return path;
}

} // namespace pos::bench
