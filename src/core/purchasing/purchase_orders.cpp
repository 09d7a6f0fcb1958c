/*
 * Stores, lists, receives and cancels purchase orders. Each status written comes from po_step;
 * receiving and cancelling first take the write lock through lock_and_read_status, so the status
 * they judge stays true until they end. Creating and cancelling commit their own session, while
 * receive_in leaves that to the unit of work around it. Failures leave by exception, before the
 * commit.
 */
#include "core/purchasing/purchase_orders.h"

#include "core/app/clock.h"
#include "core/db/database.h"
#include "core/db/datetime.h"
#include "core/db/numbered_insert.h"
#include "core/db/unit_of_work.h"
#include "core/purchasing/po_status.h"

namespace pos {

namespace {

// Takes the write lock with a write that changes nothing, then reads the status under it, so no other
// copy of the program can receive or cancel the order between this check and the commit.
QString lock_and_read_status(Session& s, qint64 po_id)
{
    // The row count doubles as the existence check. Keep this ahead of other reads in the
    // transaction, or the order would be judged before the lock is held.
    if (s.exec(QStringLiteral("UPDATE purchase_orders SET status = status WHERE id = ?"), { po_id }) == 0)
        throw DbError(QStringLiteral("purchase order %1 no longer exists").arg(po_id));
    const QVariant status
        = s.scalar(QStringLiteral("SELECT status FROM purchase_orders WHERE id = ?"), { po_id });
    // A NULL status counts as draft, which po_step lets be received or cancelled.
    return status.isNull() ? PO_DRAFT : status.toString();
}

} // namespace

QString po_number_for(const QDateTime& local_time)
{
    return QStringLiteral("PO-") + local_time.toString(QStringLiteral("yyyyMMddHHmmss"));
}

std::vector<PurchaseOrderRow> list_purchase_orders()
{
    std::vector<PurchaseOrderRow> out;
    Session s = get_session();
    // The LEFT JOIN keeps orders whose supplier row is gone, and counting in a subquery keeps
    // orders without lines, with 0 items.
    Query q = s.query(
        QStringLiteral("SELECT po.id, po.po_number, s.name, po.status, po.order_date,"
                       " (SELECT COUNT(*) FROM purchase_order_items i WHERE i.po_id = po.id), po.notes"
                       " FROM purchase_orders po LEFT JOIN suppliers s ON s.id = po.supplier_id"
                       " ORDER BY po.created_at DESC, po.id DESC"));
    while (q.next()) {
        PurchaseOrderRow row;
        row.id = q.value(0).toLongLong();
        row.po_number = q.value(1).toString();
        row.supplier_name = q.value(2).toString();
        const QVariant status = q.value(3);
        row.status = status.isNull() ? PO_DRAFT : status.toString();
        row.order_date = q.value(4).toString();
        row.items = q.value(5).toLongLong();
        row.notes = q.value(6).toString();
        out.push_back(std::move(row));
    }
    return out;
}

CreatedPo create_purchase_order(const NewPurchaseOrder& order)
{
    const QDateTime now = Clock::now_utc();
    const QString stamp = to_db_datetime(now);
    const QString notes = order.notes.trimmed();
    Session s = get_session();
    QString number;
    // Another PC may take this second's number first: the next second's is tried, in this transaction.
    const qint64 id = insert_numbered(
        s, "purchase_orders", "po_number", now, po_number_for,
        [&](const QString& candidate) {
            // Runs once per candidate number. Only the number moves on between tries: one ending
            // in 120059 is followed by one ending in 120100, while order_date and created_at keep
            // the first moment.
            return s.insert("purchase_orders",
                { { "po_number", candidate }, { "supplier_id", order.supplier_id },
                    { "status", po_step({}, PoEvent::Create).status }, { "order_date", stamp },
                    { "notes", opt_text(notes) }, { "created_by_id", opt(order.created_by_id) },
                    { "created_at", stamp } });
        },
        &number);
    // The lines need the order's id, so they come second; the single commit after them means no
    // other session sees the order without its lines.
    for (const NewPoLine& line : order.lines)
        s.insert("purchase_order_items",
            { { "po_id", id }, { "product_id", line.product_id }, { "qty_ordered", line.qty_ordered },
                { "unit_cost", line.unit_cost } });
    s.commit();
    return CreatedPo { id, number };
}

std::optional<PurchaseOrder> load_purchase_order(qint64 id)
{
    Session s = get_session();
    Query q = s.query(QStringLiteral("SELECT * FROM purchase_orders WHERE id = ?"), { id });
    if (!q.next()) return std::nullopt;
    return purchase_order_from_row(q);
}

std::optional<PoForReceiving> load_po_for_receiving(qint64 id)
{
    Session s = get_session();
    PoForReceiving out;
    {
        Query q = s.query(QStringLiteral("SELECT * FROM purchase_orders WHERE id = ?"), { id });
        if (!q.next()) return std::nullopt;
        out.po = purchase_order_from_row(q);
    }
    out.supplier_name
        = s.scalar(QStringLiteral("SELECT name FROM suppliers WHERE id = ?"), { out.po.supplier_id })
              .toString();
    // A line whose product is gone is still listed, with an empty product name.
    Query q = s.query(QStringLiteral("SELECT i.*, p.name AS product_name FROM purchase_order_items i"
                                     " LEFT JOIN products p ON p.id = i.product_id"
                                     " WHERE i.po_id = ? ORDER BY i.id"),
        { id });
    while (q.next())
        out.lines.push_back({ purchase_order_item_from_row(q), q.value("product_name").toString() });
    return out;
}

const QString PO_CHANGED_TITLE = QStringLiteral("PO Changed");
const QString PO_CHANGED_TEXT
    = QStringLiteral("This PO was received on another till while you were receiving it, so nothing was "
                     "received here. Open it again to see what is still due.");

namespace {

// The receiving writes, in the unit of work's transaction.
QString receive_in(Session& s, qint64 po_id, const std::vector<ReceiveQuantity>& quantities)
{
    const QString from = lock_and_read_status(s, po_id);
    // Asked without lines, for permission only. The status in this answer is not used, since the
    // quantities are not written yet; the one to store is worked out after the loop.
    const PoStep allowed = po_step(from, PoEvent::Receive);
    if (!allowed.allowed) throw PoRefusedError(allowed.refusal);

    const QString po_number
        = s.scalar(QStringLiteral("SELECT po_number FROM purchase_orders WHERE id = ?"), { po_id })
              .toString();
    const QString notes = QStringLiteral("Received against ") + po_number;
    const QString now = utc_now_db();
    bool wrote = false;
    for (const ReceiveQuantity& r : quantities) {
        // Written as a negation so that NaN is skipped too, along with zero and negative
        // quantities.
        if (!(r.qty > 0)) continue;
        // The line and its product are read afresh here, inside the locked transaction.
        QVariant product_id;
        double unit_cost = 0.0;
        {
            Query q = s.query(QStringLiteral("SELECT product_id, unit_cost, COALESCE(qty_received, 0) FROM "
                                             "purchase_order_items WHERE id = ? AND po_id = ?"),
                { r.item_id, po_id });
            if (!q.next())
                throw DbError(QStringLiteral("line %1 of %2 no longer exists").arg(r.item_id).arg(po_number));
            product_id = q.value(0);
            unit_cost = q.value(1).toDouble();
            // Both are reads of the stored value, so an unchanged line compares equal exactly.
            if (r.received_before && q.value(2).toDouble() != *r.received_before)
                throw InputError(PO_CHANGED_TITLE, PO_CHANGED_TEXT);
        }
        // Adds to the stored quantity, so partial deliveries accumulate: 4 received earlier and 6
        // now make 10.
        s.exec(
            QStringLiteral(
                "UPDATE purchase_order_items SET qty_received = COALESCE(qty_received, 0) + ? WHERE id = ?"),
            { r.qty, r.item_id });
        // The cost price is replaced, not averaged: stock 10 at cost 2.00 that receives 5 at 3.00
        // becomes stock 15 at cost 3.00. When several lines hold the same product, the last one
        // handled sets its cost.
        const int changed = s.exec(
            QStringLiteral(
                "UPDATE products SET stock_qty = COALESCE(stock_qty, 0) + ?, cost_price = ? WHERE id = ?"),
            { r.qty, unit_cost, product_id });
        if (changed == 0)
            throw DbError(QStringLiteral("the product of line %1 of %2 no longer exists")
                              .arg(r.item_id)
                              .arg(po_number));
        s.insert("inventory_ledger",
            { { "product_id", product_id }, { "change_qty", r.qty }, { "reason", QStringLiteral("purchase") },
                { "reference_id", po_id }, { "notes", notes }, { "created_at", now } });
        wrote = true;
    }
    // No quantity was above zero, so the status stays as it was. Going on would turn an order
    // without lines into a received one, because po_step finds nothing incomplete in an empty
    // list.
    if (!wrote) return from;

    std::vector<PoLineProgress> lines;
    {
        // Reads every line of the order, not just those in this receipt, and only after the
        // updates, so the new quantities count. Receiving one of two lines in full therefore still
        // gives partially_received.
        Query q
            = s.query(QStringLiteral("SELECT qty_ordered, COALESCE(qty_received, 0) FROM purchase_order_items"
                                     " WHERE po_id = ? ORDER BY id"),
                { po_id });
        while (q.next())
            lines.push_back({ q.value(0).toDouble(), q.value(1).toDouble() });
    }
    const PoStep step = po_step(from, PoEvent::Receive, lines);
    s.update("purchase_orders", po_id, { { "status", step.status } });
    return step.status;
}

} // namespace

QString receive_purchase_order(qint64 po_id, const std::vector<ReceiveQuantity>& quantities)
{
    return run_unit_of_work([&](Session& s) { return receive_in(s, po_id, quantities); });
}

void cancel_purchase_order(qint64 po_id)
{
    Session s = get_session();
    // The status is read under the lock and judged in the same transaction as the update, so a
    // receipt on another till cannot slip in between. A refusal throws before anything is changed.
    const PoStep step = po_step(lock_and_read_status(s, po_id), PoEvent::Cancel);
    if (!step.allowed) throw PoRefusedError(step.refusal);
    s.update("purchase_orders", po_id, { { "status", step.status } });
    s.commit();
}

} // namespace pos
