/*
 * Stores sales, returns, purchases and expenses just as the caller gives them: no total is
 * calculated, no stock moved and no ledger row written. A report test can therefore choose figures
 * and dates freely, even ones that do not add up. A parent row comes first, and its returned id
 * goes into the rows that belong to it.
 */
#include "support/seed_reports.h"

#include "core/db/database.h"

namespace pos::test {

qint64 add_sale_row(const SaleRow& sale)
{
    Session s = get_session();
    const qint64 id = s.insert("sales",
        { { "invoice_no", sale.invoice_no }, { "cashier_id", sale.cashier_id }, { "subtotal", sale.subtotal },
            { "tax_total", sale.tax_total }, { "discount_total", sale.discount_total },
            { "grand_total", sale.grand_total }, { "payment_status", sale.payment_status },
            { "customer_name", sale.customer_name }, { "notes", sale.notes },
            { "created_at", sale.created_at } });
    s.commit();
    return id;
}

qint64 add_sale_item(
    qint64 sale_id, QVariant product_id, double qty, double unit_price, double line_total, double tax_amount)
{
    Session s = get_session();
    // line_total is not checked against qty and unit_price, so 2 at 5.00 can be stored with 9.00
    // to stand for a reduced line.
    const qint64 id = s.insert("sale_items",
        { { "sale_id", sale_id }, { "product_id", product_id }, { "qty", qty }, { "unit_price", unit_price },
            { "tax_amount", tax_amount }, { "line_total", line_total } });
    s.commit();
    return id;
}

qint64 add_payment(qint64 sale_id, const QString& method, double amount)
{
    Session s = get_session();
    // The sale's payment_status and grand_total stay as they are, so a sale can be given several
    // payments or one that does not cover it.
    const qint64 id
        = s.insert("payments", { { "sale_id", sale_id }, { "method", method }, { "amount", amount } });
    s.commit();
    return id;
}

qint64 add_return_row(QVariant sale_id, QVariant sale_item_id, QVariant product_id, double qty,
    bool restocked, QVariant created_by_id, const QString& created_at)
{
    Session s = get_session();
    // The restocked flag is only stored; the product's stock does not change. The reason is fixed,
    // so tests cannot tell returns apart by it.
    const qint64 id = s.insert("returns",
        { { "sale_id", sale_id }, { "sale_item_id", sale_item_id }, { "product_id", product_id },
            { "qty", qty }, { "reason", QStringLiteral("damaged") }, { "restocked", restocked ? 1 : 0 },
            { "created_by_id", created_by_id }, { "created_at", created_at } });
    s.commit();
    return id;
}

qint64 add_supplier(const QString& name)
{
    Session s = get_session();
    // Suppliers from this builder are active; there is no parameter for an inactive one.
    const qint64 id = s.insert("suppliers", { { "name", name }, { "is_active", 1 } });
    s.commit();
    return id;
}

qint64 add_purchase_order(const QString& po_number, QVariant supplier_id, const QString& status,
    const QString& order_date, const std::vector<PoLine>& lines, QVariant notes, QVariant created_by_id)
{
    Session s = get_session();
    const qint64 id = s.insert("purchase_orders",
        { { "po_number", po_number }, { "supplier_id", supplier_id }, { "status", status },
            { "order_date", order_date }, { "notes", notes }, { "created_by_id", created_by_id } });
    // The lines share the order's session and its single commit, so an order is not visible
    // without them. qty_received is independent of the status: 4 of 10 received can be stored
    // under whatever status the test needs.
    for (const PoLine& l : lines)
        s.insert("purchase_order_items",
            { { "po_id", id }, { "product_id", l.product_id }, { "qty_ordered", l.qty_ordered },
                { "unit_cost", l.unit_cost }, { "qty_received", l.qty_received } });
    s.commit();
    return id;
}

qint64 add_purchase_return(
    qint64 supplier_id, qint64 product_id, double qty, double unit_cost, const QString& created_at)
{
    Session s = get_session();
    // Stands alone: it names a supplier and a product but no purchase order.
    const qint64 id = s.insert("purchase_returns",
        { { "supplier_id", supplier_id }, { "product_id", product_id }, { "qty", qty },
            { "unit_cost", unit_cost }, { "created_at", created_at } });
    s.commit();
    return id;
}

qint64 add_expense_category(const QString& name)
{
    Session s = get_session();
    const qint64 id = s.insert("expense_categories", { { "name", name } });
    s.commit();
    return id;
}

qint64 add_expense(QVariant category_id, QVariant description, double amount, const QString& method,
    const QString& expense_date, QVariant notes)
{
    Session s = get_session();
    // The date is stored as the text given, without conversion, so the test must pass it in the
    // form the reports compare with.
    const qint64 id = s.insert("expenses",
        { { "category_id", category_id }, { "description", description }, { "amount", amount },
            { "payment_method", method }, { "expense_date", expense_date }, { "notes", notes } });
    s.commit();
    return id;
}

} // namespace pos::test
