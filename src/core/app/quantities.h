#pragma once

namespace pos {

// Quantities are sums of binary fractions, which are not exact: 0.7 + 0.1 is 0.7999999999999999, not 0.8.
// Every comparison of summed quantities ("received in full", "what is left", "more than is left") goes
// through these, with one tolerance relative to the quantities compared (at least QTY_TOLERANCE).
inline constexpr double QTY_TOLERANCE = 1e-9;

// Whether `have` reaches `target`: at least target, or short of it by no more than the tolerance.
bool qty_reached(double have, double target);

// What is left of `total` after `used`: never below 0, and 0 when only the tolerance is left.
double qty_left(double total, double used);

// Whether `qty` is more than `limit` by more than the tolerance.
bool qty_exceeds(double qty, double limit);

} // namespace pos
