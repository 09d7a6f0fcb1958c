#pragma once

#include "core/db/records.h"

#include <QString>

namespace pos {

// The arithmetic of one sale line over a product already loaded with its volume tiers. No rounding of
// money happens here (only qty_for_amount rounds its quantity).

// Unit price for a quantity: the qualifying tier with the highest min_qty (first in the list on a tie),
// or the base sale_price when no tier qualifies.
double price_for_qty(const Product& product, double qty);
// (1 - discount% / 100) * (1 + tax% / 100)
double net_factor(const Product& product);
// price_for_qty * qty * net_factor
double amount_for_qty(const Product& product, double qty);
// Decimals of a quantity bought by amount: six, or up to nine where six would not charge the amount asked.
inline constexpr int QTY_DECIMALS = 6;
inline constexpr int MAX_QTY_DECIMALS = 9;
// The quantity a money amount (discount and tax included) buys, rounded to six decimals when the line
// then charges the amount asked to the cent (as fmt_money shows it), else to the fewest further decimals
// (up to nine) that do, else to six.
double qty_for_amount(const Product& product, double amount);
// At most three decimals, no trailing zeros, no grouping: 2, 0.5, 1.235.
QString fmt_qty(double qty);

} // namespace pos
