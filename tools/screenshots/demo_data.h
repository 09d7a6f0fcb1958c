#pragma once

#include "core/db/records.h"

#include <QString>
#include <vector>

namespace pos::shots {

// What seed_demo_data wrote, so shots can open screens for a given user or product.
struct DemoData {
    User admin; // the first-run "Admin"
    User manager; // role "manager"
    User cashier; // the first-run "Cashier"
    std::vector<qint64> category_ids; // the demo categories, in button order
    std::vector<qint64> product_ids; // every demo product, in insertion order
    qint64 loose_product_id = 0; // sold by amount, unit kg
    qint64 discounted_product_id = 0; // carries a product discount
    qint64 tiered_product_id = 0; // carries volume tiers
    std::vector<qint64> low_stock_ids; // stock at or below the reorder level
};

// Writes the store name into installation.ini of the current application folder. Call before anything
// reads the installation settings.
void write_demo_installation(const QString& store_name = QStringLiteral("Corner Market"));

// Fills the prepared database of the current application folder (start-up steps done) with a demo shop:
// categories, a few dozen products with generated pictures in product_images, volume tiers, a loose item
// sold by amount in kg, a discounted item, low stock, a supplier and customers, and users of the three
// roles. Needs a QGuiApplication (the pictures are painted with text).
DemoData seed_demo_data();

} // namespace pos::shots
