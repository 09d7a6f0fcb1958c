#pragma once

namespace pos {

// Money handed over and the total it pays, compared with the sub-cent slack that the rounding of the
// totals leaves: differences up to SETTLE_TOLERANCE count as settled.
inline constexpr double SETTLE_TOLERANCE = 0.004;

// Whether `tendered` pays `total` (within the tolerance).
bool settles(double tendered, double total);
// The change to hand back: what was tendered beyond the total, never negative.
double change_due(double tendered, double total);
// Whether the tender leaves change worth showing (more than the tolerance above the total).
bool gives_change(double tendered, double total);

} // namespace pos
