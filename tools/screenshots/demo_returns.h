#pragma once

#include "demo_data.h"

namespace pos::shots {

// Adds, once per run, what the returns, customers and expenses screens show: customers with contact
// details (one inactive), a few recent sales with partial and full returns, expense categories and a month
// of expenses. Returns the id of the sale that carries the returns.
qint64 seed_back_office_demo(const DemoData& demo);

} // namespace pos::shots
