/*
 * Reads active products page by page for a grid and refreshes the stock of products already shown.
 * Both page queries assemble their statement with grid_sql and their values with filter_binds,
 * then share read_page, which loads the rows and attaches the volume tiers; they differ in
 * skipping by offset or continuing after a given name and id. The placeholders are positional, so
 * values must be bound in the order grid_sql writes its clauses.
 */
#include "core/sales/catalog_query.h"

#include "core/db/loaders.h"

#include <algorithm>

namespace pos {

namespace {

// The statement is assembled only from the fixed fragments below; every value is bound.
QString grid_sql(bool with_category, bool with_search, bool after, bool with_offset)
{
    QString sql = QStringLiteral("SELECT * FROM products WHERE ") + QLatin1String(IS_ACTIVE_CONDITION);
    if (with_category) sql += QStringLiteral(" AND category_id = ?");
    if (with_search) sql += QStringLiteral(" AND pos_contains(name, ?)");
    // A row value walks the (name, id) order of the name indexes from the last shown product onwards.
    if (after) sql += QStringLiteral(" AND (name, id) > (?, ?)");
    // Names may repeat, so id settles the order; without it a product could show up on two pages
    // or on none.
    sql += QStringLiteral(" ORDER BY name, id LIMIT ?");
    if (with_offset) sql += QStringLiteral(" OFFSET ?");
    return sql;
}

QVariantList filter_binds(std::optional<qint64> category_id, const QString& search)
{
    QVariantList binds;
    if (category_id) binds << QVariant(*category_id);
    if (!search.isEmpty()) binds << search;
    return binds;
}

std::vector<Product> read_page(Session& session, const QString& sql, const QVariantList& binds)
{
    std::vector<Product> products;
    {
        // The inner scope ends this query before attach_tiers uses the same session.
        Query q = session.query(sql, binds);
        while (q.next())
            products.push_back(product_from_row(q));
    }
    attach_tiers(session, products);
    return products;
}

} // namespace

std::vector<TileStock> query_tile_stock(Session& session, const std::vector<qint64>& ids)
{
    // A few hundred placeholders per statement stay far below SQLite's limit of bound values.
    constexpr size_t CHUNK = 500;
    std::vector<TileStock> stock;
    stock.reserve(ids.size());
    for (size_t start = 0; start < ids.size(); start += CHUNK) {
        // The last chunk takes the rest: 1200 ids are read as 500, 500 and 200. The loop condition
        // leaves at least one id per chunk, so the IN list is never empty. An id repeated within a
        // chunk yields one row, but repeated across chunks it yields one row in each.
        const size_t n = std::min(CHUNK, ids.size() - start);
        QString sql
            = QStringLiteral("SELECT id, stock_qty, reorder_level, image_path FROM products WHERE id IN (?");
        QVariantList binds { QVariant(ids[start]) };
        for (size_t i = 1; i < n; ++i) {
            sql += QStringLiteral(", ?");
            binds << QVariant(ids[start + i]);
        }
        sql += QLatin1Char(')');
        Query q = session.query(sql, binds);
        while (q.next())
            stock.push_back({ q.value(0).toLongLong(), q.value(1).toDouble(), q.value(2).toDouble(),
                q.is_null(3) ? std::nullopt : std::optional<QString>(q.text(3)) });
    }
    return stock;
}

std::vector<Product> query_grid_products(
    Session& session, std::optional<qint64> category_id, const QString& search, int offset, int limit)
{
    if (limit <= 0) return {};
    QVariantList binds = filter_binds(category_id, search);
    binds << QVariant(limit);
    if (offset > 0) binds << QVariant(offset);
    return read_page(session, grid_sql(bool(category_id), !search.isEmpty(), false, offset > 0), binds);
}

std::vector<Product> query_grid_products_after(Session& session, std::optional<qint64> category_id,
    const QString& search, const QString& after_name, qint64 after_id, int limit)
{
    if (limit <= 0) return {};
    QVariantList binds = filter_binds(category_id, search);
    // The row value takes name before id, and the limit comes last.
    binds << QVariant(after_name) << QVariant(after_id) << QVariant(limit);
    return read_page(session, grid_sql(bool(category_id), !search.isEmpty(), true, false), binds);
}

} // namespace pos
