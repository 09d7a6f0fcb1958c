/*
 * Writes and reads test rows through a new session per call, so a committed row is there for the
 * next builder and for the code under test. The returned ids link the rows: categories and units
 * come before the products that name them, products before their sales. Products and sales keep
 * products.stock_qty in step with inventory_ledger: opening stock is one positive row, a sold line
 * one negative row.
 */
#include "support/seed.h"

#include "core/db/database.h"
#include "core/db/datetime.h"
#include "core/db/loaders.h"
#include "core/users/auth.h"
#include "core/users/permissions.h"

#include <QVariant>

namespace pos::test {

qint64 add_category(const QString& name)
{
    Session s = get_session();
    const qint64 id = s.insert("categories", { { "name", name } });
    s.commit();
    return id;
}

qint64 add_unit(const QString& name, const std::optional<QString>& code)
{
    Session s = get_session();
    const qint64 id = s.insert("units", { { "name", name }, { "code", opt(code) } });
    s.commit();
    return id;
}

qint64 unit_id(const QString& name)
{
    Session s = get_session();
    return s.scalar(QStringLiteral("SELECT id FROM units WHERE name = ?"), { name }).toLongLong();
}

qint64 add_product(const ProductSpec& p)
{
    Session s = get_session();
    QString sku = p.sku;
    // "Blue Soap" becomes "SKU-BLUE-SOAP". Two products with the same name get the same sku unless
    // the test sets one.
    if (sku.isEmpty())
        sku = QStringLiteral("SKU-") + p.name.toUpper().replace(QLatin1Char(' '), QLatin1Char('-'));
    const qint64 id = s.insert("products",
        { { "sku", sku }, { "barcode", opt(p.barcode) }, { "name", p.name },
            { "category_id", opt(p.category_id) }, { "unit_id", opt(p.unit_id) },
            { "cost_price", p.cost_price }, { "sale_price", p.sale_price }, { "tax_rate", p.tax_rate },
            { "discount_percent", p.discount_percent }, { "stock_qty", p.stock_qty },
            { "reorder_level", p.reorder_level }, { "image_path", opt(p.image_path) },
            { "is_active", p.is_active ? 1 : 0 }, { "sell_by_amount", p.sell_by_amount ? 1 : 0 } });
    // Makes the ledger add up to stock_qty from the start. A product without stock gets no row.
    if (p.stock_qty != 0.0)
        s.insert("inventory_ledger",
            { { "product_id", id }, { "change_qty", p.stock_qty }, { "reason", QStringLiteral("adjustment") },
                { "notes", QStringLiteral("opening stock") }, { "created_at", utc_now_db() } });
    for (const auto& [min_qty, price] : p.tiers)
        s.insert("volume_pricing_tiers",
            { { "product_id", id }, { "min_qty", min_qty }, { "unit_price", price } });
    s.commit();
    return id;
}

Product get_product(qint64 id)
{
    Session s = get_session();
    // An id without a product ends in an exception from value(), not in a blank Product.
    return load_product(s, id).value();
}

User add_user(const QString& name, const QString& role, const QString& pin, bool active)
{
    Session s = get_session();
    // The id is 0 until the insert returns the real one, which must be set before the permissions
    // are granted for this user.
    User u { 0, name, role, hash_pin(pin), active };
    u.id = s.insert("users",
        { { "name", name }, { "role", role }, { "pin_hash", u.pin_hash }, { "is_active", active ? 1 : 0 } });
    grant_role_template(s, u, role);
    return u;
}

User get_user_by_name(const QString& name)
{
    Session s = get_session();
    // Names may repeat; the row with the lowest id is taken.
    Query q = s.query(QStringLiteral("SELECT * FROM users WHERE name = ? ORDER BY id LIMIT 1"), { name });
    if (!q.next()) throw DbError("no such user");
    return user_from_row(q);
}

qint64 add_customer(const QString& name, bool active)
{
    Session s = get_session();
    const qint64 id = s.insert("customers", { { "name", name }, { "is_active", active ? 1 : 0 } });
    s.commit();
    return id;
}

void set_store_settings(std::initializer_list<std::pair<const char*, QVariant>> values)
{
    Session s = get_session();
    // An UPDATE on a missing row changes nothing and reports no error, so the row with id 1 has to
    // exist before the values are written.
    if (s.scalar(QStringLiteral("SELECT COUNT(*) FROM store_settings WHERE id = 1")).toLongLong() == 0)
        s.insert("store_settings", { { "id", 1 } });
    // A bound parameter can stand for a value but not for a column name, so the name is joined
    // into the text and must be a literal from the test.
    for (const auto& [column, value] : values)
        s.exec(QStringLiteral("UPDATE store_settings SET ") + QLatin1String(column)
                + QStringLiteral(" = ? WHERE id = 1"),
            { value });
    s.commit();
}

qint64 add_sale(const QString& invoice_no, const std::vector<std::pair<qint64, double>>& lines,
    std::optional<qint64> cashier_id)
{
    Session s = get_session();
    // Prices are read first because the sales row needs its totals, and the lines need that row's
    // id. Two at 3.00 and one at 10.00 give priced {3, 6} and {10, 10} and a total of 16. Tiers,
    // discounts and tax are not applied.
    double total = 0;
    std::vector<std::pair<double, double>> priced;
    for (const auto& [pid, qty] : lines) {
        const double price
            = s.scalar(QStringLiteral("SELECT sale_price FROM products WHERE id = ?"), { pid }).toDouble();
        priced.push_back({ price, price * qty });
        total += price * qty;
    }
    const QString now = utc_now_db();
    const qint64 sale_id = s.insert("sales",
        { { "invoice_no", invoice_no }, { "cashier_id", opt(cashier_id) }, { "subtotal", total },
            { "tax_total", 0.0 }, { "discount_total", 0.0 }, { "grand_total", total },
            { "payment_status", QStringLiteral("paid") },
            { "customer_name", QStringLiteral("Walk-in Customer") }, { "created_at", now } });
    // Runs by index because `priced` holds the price and line total at the same position as the
    // line.
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto& [pid, qty] = lines[i];
        s.insert("sale_items",
            { { "sale_id", sale_id }, { "product_id", pid }, { "qty", qty },
                { "unit_price", priced[i].first }, { "tax_amount", 0.0 },
                { "line_total", priced[i].second } });
        s.insert("inventory_ledger",
            { { "product_id", pid }, { "change_qty", -qty }, { "reason", QStringLiteral("sale") },
                { "reference_id", sale_id }, { "created_at", now } });
        // Without COALESCE a NULL stock would stay NULL after the subtraction. Nothing stops it
        // going below zero: selling 2 from an empty stock leaves -2, matching the ledger row
        // above.
        s.exec(QStringLiteral("UPDATE products SET stock_qty = COALESCE(stock_qty, 0) - ? WHERE id = ?"),
            { qty, pid });
    }
    s.insert(
        "payments", { { "sale_id", sale_id }, { "method", QStringLiteral("cash") }, { "amount", total } });
    s.commit();
    return sale_id;
}

qint64 count_rows(const char* table)
{
    Session s = get_session();
    return s.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toLongLong();
}

} // namespace pos::test
