#pragma once

#include "demo_data.h"

namespace pos::shots {

// Adds a month of shop history for the Reports screen (once per run): today's and earlier sales with their
// lines and payments, returns, suppliers' purchase orders of every status, purchase returns and expenses in
// a few categories. Returns the id of one sale of today with a comment and of one purchase order with notes.
struct DemoReports {
    qint64 sale_id = 0;
    qint64 po_id = 0;
};
DemoReports seed_demo_reports(const DemoData& demo);

} // namespace pos::shots
