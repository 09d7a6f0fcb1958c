#pragma once

#include "core/db/records.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace pos::test {

// Builders that write rows straight into the test's pos.db, each in its own committed session.

struct ProductSpec {
    QString name = QStringLiteral("Item");
    QString sku; // generated from the name when empty
    std::optional<QString> barcode;
    double sale_price = 10.0;
    double cost_price = 0.0;
    double tax_rate = 0.0;
    double discount_percent = 0.0;
    double stock_qty = 0.0; // written with a matching "adjustment" ledger row when not zero
    double reorder_level = 0.0;
    std::optional<qint64> category_id;
    std::optional<qint64> unit_id;
    std::optional<QString> image_path;
    bool is_active = true;
    bool sell_by_amount = false;
    std::vector<std::pair<double, double>> tiers; // (min_qty, unit_price)
};

qint64 add_category(const QString& name);
qint64 add_unit(const QString& name, const std::optional<QString>& code = std::nullopt);
qint64 unit_id(const QString& name);
qint64 add_product(const ProductSpec& product);
Product get_product(qint64 id); // with tiers and unit

// A user with the PIN's hash and the role's template permissions.
User add_user(const QString& name, const QString& role, const QString& pin, bool active = true);
User get_user_by_name(const QString& name);
qint64 add_customer(const QString& name, bool active = true);
void set_store_settings(std::initializer_list<std::pair<const char*, QVariant>> values);

// A paid sale with one item per (product id, qty) at the products' base prices, plus its ledger rows and a
// cash payment of the grand total, written as checkout writes them.
qint64 add_sale(const QString& invoice_no, const std::vector<std::pair<qint64, double>>& lines,
    std::optional<qint64> cashier_id = std::nullopt);

// Counts rows of a table (test helper).
qint64 count_rows(const char* table);

} // namespace pos::test
