#pragma once

#include "core/db/database.h"
#include "core/db/records.h"

#include <optional>
#include <vector>

namespace pos {

// Common reads shared by several screens.

// The product with its volume tiers (by min_qty ascending, ties by id) and its unit.
std::optional<Product> load_product(Session& s, qint64 id);
// The first product whose barcode or SKU equals the code exactly (barcode matches win), with tiers and unit.
std::optional<Product> load_product_by_code(Session& s, const QString& code);
// Fills volume_tiers (and unit when with_units) of the given products with one query each.
void attach_tiers(Session& s, std::vector<Product>& products, bool with_units = false);

std::optional<User> load_user(Session& s, qint64 id);
// Every product category, by name (byte order), then id.
std::vector<Category> list_categories(Session& s);
// The store_settings row with id 1, when it exists.
std::optional<StoreSettings> load_store_settings(Session& s);

} // namespace pos
