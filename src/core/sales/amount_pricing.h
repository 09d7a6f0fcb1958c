#pragma once

#include "core/db/records.h"

#include <QString>

namespace pos {

// The arithmetic of one sale line over a product already loaded with its volume tiers. No rounding of
// money happens here (only qty_for_amount rounds its quantity to six decimals).

// Unit price for a quantity: the qualifying tier with the highest min_qty (first in the list on a tie),
// or the base sale_price when no tier qualifies.
double price_for_qty(const Product& product, double qty);
// (1 - discount% / 100) * (1 + tax% / 100)
double net_factor(const Product& product);
// price_for_qty * qty * net_factor
double amount_for_qty(const Product& product, double qty);
// The quantity a money amount (discount and tax included) buys; at most six decimals.
double qty_for_amount(const Product& product, double amount);
// At most three decimals, no trailing zeros, no grouping: 2, 0.5, 1.235.
QString fmt_qty(double qty);

} // namespace pos
