/*
 * Fills a fresh pos.db with categories, products, volume tiers and a few pictures for benchmarks
 * that need a large catalogue. make_catalog_database asks begin_generated_database for a
 * connection and returns at once if the file is already there. Otherwise it writes the pictures,
 * then the categories, then each product followed by its tiers, and finishes by committing and
 * marking the file. Variety comes from a fixed random seed and from remainders of the product
 * number, so the same count gives the same data.
 */
#include "support/catalog_gen.h"

#include "support/bench_util.h"

#include "core/app/app_paths.h"
#include "core/app/startup.h"
#include "core/db/database.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sqlite3.h>
#include <unistd.h>

namespace pos::bench {

namespace {

constexpr const char* WHO = "catalog generator";

constexpr int PICTURES = 6;

QStringList write_pictures(const QString& dir)
{
    QStringList paths;
    QDir().mkpath(QDir(dir).filePath(QStringLiteral("product_images")));
    for (int i = 0; i < PICTURES; ++i) {
        const QString path = QDir(dir).filePath(QStringLiteral("product_images/pic%1.png").arg(i));
        QImage img(160, 120, QImage::Format_RGB32);
        // The hues are spread evenly round the colour circle, at 0, 60, 120, 180, 240 and 300
        // degrees, so the pictures can be told apart.
        img.fill(QColor::fromHsv(i * 360 / PICTURES, 160, 220));
        img.save(path);
        paths << path;
    }
    return paths;
}

} // namespace

// The number is padded to ten digits after "77", so 42 becomes "770000000042" and barcodes up to
// that width all have 12 characters.
QString catalog_barcode(int i)
{
    return QStringLiteral("77%1").arg(i, 10, 10, QLatin1Char('0'));
}
QString catalog_sku(int i)
{
    return QStringLiteral("CAT%1").arg(i);
}

QString make_catalog_database(const QString& dir, int products)
{
    const QString path = generated_database_path(dir);
    // The tag decides whether an existing file is reused. A change to the generated data needs a
    // new version in it, or databases from earlier runs stay in use.
    const QString tag = QStringLiteral("catalog-v3-%1").arg(products);
    sqlite3* db = begin_generated_database(dir, tag);
    if (!db) return path;
    const QStringList pictures = write_pictures(dir);

    // The first-run data already holds "General" as category 1.
    sqlite3_stmt* ins_category
        = prepare_checked(db, "INSERT OR IGNORE INTO categories (id, name) VALUES (?, ?)", WHO);
    for (int c = 1; c <= CATALOG_CATEGORIES; ++c) {
        const QByteArray name = "Aisle " + QByteArray::number(c);
        // Ids are shifted by one to leave category 1 alone, so "Aisle 1" has id 2.
        sqlite3_bind_int(ins_category, 1, c + 1);
        sqlite3_bind_text(ins_category, 2, name.constData(), -1, SQLITE_TRANSIENT);
        step_checked(db, ins_category, WHO);
    }
    sqlite3_finalize(ins_category);

    sqlite3_stmt* ins_product = prepare_checked(db,
        "INSERT INTO products (sku, barcode, name, category_id, cost_price, sale_price, tax_rate, "
        "discount_percent, "
        "stock_qty, reorder_level, image_path, is_active, sell_by_amount) "
        "VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, 5, ?, 1, ?)",
        WHO);
    sqlite3_stmt* ins_tier = prepare_checked(
        db, "INSERT INTO volume_pricing_tiers (product_id, min_qty, unit_price) VALUES (?, ?, ?)", WHO);
    // No fruit's name is part of another word of the lists, so a fruit's name matches its tenth only.
    static const char* const fruits[]
        = { "Apple", "Banana", "Cherry", "Date", "Elderberry", "Fig", "Grape", "Kiwi", "Lemon", "Mango" };
    static const char* const kinds[] = { "Juice", "Jam", "Syrup", "Tart", "Yoghurt", "Soda", "Chips", "Tea",
        "Sorbet", "Pie", "Cordial", "Bar" };
    // The numbers are drawn in a fixed order for each product, so an added or removed draw changes
    // all the products after it.
    std::mt19937 rng(7);
    for (int i = 1; i <= products; ++i) {
        const QByteArray sku = catalog_sku(i).toUtf8();
        const QByteArray barcode = catalog_barcode(i).toUtf8();
        // The kind leads and the number follows it, so a fruit's tenth is spread evenly over the name
        // order from its first names on, as the products of one word usually are; a kind's twelfth
        // stands together.
        const QByteArray kind = kinds[rng() % 12];
        const QByteArray fruit = fruits[rng() % 10];
        // Six padded digits make text order equal number order within a kind, as in "Jam 000042
        // Fig".
        const QByteArray name = kind + " " + QByteArray::number(i).rightJustified(6, '0') + " " + fruit;
        // Prices run from 1.00 to 500.99 in whole cents: a draw of 12345 gives 124.45.
        const double price = 1 + (rng() % 50000) / 100.0;
        sqlite3_bind_text(ins_product, 1, sku.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins_product, 2, barcode.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins_product, 3, name.constData(), -1, SQLITE_TRANSIENT);
        // The remainder plus 2 gives ids from 2 to CATALOG_CATEGORIES + 1, exactly the aisles
        // inserted above.
        sqlite3_bind_int(ins_product, 4, i % CATALOG_CATEGORIES + 2);
        sqlite3_bind_double(ins_product, 5, price * 0.7);
        sqlite3_bind_double(ins_product, 6, price);
        sqlite3_bind_double(ins_product, 7, i % 11 == 0 ? 10.0 : 0.0);
        // Each eleventh product has a 10 percent discount. In the next line each thirteenth has a
        // stock of 3, below the reorder level of 5, and the others hold 100 to 499.
        sqlite3_bind_double(ins_product, 8, i % 13 == 0 ? 3.0 : 100.0 + rng() % 400);
        if (i % 5 == 0) {
            // Only multiples of 5 get here, and they still reach all six pictures: 5, 10, 15, 20,
            // 25 and 30 give 5, 4, 3, 2, 1 and 0.
            const QByteArray pic = pictures.at(i % PICTURES).toUtf8();
            sqlite3_bind_text(ins_product, 9, pic.constData(), -1, SQLITE_TRANSIENT);
        } else {
            // Resetting a statement keeps its bindings, so without this the product would take
            // over the picture of an earlier one.
            sqlite3_bind_null(ins_product, 9);
        }
        sqlite3_bind_int(ins_product, 10, i % 7 == 0 ? 1 : 0);
        step_checked(db, ins_product, WHO);
        // Read before the tiers are inserted, because those inserts replace the last row id.
        const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
        if (i % 3 == 0) {
            // Each third product gets 5 percent off from 5 units and 10 percent off from 10, so a
            // price of 100 drops to 95 and then 90.
            for (int t = 1; t <= 2; ++t) {
                sqlite3_bind_int64(ins_tier, 1, id);
                sqlite3_bind_double(ins_tier, 2, 5.0 * t);
                sqlite3_bind_double(ins_tier, 3, price * (1 - 0.05 * t));
                step_checked(db, ins_tier, WHO);
            }
        }
    }
    sqlite3_finalize(ins_product);
    sqlite3_finalize(ins_tier);
    finish_generated_database(db, dir, tag);
    return path;
}

} // namespace pos::bench
