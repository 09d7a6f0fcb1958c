/*
 * Fills a point-of-sale database with a back-office catalogue through prepared SQLite statements.
 * Categories, suppliers and units go in first because each product refers to them by id, and
 * volume tiers follow the product they belong to. Ids are computed with remainders instead of
 * being looked up, so the code relies on them running from 1 without gaps. Names, prices and stock
 * come from a generator with a fixed seed, and the other values follow from the row number.
 */
#include "support/inventory_gen.h"

#include "support/bench_util.h"

#include "core/db/database.h"

#include <QByteArray>
#include <random>
#include <sqlite3.h>

namespace pos::bench {

namespace {

constexpr const char* WHO = "inventory generator";

sqlite3_stmt* prepare(sqlite3* db, const char* sql)
{
    return prepare_checked(db, sql, WHO);
}

void step(sqlite3* db, sqlite3_stmt* stmt)
{
    step_checked(db, stmt, WHO);
}

} // namespace

InventorySize large_inventory()
{
    if (smoke_run()) return { 2000, 50, 20 };
    return { 100000, 5000, 1000 };
}

QString make_inventory_database(const QString& dir, const InventorySize& size)
{
    const QString path = generated_database_path(dir);
    // All three sizes are part of the tag because they share one path in a directory. A null
    // database from the next call means nothing has to be written.
    const QString tag
        = QStringLiteral("inventory-v1-%1-%2-%3").arg(size.products).arg(size.categories).arg(size.suppliers);
    sqlite3* db = begin_generated_database(dir, tag);
    if (!db) return path;

    // The first-run data holds category "General" and supplier "Default Supplier" as id 1.
    sqlite3_stmt* cat = prepare(db, "INSERT INTO categories (name) VALUES (?)");
    for (int c = 2; c <= size.categories; ++c) {
        // Zero padding makes text order equal number order: "Department 00010" sorts after
        // "Department 00009".
        bind_utf8(cat, 1, "Department " + QByteArray::number(c).rightJustified(5, '0'));
        step(db, cat);
    }
    sqlite3_finalize(cat);
    sqlite3_stmt* sup = prepare(db, "INSERT INTO suppliers (name, phone, is_active) VALUES (?, ?, ?)");
    for (int s = 2; s <= size.suppliers; ++s) {
        bind_utf8(sup, 1, "Wholesaler " + QByteArray::number(s));
        bind_utf8(sup, 2, "+1 555 " + QByteArray::number(1000 + s));
        sqlite3_bind_int(sup, 3, s % 10 == 0 ? 0 : 1);
        step(db, sup);
    }
    sqlite3_finalize(sup);
    sqlite3_stmt* unit = prepare(db, "INSERT INTO units (name, code) VALUES (?, ?)");
    for (const char* name : { "Bottle", "Can", "Sack", "Tray", "Roll", "Bag", "Jar", "Tin" }) {
        bind_utf8(unit, 1, name);
        bind_utf8(unit, 2, QByteArray(name).left(2).toLower());
        step(db, unit);
    }
    sqlite3_finalize(unit);
    // The last rowid is the highest unit id, counting the first-run units too. It must be read
    // before the product inserts replace it.
    const int units = int(sqlite3_last_insert_rowid(db));

    sqlite3_stmt* product = prepare(db,
        "INSERT INTO products (sku, barcode, name, category_id, preferred_supplier_id, unit_id, cost_price, "
        "sale_price, tax_rate, discount_percent, stock_qty, reorder_level, is_active, sell_by_amount) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)");
    sqlite3_stmt* tier
        = prepare(db, "INSERT INTO volume_pricing_tiers (product_id, min_qty, unit_price) VALUES (?, ?, ?)");
    static const char* const words[] = { "Rice", "flour", "Sugar", "salt", "Tea", "coffee", "Milk", "oil",
        "Soap", "Juice", "biscuits", "Noodles", "beans", "Lentils", "Honey", "jam" };
    static const char* const sizes[]
        = { "250g", "500g", "1kg", "2kg", "5kg", "1L", "pack of 6", "family size" };
    std::mt19937 rng(11);
    for (int i = 1; i <= size.products; ++i) {
        const QByteArray name = QByteArray(words[rng() % 16]) + " " + words[rng() % 16] + " "
            + sizes[rng() % 8] + " #" + QByteArray::number(i);
        const double price = 1 + (rng() % 90000) / 100.0;
        bind_utf8(product, 1, "INV" + QByteArray::number(i).rightJustified(6, '0'));
        // Every fourth product has no barcode. The null is bound explicitly because SQLite keeps a
        // parameter's earlier value when a statement is reset. Product 5 gets 5900000000005, 13
        // digits.
        if (i % 4 == 0)
            sqlite3_bind_null(product, 2);
        else
            bind_utf8(product, 2, "590" + QByteArray::number(i).rightJustified(10, '0'));
        bind_utf8(product, 3, name);
        // The remainder keeps ids within 1 to the count: with 5000 categories, product 4999 goes
        // to category 5000 and product 5000 to category 1.
        sqlite3_bind_int(product, 4, 1 + i % size.categories);
        sqlite3_bind_int(product, 5, 1 + i % size.suppliers);
        sqlite3_bind_int(product, 6, 1 + i % units);
        sqlite3_bind_double(product, 7, price * 0.7);
        sqlite3_bind_double(product, 8, price);
        sqlite3_bind_double(product, 9, i % 3 == 0 ? 16.0 : 0.0);
        sqlite3_bind_double(product, 10, i % 11 == 0 ? 12.5 : 0.0);
        // Every seventeenth product has 2 in stock, below the reorder level of 5. The others hold
        // 20 to 519.75, in quarter steps.
        sqlite3_bind_double(product, 11, i % 17 == 0 ? 2.0 : 20.0 + rng() % 500 + (rng() % 4) / 4.0);
        sqlite3_bind_double(product, 12, 5.0);
        sqlite3_bind_int(product, 13, i % 29 == 0 ? 0 : 1);
        step(db, product);
        // Taken before the tier inserts, which change the connection's last rowid.
        const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
        if (i % 3 == 0) {
            for (int t = 1; t <= 2; ++t) {
                sqlite3_bind_int64(tier, 1, id);
                sqlite3_bind_double(tier, 2, 6.0 * t);
                // Two tiers, from 6 and from 12 units, take 4% and 8% off: a price of 100 becomes
                // 96 and 92.
                sqlite3_bind_double(tier, 3, price * (1 - 0.04 * t));
                step(db, tier);
            }
        }
    }
    sqlite3_finalize(product);
    sqlite3_finalize(tier);
    finish_generated_database(db, dir, tag);
    return path;
}

} // namespace pos::bench
