#pragma once

#include <QString>

namespace pos::bench {

// A searched text that matches the names of exactly a tenth of a generated catalogue (case ignored).
inline const char* const CATALOG_TENTH_SEARCH = "grape";
// Number of categories of a generated catalogue; product i belongs to category (i % CATALOG_CATEGORIES) + 1.
inline constexpr int CATALOG_CATEGORIES = 20;

// Writes a prepared pos.db with `products` active products into `dir`: names "<Fruit> <Kind> <number>"
// where each of ten fruits names a tenth of the products, every product in one of CATALOG_CATEGORIES
// categories, barcode "77" + 10 digits and SKU "CAT<i>", a third with two volume tiers, every seventh sold
// by amount, every fifth with one of a few small pictures (written into `dir`), every eleventh with a
// discount and every thirteenth at or below its reorder level. Reuses a file made earlier for the same
// size. Returns the database's path.
QString make_catalog_database(const QString& dir, int products);

// The barcode and the SKU of generated product number i (from 1).
QString catalog_barcode(int i);
QString catalog_sku(int i);

} // namespace pos::bench
