#pragma once

#include <QString>

namespace pos {

// The general number format of quantities and percentages outside the sale screen: at most six
// significant digits, trailing zeros and a trailing point dropped, exponent form from one million up and
// below 0.0001 (as C's %g): 12.0 -> "12", 2.5 -> "2.5", 1000000 -> "1e+06", 0.00001 -> "1e-05".
QString fmt_general(double value);

} // namespace pos
