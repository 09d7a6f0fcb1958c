#pragma once

#include "core/db/database.h"
#include "core/db/records.h"

#include <QString>
#include <optional>
#include <vector>

namespace pos {

// One page of the sale screen's product grid: active products, only those of `category_id` when given,
// only those whose name contains `search` (letters A-Z compared without case) when it is not empty;
// ordered by name in byte order, then id. Skips `offset` matches and returns at most `limit`, each with
// its volume tiers (read for the returned page only). `search` is used as given (the caller trims it).
std::vector<Product> query_grid_products(
    Session& session, std::optional<qint64> category_id, const QString& search, int offset, int limit);

// The same filter and order, continuing after the product (`after_name`, `after_id`) instead of skipping
// an offset, so that a page deep in a large catalogue costs no more than the first page.
std::vector<Product> query_grid_products_after(Session& session, std::optional<qint64> category_id,
    const QString& search, const QString& after_name, qint64 after_id, int limit);

// A product's stock as its grid tile shows it.
struct TileStock {
    qint64 id = 0;
    double stock_qty = 0.0;
    double reorder_level = 0.0;
    std::optional<QString> image_path;
};

// The stock, reorder level and picture of the products with these ids (any order; ids without a product
// are left out), so that tiles already shown can follow a sale, or another till's new picture, without the
// grid being read again.
std::vector<TileStock> query_tile_stock(Session& session, const std::vector<qint64>& ids);

} // namespace pos
