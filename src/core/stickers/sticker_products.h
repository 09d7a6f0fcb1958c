#pragma once

#include <QHash>
#include <QString>
#include <vector>

namespace pos {

// What a sticker needs of a product.
struct StickerProduct {
    qint64 id = 0;
    QString sku;
    QString barcode; // empty when the product has none
    QString name;
    double sale_price = 0.0;

    // The value the barcode encodes: the barcode, or the SKU when the barcode is empty.
    const QString& code_value() const { return barcode.isEmpty() ? sku : barcode; }
};

// Every active product, ordered by name (the database's text order; ties by id), in one session.
std::vector<StickerProduct> load_sticker_products();

// The category of every product that has one (product id to category id), for the list's filter: read
// when a filter is first used, so opening the screen reads no more than it shows.
QHash<qint64, qint64> load_product_categories();

} // namespace pos
