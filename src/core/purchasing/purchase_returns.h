#pragma once

#include "core/purchasing/purchasing_rows.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace pos {

// Every purchase return, newest first.
std::vector<PurchaseReturnRow> list_purchase_returns();

struct NewPurchaseReturn {
    qint64 supplier_id = 0;
    qint64 product_id = 0;
    double qty = 0.0;
    double unit_cost = 0.0;
    QString reason; // trimmed; NULL on the record and "purchase return" in the ledger when empty
    std::optional<qint64> created_by_id;
};

// Lowers the product's stock by the quantity (it may fall below zero), writes the "purchase_return"
// ledger row and the return record, in one commit. A quantity that is not above zero is refused with
// Error("Quantity must be greater than zero."); a missing product, or any database failure, throws DbError.
// Nothing is stored on failure. Returns the new record's id.
qint64 record_purchase_return(const NewPurchaseReturn& ret);

} // namespace pos
