#pragma once

#include "demo_data.h"

namespace pos::shots {

// What seed_demo_purchasing wrote (once per run; later calls return the same).
struct DemoPurchasing {
    qint64 partial_po_id = 0; // three lines, one of them partly received
    qint64 metro_supplier_id = 0;
};

// Suppliers (one inactive), purchase orders of every status and a few purchase returns, on top of the demo
// shop.
const DemoPurchasing& seed_demo_purchasing(const DemoData& demo);

} // namespace pos::shots
