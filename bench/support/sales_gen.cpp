/*
 * Fills a store database with products, price tiers and paid sales for benchmarks, unless
 * begin_generated_database returns no connection because one with the same tag exists. Products go
 * in first, since tiers and sale lines refer to them by number. Each sale then draws its lines,
 * writes its own row to obtain an id, and uses that id for the item, ledger and payment rows. The
 * statements are finalized before finish_generated_database is called.
 */
#include "support/sales_gen.h"

#include "support/bench_util.h"

#include "core/app/app_paths.h"
#include "core/app/startup.h"
#include "core/db/database.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sqlite3.h>
#include <unistd.h>

namespace pos::bench {

namespace {

constexpr const char* WHO = "generator";

} // namespace

// Uses the loop number as the product id in the tier, item and ledger rows, so the products must
// receive the ids 1 to `products` in order of insertion.
QString make_store_database(const QString& dir, int products, int sales)
{
    const QString path = generated_database_path(dir);
    // Both sizes are part of the tag, so another number of products or sales gives another tag.
    const QString tag = QStringLiteral("%1x%2").arg(products).arg(sales);
    sqlite3* db = begin_generated_database(dir, tag);
    if (!db) return path;
    std::mt19937 rng(42);
    sqlite3_stmt* ins_product = prepare_checked(db,
        "INSERT INTO products (sku, barcode, name, category_id, cost_price, sale_price, tax_rate, "
        "discount_percent, "
        "stock_qty, reorder_level, is_active, sell_by_amount) VALUES (?, ?, ?, 1, ?, ?, 0, 0, 1000000, "
        "5, 1, 0)",
        WHO);
    sqlite3_stmt* ins_tier = prepare_checked(
        db, "INSERT INTO volume_pricing_tiers (product_id, min_qty, unit_price) VALUES (?, ?, ?)", WHO);
    static const char* const words[] = { "Tea", "Rice", "Soap", "Milk", "Sugar", "Flour", "Oil", "Salt",
        "Juice", "Bread", "Butter", "Cheese", "Coffee", "Honey", "Lentils", "Beans" };
    for (int i = 1; i <= products; ++i) {
        const QByteArray sku = "SKU" + QByteArray::number(i);
        // The offset keeps the width even: product 7 gets 891000000007, twelve digits like the
        // others.
        const QByteArray barcode = "89" + QByteArray::number(1000000000 + i);
        const QByteArray name
            = QByteArray(words[rng() % 16]) + " " + words[rng() % 16] + " " + QByteArray::number(i);
        // A price from 10.00 to 1009.99 in whole cents; the cost bound below is 70% of it.
        const double price = 10 + (rng() % 100000) / 100.0;
        // SQLITE_TRANSIENT makes SQLite copy the text, so no binding points into a byte array that
        // is gone after this iteration.
        sqlite3_bind_text(ins_product, 1, sku.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins_product, 2, barcode.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins_product, 3, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(ins_product, 4, price * 0.7);
        sqlite3_bind_double(ins_product, 5, price);
        step_checked(db, ins_product, WHO);
        // Products 3, 6, 9 and so on get two tiers: at a price of 200, 5 pieces cost 190 each and
        // 10 pieces cost 180 each.
        if (i % 3 == 0) {
            for (int t = 1; t <= 2; ++t) {
                sqlite3_bind_int64(ins_tier, 1, i);
                sqlite3_bind_double(ins_tier, 2, 5.0 * t);
                sqlite3_bind_double(ins_tier, 3, price * (1 - 0.05 * t));
                step_checked(db, ins_tier, WHO);
            }
        }
    }

    sqlite3_stmt* ins_sale = prepare_checked(db,
        "INSERT INTO sales (invoice_no, cashier_id, subtotal, tax_total, discount_total, grand_total, "
        "payment_status, "
        "customer_name, created_at) VALUES (?, 1, ?, 0, 0, ?, 'paid', 'Walk-in Customer', ?)",
        WHO);
    sqlite3_stmt* ins_item = prepare_checked(db,
        "INSERT INTO sale_items (sale_id, product_id, qty, unit_price, tax_amount, line_total) VALUES "
        "(?, ?, ?, ?, 0, ?)",
        WHO);
    sqlite3_stmt* ins_ledger = prepare_checked(db,
        "INSERT INTO inventory_ledger (product_id, change_qty, reason, reference_id, created_at) VALUES "
        "(?, ?, 'sale', ?, ?)",
        WHO);
    sqlite3_stmt* ins_pay
        = prepare_checked(db, "INSERT INTO payments (sale_id, method, amount) VALUES (?, 'cash', ?)", WHO);
    const QDateTime start(QDate(2024, 1, 1), QTime(8, 0), QTimeZone::utc());
    for (int i = 1; i <= sales; ++i) {
        // One sale a minute starting at 08:01, so the invoice numbers, which go down to the
        // second, never repeat.
        const QDateTime at = start.addSecs(qint64(i) * 60);
        // Three digits of milliseconds and three literal zeros make up a six-digit fraction, as in
        // 2024-01-01 08:01:00.000000.
        const QByteArray when = at.toString("yyyy-MM-dd HH:mm:ss.zzz000").toUtf8();
        const QByteArray invoice = "INV-" + at.toString("yyyyMMddHHmmss").toUtf8();
        const int lines = 1 + int(rng() % 3);
        double total = 0;
        std::vector<std::pair<int, double>> picked;
        for (int l = 0; l < lines; ++l) {
            // `products` is the divisor here and must be at least 1 when there are sales. One sale
            // may draw the same product more than once.
            const int pid = 1 + int(rng() % unsigned(products));
            // The line price follows from the product id, not from the random price stored with
            // the product: product 2500 is sold at 10 + 500 = 510.
            const double price = 10 + (pid % 1000);
            picked.push_back({ pid, price });
            // Each line has quantity 1, so the sum of the prices equals the sum of the line totals
            // and the payment.
            total += price;
        }
        sqlite3_bind_text(ins_sale, 1, invoice.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(ins_sale, 2, total);
        sqlite3_bind_double(ins_sale, 3, total);
        sqlite3_bind_text(ins_sale, 4, when.constData(), -1, SQLITE_TRANSIENT);
        step_checked(db, ins_sale, WHO);
        // Taken before the next insert replaces it; the items, ledger rows and payment all need
        // it.
        const sqlite3_int64 sale_id = sqlite3_last_insert_rowid(db);
        for (const auto& [pid, price] : picked) {
            sqlite3_bind_int64(ins_item, 1, sale_id);
            sqlite3_bind_int64(ins_item, 2, pid);
            sqlite3_bind_double(ins_item, 3, 1);
            sqlite3_bind_double(ins_item, 4, price);
            sqlite3_bind_double(ins_item, 5, price);
            step_checked(db, ins_item, WHO);
            // Each line also leaves a ledger row of -1 that carries the sale's id and time.
            sqlite3_bind_int64(ins_ledger, 1, pid);
            sqlite3_bind_double(ins_ledger, 2, -1);
            sqlite3_bind_int64(ins_ledger, 3, sale_id);
            sqlite3_bind_text(ins_ledger, 4, when.constData(), -1, SQLITE_TRANSIENT);
            step_checked(db, ins_ledger, WHO);
        }
        sqlite3_bind_int64(ins_pay, 1, sale_id);
        sqlite3_bind_double(ins_pay, 2, total);
        step_checked(db, ins_pay, WHO);
    }
    for (sqlite3_stmt* s : { ins_product, ins_tier, ins_sale, ins_item, ins_ledger, ins_pay })
        sqlite3_finalize(s);
    finish_generated_database(db, dir, tag);
    set_app_dir_for_tests(QString());
    return path;
}

} // namespace pos::bench
