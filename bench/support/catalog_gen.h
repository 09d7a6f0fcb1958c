#pragma once

#include <QString>

namespace pos::bench {

// Searched texts that match the names of about a tenth of a generated catalogue (case ignored), spread
// evenly over the name order, the first of them among its first few dozen names.
inline const char* const CATALOG_TENTH_SEARCH = "grape";
inline const char* const CATALOG_OTHER_TENTH_SEARCH = "lemon";
// A searched text matching about a twelfth of the catalogue, all of it at the end of the name order: the
// worst case for a search that stops after the first page of matches.
inline const char* const CATALOG_CLUSTERED_SEARCH = "yoghurt";
inline const char* const CATALOG_OTHER_CLUSTERED_SEARCH = "tea"; // the twelfth just before it
// Number of categories of a generated catalogue; product i belongs to category (i % CATALOG_CATEGORIES) + 1.
inline constexpr int CATALOG_CATEGORIES = 20;

// Writes a prepared pos.db with `products` active products into `dir`: names "<Kind> <number> <Fruit>"
// where each of ten fruits names a tenth of the products and each of twelve kinds a twelfth, every product in
// one of CATALOG_CATEGORIES categories, barcode "77" + 10 digits and SKU "CAT<i>", a third with two volume
// tiers, every seventh sold by amount, every fifth with one of a few small pictures (written into `dir`),
// every eleventh with a discount and every thirteenth at or below its reorder level. Reuses a file made
// earlier for the same size. Returns the database's path.
QString make_catalog_database(const QString& dir, int products);

// The barcode and the SKU of generated product number i (from 1).
QString catalog_barcode(int i);
QString catalog_sku(int i);

} // namespace pos::bench
