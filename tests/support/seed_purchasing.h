#pragma once

#include "core/db/records.h"

#include <QString>
#include <vector>

namespace pos::test {

// Removes the first-run "Default Supplier", so a test starts without suppliers.
void remove_all_suppliers();
qint64 add_supplier(const QString& name, bool active = true);

struct PoLineSpec {
    qint64 product_id = 0;
    double qty_ordered = 0.0;
    double unit_cost = 0.0;
};
// A purchase order created as the screen creates it ("ordered"); returns its id.
qint64 add_po(qint64 supplier_id, const std::vector<PoLineSpec>& lines, const QString& notes = {});

// The order's lines in line order, its stored status, and the "purchase" ledger rows that reference it.
std::vector<PurchaseOrderItem> po_items(qint64 po_id);
QString po_status(qint64 po_id);
std::vector<InventoryLedger> ledger_rows(qint64 product_id, const QString& reason);

} // namespace pos::test
