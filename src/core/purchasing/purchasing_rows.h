#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace pos {

// The rows that a purchasing screen and its report both list.

// One row of the purchase order list.
struct PurchaseOrderRow {
    qint64 id = 0;
    QString po_number;
    QString supplier_name; // empty when the supplier is gone
    QString status;
    QString order_date; // as stored (UTC); parsed only when shown, so a long list reads fast
    qint64 items = 0;
    QString notes; // empty in the Purchase Report, which does not show them
    double value = 0.0; // ordered quantity times unit cost: read by the Purchase Report only
};

// One row of the purchase returns list.
struct PurchaseReturnRow {
    qint64 id = 0;
    QString supplier_name; // empty when the supplier is gone
    QString product_name; // empty when the product is gone
    double qty = 0.0;
    double unit_cost = 0.0;
    std::optional<QDateTime> created_at; // UTC
};

// What a return is worth: its quantity times its unit cost (0 when that is not a finite number).
double purchase_return_total(const PurchaseReturnRow& row);

} // namespace pos
