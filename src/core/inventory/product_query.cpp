#include "core/inventory/product_query.h"

namespace pos {

namespace {

// Active as the record reader sees it: NULL counts as active, numbers by non-zero, text by "1"/"true".
constexpr const char* ACTIVE_EXPR
    = "(p.is_active IS NULL OR CASE typeof(p.is_active) WHEN 'text' THEN lower(trim(p.is_active)) IN ('1', "
      "'true') ELSE p.is_active <> 0 END)";
// A missing quantity counts as 0, so a product with neither stock nor reorder level is low (0 <=
// 0).
constexpr const char* LOW_STOCK_EXPR = "COALESCE(p.stock_qty, 0) <= COALESCE(p.reorder_level, 0)";

// The sort expressions: name and SKU as stored, so their indexes give the order; the others with absent
// values as empty text or zero, so a row value can continue after any product.
QString sort_expr(ProductListSort sort)
{
    switch (sort) {
    case ProductListSort::Name:
        return QStringLiteral("p.name");
    case ProductListSort::Sku:
        return QStringLiteral("p.sku");
    case ProductListSort::Barcode:
        return QStringLiteral("COALESCE(p.barcode, '')");
    case ProductListSort::Category:
        return QStringLiteral("COALESCE(c.name, '')");
    case ProductListSort::CostPrice:
        return QStringLiteral("COALESCE(p.cost_price, 0)");
    case ProductListSort::SalePrice:
        return QStringLiteral("COALESCE(p.sale_price, 0)");
    case ProductListSort::DiscountPercent:
        return QStringLiteral("COALESCE(p.discount_percent, 0)");
    case ProductListSort::StockQty:
        return QStringLiteral("COALESCE(p.stock_qty, 0)");
    case ProductListSort::ReorderLevel:
        return QStringLiteral("COALESCE(p.reorder_level, 0)");
    case ProductListSort::Active:
        return QStringLiteral("CASE WHEN ") + QLatin1String(ACTIVE_EXPR)
            + QStringLiteral(" THEN 1 ELSE 0 END");
    }
    return QStringLiteral("p.name");
}

// A filter that keeps few of the products: low stock, or a text. (Active products are nearly all of them,
// and a category has an index of its own.)
bool selective(const ProductListFilter& filter)
{
    return filter.low_stock_only || !filter.text.isEmpty();
}

// The category join, where the filter or the order reads the category's name.
QString from_clause(const ProductListFilter& filter, const ProductListOrder& order)
{
    const bool join = (!filter.text.isEmpty() && !filter.text_in_name_and_sku_only)
        || order.column == ProductListSort::Category;
    return join ? QStringLiteral(" FROM products p LEFT JOIN categories c ON c.id = p.category_id")
                : QStringLiteral(" FROM products p");
}

// "ORDER BY <expr> [DESC], p.id [DESC]". With a selective filter and a jump, `scan` orders by an expression
// no index holds: reading the filtered rows and sorting them is far cheaper than walking the whole index
// and looking up each product to test the filter.
QString order_clause(const ProductListOrder& order, bool scan = false)
{
    const QString dir = order.descending ? QStringLiteral(" DESC") : QString();
    QString expr = sort_expr(order.column);
    if (scan && (order.column == ProductListSort::Name || order.column == ProductListSort::Sku))
        expr += QStringLiteral(" || ''");
    return QStringLiteral(" ORDER BY ") + expr + dir + QStringLiteral(", p.id") + dir;
}

// "(<expr>, p.id) > (?, ?)", or "<" when descending (`before` turns it round).
QString key_condition(const ProductListOrder& order, bool before = false)
{
    const bool less = order.descending != before;
    return QStringLiteral("(") + sort_expr(order.column) + QStringLiteral(", p.id) ")
        + (less ? QStringLiteral("<") : QStringLiteral(">")) + QStringLiteral(" (?, ?)");
}

// Every statement below is assembled from these fixed fragments only; every value is bound.
QString where_clause(const ProductListFilter& filter, QVariantList& binds)
{
    QStringList parts;
    if (filter.active_only || filter.low_stock_only) parts << QLatin1String(ACTIVE_EXPR);
    if (filter.low_stock_only) parts << QLatin1String(LOW_STOCK_EXPR);
    if (filter.category_id) {
        parts << QStringLiteral("p.category_id = ?");
        binds << QVariant(*filter.category_id);
    }
    if (!filter.text.isEmpty() && filter.text_in_name_and_sku_only) {
        parts << QStringLiteral("(pos_contains(p.sku, ?) OR pos_contains(p.name, ?))");
        binds << filter.text << filter.text;
    } else if (!filter.text.isEmpty()) {
        parts << QStringLiteral(
            "(pos_contains(p.sku, ?) OR pos_contains(p.barcode, ?) OR pos_contains(p.name, ?) "
            "OR pos_contains(c.name, ?))");
        for (int i = 0; i < 4; ++i)
            binds << filter.text;
    }
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

QString joined(const QString& where, const QString& condition)
{
    return where + (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + condition;
}

// Reads a NULL number as 0.0.
double num(const Query& q, int column)
{
    const QVariant v = q.value(column);
    return v.isNull() ? 0.0 : v.toDouble();
}

} // namespace

QVariant product_list_sort_value(const ProductListRow& r, ProductListSort column)
{
    switch (column) {
    case ProductListSort::Name:
        return r.name;
    case ProductListSort::Sku:
        return r.sku;
    case ProductListSort::Barcode:
        return r.barcode;
    case ProductListSort::Category:
        return r.category;
    case ProductListSort::CostPrice:
        return r.cost_price;
    case ProductListSort::SalePrice:
        return r.sale_price;
    case ProductListSort::DiscountPercent:
        return r.discount_percent;
    case ProductListSort::StockQty:
        return r.stock_qty;
    case ProductListSort::ReorderLevel:
        return r.reorder_level;
    case ProductListSort::Active:
        return qint64(r.is_active ? 1 : 0);
    }
    return r.name;
}

std::vector<ProductListRow> query_product_list(Session& session, const ProductListFilter& filter,
    const ProductListOrder& sort, const std::optional<ProductListKey>& after, int limit)
{
    if (limit <= 0) return {};
    QVariantList binds;
    QString where = where_clause(filter, binds);
    if (after) {
        // A row value walks the (column, id) order from the key onwards.
        where = joined(where, key_condition(sort));
        binds << after->value << QVariant(after->id);
    }
    binds << QVariant(limit);
    const QString sql
        = QStringLiteral("SELECT p.id, p.sku, p.barcode, p.name, c.name, p.cost_price, p.sale_price, "
                         "p.discount_percent, p.stock_qty, p.reorder_level, ")
        + QLatin1String(ACTIVE_EXPR)
        + QStringLiteral(" FROM products p LEFT JOIN categories c ON c.id = p.category_id") + where
        + order_clause(sort) + QStringLiteral(" LIMIT ?");
    std::vector<ProductListRow> rows;
    rows.reserve(size_t(limit));
    Query q = session.query(sql, binds);
    while (q.next()) {
        ProductListRow r;
        r.id = q.value(0).toLongLong();
        r.sku = q.value(1).toString();
        r.barcode = q.value(2).toString();
        r.name = q.value(3).toString();
        r.category = q.value(4).toString();
        r.cost_price = num(q, 5);
        r.sale_price = num(q, 6);
        r.discount_percent = num(q, 7);
        r.stock_qty = num(q, 8);
        r.reorder_level = num(q, 9);
        r.is_active = q.value(10).toLongLong() != 0;
        rows.push_back(std::move(r));
    }
    return rows;
}

int count_product_list(Session& session, const ProductListFilter& filter)
{
    QVariantList binds;
    const QString where = where_clause(filter, binds);
    return session.scalar(QStringLiteral("SELECT COUNT(*)") + from_clause(filter, {}) + where, binds).toInt();
}

std::optional<ProductListKey> product_list_key_at(
    Session& session, const ProductListFilter& filter, const ProductListOrder& sort, int index)
{
    if (index < 0) return std::nullopt;
    QVariantList binds;
    const QString where = where_clause(filter, binds);
    binds << QVariant(index);
    const QString sql = QStringLiteral("SELECT ") + sort_expr(sort.column) + QStringLiteral(", p.id")
        + from_clause(filter, sort) + where + order_clause(sort, selective(filter))
        + QStringLiteral(" LIMIT 1 OFFSET ?");
    Query q = session.query(sql, binds);
    if (!q.next()) return std::nullopt;
    return ProductListKey { q.value(0), q.value(1).toLongLong() };
}

std::optional<int> product_list_index_of(
    Session& session, const ProductListFilter& filter, const ProductListOrder& sort, qint64 product_id)
{
    QVariantList binds;
    const QString where = where_clause(filter, binds);
    const QString from = from_clause(filter, sort);
    QVariantList own = binds;
    own << QVariant(product_id);
    QVariant value;
    {
        Query q = session.query(QStringLiteral("SELECT ") + sort_expr(sort.column) + from
                + joined(where, QStringLiteral("p.id = ?")),
            own);
        if (!q.next()) return std::nullopt;
        value = q.value(0);
    }
    if (value.isNull()) return std::nullopt;
    binds << value << QVariant(product_id);
    return session
        .scalar(QStringLiteral("SELECT COUNT(*)") + from + joined(where, key_condition(sort, true)), binds)
        .toInt();
}

} // namespace pos
