/*
 * Compares tendered money with a total using a small slack: 9.997 settles 10.00, but 9.99 does
 * not.
 */
#include "core/sales/tender.h"

#include <algorithm>

namespace pos {

bool settles(double tendered, double total)
{
    return !(tendered + SETTLE_TOLERANCE < total);
}

double change_due(double tendered, double total)
{
    return std::max(0.0, tendered - total);
}

bool gives_change(double tendered, double total)
{
    return tendered - total > SETTLE_TOLERANCE;
}

} // namespace pos
