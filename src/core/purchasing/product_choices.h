#pragma once

#include <QString>
#include <vector>

namespace pos {

// A product as the purchasing pick lists offer it.
struct ProductChoice {
    qint64 id = 0;
    QString name;
    QString sku;
    double cost_price = 0.0;
    QString label() const; // "{name} ({sku})"
};

// The active products by name (ties by id).
std::vector<ProductChoice> list_active_product_choices();

} // namespace pos
