/*
 * Reads records through the caller's session, leaving commit and rollback to the caller. The
 * loaders pass each fetched row to the matching *_from_row reader. Products are put together in
 * steps: the product row first, then its tiers and unit, either for one product at a time or,
 * through attach_tiers, for a whole list with a fixed number of queries. A single-record loader
 * returns nullopt when its row is missing.
 */
#include "core/db/loaders.h"

#include <QHash>

namespace pos {

namespace {

void load_tiers_and_unit(Session& s, Product& p)
{
    Query t = s.query(
        QStringLiteral("SELECT * FROM volume_pricing_tiers WHERE product_id = ? ORDER BY min_qty, id"),
        { p.id });
    while (t.next())
        p.volume_tiers.push_back(tier_from_row(t));
    if (p.unit_id) {
        Query u = s.query(QStringLiteral("SELECT * FROM units WHERE id = ?"), { *p.unit_id });
        // A unit_id with no matching row is not an error; p.unit just stays as it was.
        if (u.next()) p.unit = unit_from_row(u);
    }
}

} // namespace

std::optional<Product> load_product(Session& s, qint64 id)
{
    std::optional<Product> p;
    {
        // The inner block destroys this query before the tier and unit queries start; it is
        // stepped only once, and an unfinished query can hold a lock.
        Query q = s.query(QStringLiteral("SELECT * FROM products WHERE id = ?"), { id });
        if (!q.next()) return std::nullopt;
        p = product_from_row(q);
    }
    load_tiers_and_unit(s, *p);
    return p;
}

std::optional<Product> load_product_by_code(Session& s, const QString& code)
{
    std::optional<Product> p;
    {
        Query q = s.query(
            QStringLiteral("SELECT * FROM products WHERE barcode = ? ORDER BY id LIMIT 1"), { code });
        if (q.next()) p = product_from_row(q);
    }
    // The SKU is tried only when no barcode matched, so a code that is one product's barcode and
    // another's SKU finds the former. Within either column the lowest id wins.
    if (!p) {
        Query q
            = s.query(QStringLiteral("SELECT * FROM products WHERE sku = ? ORDER BY id LIMIT 1"), { code });
        if (q.next()) p = product_from_row(q);
    }
    if (p) load_tiers_and_unit(s, *p);
    return p;
}

void attach_tiers(Session& s, std::vector<Product>& products, bool with_units)
{
    if (products.empty()) return;
    QHash<qint64, size_t> index;
    QString ids = QStringLiteral("[");
    for (size_t i = 0; i < products.size(); ++i) {
        products[i].volume_tiers.clear();
        // Maps each id to its position in the vector, so the ids are expected to be distinct: one
        // position is kept per id.
        index.insert(products[i].id, i);
        if (i) ids += QLatin1Char(',');
        ids += QString::number(products[i].id);
    }
    ids += QLatin1Char(']');
    // The ids travel as one bound JSON array, so every page runs the same cached statement.
    Query t = s.query(QStringLiteral("SELECT * FROM volume_pricing_tiers WHERE product_id IN "
                                     "(SELECT value FROM json_each(?)) ORDER BY product_id, min_qty, id"),
        { ids });
    while (t.next()) {
        VolumePricingTier tier = tier_from_row(t);
        auto it = index.constFind(tier.product_id);
        if (it != index.cend()) products[*it].volume_tiers.push_back(tier);
    }
    if (!with_units) return;
    QHash<qint64, Unit> units;
    Query u = s.query(QStringLiteral("SELECT * FROM units"));
    while (u.next()) {
        Unit unit = unit_from_row(u);
        units.insert(unit.id, unit);
    }
    // A product whose unit is not found keeps the unit it came with.
    for (Product& p : products)
        if (p.unit_id && units.contains(*p.unit_id)) p.unit = units.value(*p.unit_id);
}

std::optional<User> load_user(Session& s, qint64 id)
{
    Query q = s.query(QStringLiteral("SELECT * FROM users WHERE id = ?"), { id });
    if (!q.next()) return std::nullopt;
    return user_from_row(q);
}

std::vector<Category> list_categories(Session& s)
{
    std::vector<Category> out;
    Query q = s.query(QStringLiteral("SELECT * FROM categories ORDER BY name, id"));
    while (q.next())
        out.push_back(category_from_row(q));
    return out;
}

std::optional<StoreSettings> load_store_settings(Session& s)
{
    Query q = s.query(QStringLiteral("SELECT * FROM store_settings WHERE id = 1"));
    if (!q.next()) return std::nullopt;
    return store_settings_from_row(q);
}

} // namespace pos
