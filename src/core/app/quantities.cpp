/*
 * Compares summed quantities with a margin that grows with the larger operand.
 */
#include "core/app/quantities.h"

#include <algorithm>
#include <cmath>

namespace pos {

namespace {

double tolerance(double a, double b)
{
    // For 0.8 the margin is 1e-9, for 5000 it is 5e-6.
    return QTY_TOLERANCE * std::max({ 1.0, std::fabs(a), std::fabs(b) });
}

} // namespace

bool qty_reached(double have, double target)
{
    return have >= target - tolerance(have, target);
}

double qty_left(double total, double used)
{
    const double left = total - used;
    // Using more than the total makes this negative, which also gives 0.
    return left <= tolerance(total, used) ? 0.0 : left;
}

bool qty_exceeds(double qty, double limit)
{
    return qty > limit + tolerance(qty, limit);
}

} // namespace pos
