#pragma once

#include "core/db/records.h"
#include "core/error.h"
#include "core/purchasing/purchasing_rows.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace pos {

// A receive or cancel that the order's status forbids; message() is the sentence to show
// ("This PO is already cancelled.").
class PoRefusedError : public Error {
public:
    using Error::Error;
};

// Every purchase order, newest created first, with its supplier's name and its number of lines.
std::vector<PurchaseOrderRow> list_purchase_orders();

// A line of a new order as the create dialog gathers it.
struct NewPoLine {
    qint64 product_id = 0;
    QString product_name; // shown in the dialog only
    double qty_ordered = 0.0;
    double unit_cost = 0.0;
};

struct NewPurchaseOrder {
    qint64 supplier_id = 0;
    QString notes; // trimmed; stored as NULL when that leaves nothing
    std::optional<qint64> created_by_id;
    std::vector<NewPoLine> lines;
};

struct CreatedPo {
    qint64 id = 0;
    QString po_number;
};

// "PO-" + the local wall-clock time as yyyyMMddHHmmss.
QString po_number_for(const QDateTime& local_time);

// Writes the order ("ordered") and its lines in one commit; order_date and created_at are the current UTC
// time, the number the local time of the same moment. When that number is taken already (another order of
// the same second), it is formed again from a second later, at most NUMBER_RETRIES times, in the same
// transaction (insert_numbered); when the last try is refused too, or anything else fails, nothing is
// stored and DbError carries the description.
CreatedPo create_purchase_order(const NewPurchaseOrder& order);

// The order, its supplier's name and its lines (ascending line id) with their products' names, as the
// receive dialog shows them.
struct ReceiveLine {
    PurchaseOrderItem item;
    QString product_name;
};
struct PoForReceiving {
    PurchaseOrder po;
    QString supplier_name;
    std::vector<ReceiveLine> lines;
};
std::optional<PurchaseOrder> load_purchase_order(qint64 id);
std::optional<PoForReceiving> load_po_for_receiving(qint64 id);

// A quantity to receive on one line of the order.
struct ReceiveQuantity {
    qint64 item_id = 0;
    double qty = 0.0;
    // The line's qty_received as the receive dialog showed it, when it showed one.
    std::optional<double> received_before;
};

// Receives the quantities (each above zero, in line order) in one unit of work: per pair the line's
// qty_received and the product's stock rise by the quantity, the product's cost price becomes the line's
// unit cost, and one "purchase" ledger row ("Received against {po_number}", reference the order) is
// written; then the status follows po_step over all lines. The order's status is checked under the write
// lock by the unit's first statement: an order received or cancelled meanwhile throws PoRefusedError and
// nothing is written. A line whose qty_received is no longer its received_before (another till received
// against it since the dialog opened) throws InputError PO_CHANGED_TITLE / PO_CHANGED_TEXT and nothing is
// written, so the same delivery is not taken in twice. Any other failure throws DbError (or Error) and
// nothing is stored. Returns the new status.
QString receive_purchase_order(qint64 po_id, const std::vector<ReceiveQuantity>& quantities);
extern const QString PO_CHANGED_TITLE;
extern const QString PO_CHANGED_TEXT;

// Sets "cancelled" in one commit unless the order has received stock (PoRefusedError, checked under the
// write lock); a missing order throws DbError.
void cancel_purchase_order(qint64 po_id);

} // namespace pos
