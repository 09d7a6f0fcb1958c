#pragma once

#include "core/db/database.h"

#include <QString>
#include <QVariant>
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
    // Products whose SKU, barcode, name or category name contains this text, letters A-Z compared without
    // case and every other character literally (the sale screen's search); empty: no text filter.
    QString text;
    // The text is looked for in the name and the SKU only (the purchasing pick lists).
    bool text_in_name_and_sku_only = false;
};

// The order of a list: by one column, texts in the database's text order (case-sensitive), numbers by
// value, absent values as empty text or zero; ties by id. Descending reverses both.
enum class ProductListSort {
    Name,
    Sku,
    Barcode,
    Category,
    CostPrice,
    SalePrice,
    DiscountPercent,
    StockQty,
    ReorderLevel,
    Active
};
struct ProductListOrder {
    ProductListSort column = ProductListSort::Name;
    bool descending = false;
    ProductListOrder(ProductListSort c = ProductListSort::Name, bool desc = false)
        : column(c)
        , descending(desc)
    {
    }
};

// Where a page starts: after the product with this sort value and id.
struct ProductListKey {
    QVariant value;
    qint64 id = 0;
};

// The sort value of a listed product, as the key of the page after it holds it.
QVariant product_list_sort_value(const ProductListRow& row, ProductListSort column);

// At most `limit` products of the filter in the sort order, starting after `after` (from the start when
// absent). A page deep in a large catalogue costs no more than the first one.
std::vector<ProductListRow> query_product_list(Session& session, const ProductListFilter& filter,
    const ProductListOrder& sort, const std::optional<ProductListKey>& after, int limit);

// The number of products the filter selects.
int count_product_list(Session& session, const ProductListFilter& filter);

// The key of the product at `index` (from 0) of the filtered, sorted list, or nothing past its end: the
// page that starts at index + 1 continues after it. Without a filter it walks the sort column's index only.
std::optional<ProductListKey> product_list_key_at(
    Session& session, const ProductListFilter& filter, const ProductListOrder& sort, int index);

// Where the product stands in the filtered, sorted list (from 0), or nothing when the filter leaves it out.
std::optional<int> product_list_index_of(
    Session& session, const ProductListFilter& filter, const ProductListOrder& sort, qint64 product_id);

} // namespace pos
