#include "core/stickers/sticker_products.h"

#include "core/db/database.h"
#include "core/db/records.h"

namespace pos {

std::vector<StickerProduct> load_sticker_products()
{
    Session s = get_session();
    std::vector<StickerProduct> out;
    // Active as the record reader sees it. "+name" keeps SQLite from walking the name index: on a large
    // catalogue that visits the table's pages in random order and costs more than sorting the rows it has
    // read in table order.
    Query q = s.query(QStringLiteral("SELECT id, sku, barcode, name, sale_price FROM products WHERE ")
        + QLatin1String(IS_ACTIVE_CONDITION) + QStringLiteral(" ORDER BY +name, id"));
    while (q.next()) {
        StickerProduct p;
        p.id = q.value(0).toLongLong();
        p.sku = q.value(1).toString();
        p.barcode = q.value(2).toString();
        p.name = q.value(3).toString();
        p.sale_price = q.value(4).toDouble();
        out.push_back(std::move(p));
    }
    return out;
}

QHash<qint64, qint64> load_product_categories()
{
    Session s = get_session();
    QHash<qint64, qint64> out;
    Query q = s.query(QStringLiteral("SELECT id, category_id FROM products WHERE category_id IS NOT NULL"));
    while (q.next())
        out.insert(q.value(0).toLongLong(), q.value(1).toLongLong());
    return out;
}

} // namespace pos
