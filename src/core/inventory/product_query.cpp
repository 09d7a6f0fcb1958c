/*
 * Builds and runs the SQL behind the product lists: a page of rows, a count, the key at an index
 * and the index of a product. The statements share one filter clause, and those that depend on
 * order share one sort column with the id as tie-breaker. That shared order is what lets a key or
 * index from one function be used with another, provided the filter and sort are the same.
 */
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

const char* sort_column(ProductListSort sort)
{
    return sort == ProductListSort::Sku ? "p.sku" : "p.name";
}

// Every statement below is assembled from these fixed fragments only; every value is bound.
QString where_clause(const ProductListFilter& filter, QVariantList& binds)
{
    // Values are appended in the order of their question marks. Callers must add their own binds
    // after this call, since their conditions follow the clause in the SQL.
    QStringList parts;
    if (filter.active_only || filter.low_stock_only) parts << QLatin1String(ACTIVE_EXPR);
    if (filter.low_stock_only) parts << QLatin1String(LOW_STOCK_EXPR);
    if (filter.category_id) {
        parts << QStringLiteral("p.category_id = ?");
        binds << QVariant(*filter.category_id);
    }
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

// Reads a NULL number as 0.0.
double num(const Query& q, int column)
{
    const QVariant v = q.value(column);
    return v.isNull() ? 0.0 : v.toDouble();
}

} // namespace

std::vector<ProductListRow> query_product_list(Session& session, const ProductListFilter& filter,
    ProductListSort sort, const std::optional<ProductListKey>& after, int limit)
{
    // SQLite takes a negative LIMIT as no limit, and reserve would get a huge size from it.
    if (limit <= 0) return {};
    const QString column = QLatin1String(sort_column(sort));
    QVariantList binds;
    QString where = where_clause(filter, binds);
    if (after) {
        // A row value walks the (column, id) order of the column's index from the key onwards.
        where += (where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + QStringLiteral("(")
            + column + QStringLiteral(", p.id) > (?, ?)");
        // The key's two values come after the filter's and before the limit, as their marks do in
        // the statement.
        binds << after->value << QVariant(after->id);
    }
    binds << QVariant(limit);
    // Column 10 is the same expression the filter uses, so the active flag of a row cannot
    // disagree with the filter that selected it. The category is a left join, which keeps products
    // without one.
    const QString sql
        = QStringLiteral("SELECT p.id, p.sku, p.barcode, p.name, c.name, p.cost_price, p.sale_price, "
                         "p.discount_percent, p.stock_qty, p.reorder_level, ")
        + QLatin1String(ACTIVE_EXPR)
        + QStringLiteral(" FROM products p LEFT JOIN categories c ON c.id = p.category_id") + where
        + QStringLiteral(" ORDER BY ") + column + QStringLiteral(", p.id LIMIT ?");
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
    return session.scalar(QStringLiteral("SELECT COUNT(*) FROM products p") + where, binds).toInt();
}

std::optional<ProductListKey> product_list_key_at(
    Session& session, const ProductListFilter& filter, ProductListSort sort, int index)
{
    // Index -1 is what lies before the first product, so there is no key and a page starts from
    // the beginning.
    if (index < 0) return std::nullopt;
    const QString column = QLatin1String(sort_column(sort));
    QVariantList binds;
    const QString where = where_clause(filter, binds);
    // OFFSET skips that many rows: index 255 skips 255 and returns the 256th, after which the
    // second page of 256 begins.
    binds << QVariant(index);
    const QString sql = QStringLiteral("SELECT ") + column + QStringLiteral(", p.id FROM products p") + where
        + QStringLiteral(" ORDER BY ") + column + QStringLiteral(", p.id LIMIT 1 OFFSET ?");
    Query q = session.query(sql, binds);
    if (!q.next()) return std::nullopt;
    return ProductListKey { q.value(0).toString(), q.value(1).toLongLong() };
}

std::optional<int> product_list_index_of(
    Session& session, const ProductListFilter& filter, ProductListSort sort, qint64 product_id)
{
    const QString column = QLatin1String(sort_column(sort));
    QVariantList binds;
    QString where = where_clause(filter, binds);
    const QString joiner = where.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ");
    // The lookup needs the product id right after the filter's values, while the count below needs
    // the sort value there, so the lookup gets its own copy of the list.
    QVariantList own = binds;
    own << QVariant(product_id);
    const QVariant value = session.scalar(QStringLiteral("SELECT ") + column
            + QStringLiteral(" FROM products p") + where + joiner + QStringLiteral("p.id = ?"),
        own);
    // A product outside the filter gives no row. A NULL sort value also ends here, as it cannot be
    // compared with the other rows.
    if (!value.isValid() || value.isNull()) return std::nullopt;
    // The number of rows sorting before the product is its index from 0. With (A, 1), (B, 2), (B,
    // 5), product 5 has two rows before it and gets index 2.
    binds << value << QVariant(product_id);
    return session
        .scalar(QStringLiteral("SELECT COUNT(*) FROM products p") + where + joiner + QStringLiteral("(")
                + column + QStringLiteral(", p.id) < (?, ?)"),
            binds)
        .toInt();
}

} // namespace pos
