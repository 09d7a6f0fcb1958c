/*
 * Reads the active products for the purchasing pick lists in one query. An absent cost price
 * arrives as 0.0, and products of equal name keep a fixed order through their id.
 */
#include "core/purchasing/product_choices.h"

#include "core/db/database.h"
#include "core/db/records.h"

namespace pos {

QString ProductChoice::label() const
{
    return name + QStringLiteral(" (") + sku + QLatin1Char(')');
}

std::vector<ProductChoice> list_active_product_choices()
{
    std::vector<ProductChoice> out;
    Session s = get_session();
    Query q = s.query(QStringLiteral("SELECT id, name, sku, COALESCE(cost_price, 0.0) FROM products WHERE ")
        + QLatin1String(IS_ACTIVE_CONDITION) + QStringLiteral(" ORDER BY name, id"));
    while (q.next())
        out.push_back(
            { q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toDouble() });
    return out;
}

} // namespace pos
