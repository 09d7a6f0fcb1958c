/*
 * Declares builders that leave figures, statuses and dates to the caller, so a report's sums can
 * be checked against known rows. A sale's id links its items, payments and returns, a category's
 * id its expenses.
 */
#pragma once

#include <QString>
#include <QVariant>
#include <optional>
#include <tuple>
#include <vector>

namespace pos::test {

// Rows of the tables the reports read, written directly (each builder commits its own session). Time
// stamps are given in the stored form (UTC); a null QVariant stores NULL.

struct SaleRow {
    QString invoice_no;
    // Left null, the sale has no cashier.
    QVariant cashier_id;
    double subtotal = 0;
    double tax_total = 0;
    double discount_total = 0;
    // Not derived from the amounts above: setting subtotal to 50 leaves this at 0.
    double grand_total = 0;
    QString payment_status = QStringLiteral("paid");
    QVariant customer_name = QStringLiteral("Walk-in Customer");
    QVariant notes;
    // Has no default of "now"; a test that filters by date must set it.
    QString created_at;
};
qint64 add_sale_row(const SaleRow& sale);
qint64 add_sale_item(qint64 sale_id, QVariant product_id, double qty, double unit_price, double line_total,
    double tax_amount = 0);
qint64 add_payment(qint64 sale_id, const QString& method, double amount);

qint64 add_return_row(QVariant sale_id, QVariant sale_item_id, QVariant product_id, double qty,
    bool restocked, QVariant created_by_id, const QString& created_at);

// A file that also includes seed_purchasing.h must pass the active flag, as a call with the name
// alone would be ambiguous.
qint64 add_supplier(const QString& name);
struct PoLine {
    QVariant product_id;
    double qty_ordered = 0;
    double unit_cost = 0;
    // May be less than qty_ordered, for a partly received line.
    double qty_received = 0;
};
qint64 add_purchase_order(const QString& po_number, QVariant supplier_id, const QString& status,
    const QString& order_date, const std::vector<PoLine>& lines, QVariant notes = {},
    QVariant created_by_id = {});
qint64 add_purchase_return(
    qint64 supplier_id, qint64 product_id, double qty, double unit_cost, const QString& created_at);

qint64 add_expense_category(const QString& name);
qint64 add_expense(QVariant category_id, QVariant description, double amount, const QString& method,
    const QString& expense_date, QVariant notes = {});

} // namespace pos::test
