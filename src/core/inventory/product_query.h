#pragma once

#include "core/db/database.h"

#include <QString>
#include <optional>
#include <vector>

namespace pos {

// One product as the inventory lists show it: the columns of the lists only, the category's name joined.
struct ProductListRow {
    qint64 id = 0;
    QString sku;
    QString barcode; // empty when the product has none
    QString name;
    QString category; // empty when the product has none (or it no longer exists)
    double cost_price = 0.0;
    double sale_price = 0.0;
    double discount_percent = 0.0;
    double stock_qty = 0.0;
    double reorder_level = 0.0;
    bool is_active = true;
};

// Which products a list holds. The defaults select every product, active and inactive.
struct ProductListFilter {
    bool active_only = false;
    // Active products whose stock is at or below their reorder level (implies active_only).
    bool low_stock_only = false;
    std::optional<qint64> category_id;
};

// The order of a list: by the column in the database's text order (case-sensitive), ties by id.
enum class ProductListSort { Name, Sku };

// Where a page starts: after the product with this sort value and id.
struct ProductListKey {
    QString value;
    qint64 id = 0;
};

// At most `limit` products of the filter in the sort order, starting after `after` (from the start when
// absent). A page deep in a large catalogue costs no more than the first one.
std::vector<ProductListRow> query_product_list(Session& session, const ProductListFilter& filter,
    ProductListSort sort, const std::optional<ProductListKey>& after, int limit);

// The number of products the filter selects.
int count_product_list(Session& session, const ProductListFilter& filter);

// The keys that split the filtered, sorted list into pages of `page_size`: element k is the key of the
// last product before page k (element 0 is absent: the first page starts at the beginning). Reads the
// sort column's index only, so the whole list is never loaded.
std::vector<std::optional<ProductListKey>> product_list_page_keys(
    Session& session, const ProductListFilter& filter, ProductListSort sort, int page_size);

} // namespace pos
