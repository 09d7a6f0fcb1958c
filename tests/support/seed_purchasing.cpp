/*
 * Inserts suppliers directly but creates orders through the program's own create_purchase_order,
 * so tests work on orders as that code stores them; the readers fetch the stored rows for
 * comparison.
 */
#include "support/seed_purchasing.h"

#include "core/db/database.h"
#include "core/purchasing/purchase_orders.h"

namespace pos::test {

void remove_all_suppliers()
{
    Session s = get_session();
    s.exec(QStringLiteral("DELETE FROM suppliers"));
    s.commit();
}

qint64 add_supplier(const QString& name, bool active)
{
    Session s = get_session();
    const qint64 id = s.insert("suppliers", { { "name", name }, { "is_active", active ? 1 : 0 } });
    s.commit();
    return id;
}

qint64 add_po(qint64 supplier_id, const std::vector<PoLineSpec>& lines, const QString& notes)
{
    NewPurchaseOrder order;
    order.supplier_id = supplier_id;
    order.notes = notes;
    for (const PoLineSpec& l : lines)
        order.lines.push_back({ l.product_id, QString(), l.qty_ordered, l.unit_cost });
    return create_purchase_order(order).id;
}

std::vector<PurchaseOrderItem> po_items(qint64 po_id)
{
    // Lines come back in the order of their ids, so a test can compare them by index. An order
    // without lines gives an empty vector.
    std::vector<PurchaseOrderItem> out;
    Session s = get_session();
    Query q = s.query(
        QStringLiteral("SELECT * FROM purchase_order_items WHERE po_id = ? ORDER BY id"), { po_id });
    while (q.next())
        out.push_back(purchase_order_item_from_row(q));
    return out;
}

QString po_status(qint64 po_id)
{
    Session s = get_session();
    return s.scalar(QStringLiteral("SELECT status FROM purchase_orders WHERE id = ?"), { po_id }).toString();
}

std::vector<InventoryLedger> ledger_rows(qint64 product_id, const QString& reason)
{
    std::vector<InventoryLedger> out;
    Session s = get_session();
    // Picks by product and reason, not by order: two orders that received the same product show up
    // together.
    Query q = s.query(
        QStringLiteral("SELECT * FROM inventory_ledger WHERE product_id = ? AND reason = ? ORDER BY id"),
        { product_id, reason });
    while (q.next())
        out.push_back(ledger_from_row(q));
    return out;
}

} // namespace pos::test
