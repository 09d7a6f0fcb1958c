#pragma once

#include <QString>

namespace pos {

// The general number format of quantities and percentages outside the sale screen: at most six
// significant digits, trailing zeros and a trailing point dropped, exponent form from one million up and
// below 0.0001 (as C's %g): 12.0 -> "12", 2.5 -> "2.5", 1000000 -> "1e+06", 0.00001 -> "1e-05".
QString fmt_general(double value);

// The value with exactly `decimals` decimals, rounded from its exact binary value with ties to even (as
// printf rounds), no grouping: fixed_decimals(2.675, 2) -> "2.67" (2.675 is stored as 2.67499...).
QString fixed_decimals(double value, int decimals);
// The value rounded the same way, as a number. Not finite stays as it is.
double round_half_even(double value, int decimals);
// Drops trailing zeros after a decimal point, and the point when nothing follows it: "2.500" -> "2.5",
// "3.000" -> "3"; text without a point is returned as it is.
QString trim_trailing_zeros(QString text);

// The first letter in upper case and the rest in lower case: "cash" -> "Cash", "ADMIN" -> "Admin".
QString capitalized(const QString& word);

} // namespace pos
