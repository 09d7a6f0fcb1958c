#pragma once

#include "core/db/records.h"

namespace pos {

class Session;

// The money due back for `qty` of a sale line: what the line charged per unit (its total after the
// product's discount and tax, less its share of the sale's overall discount) times the quantity,
// rounded to the cent. The share follows the line's part of the sale's line totals; a sale whose lines
// total nothing refunds nothing.
double refund_due(
    double line_total, double line_qty, double sale_lines_total, double sale_grand_total, double qty);

// The same for a stored line, reading its sale in the caller's session.
double refund_due(Session& s, const SaleItem& item, double qty);

} // namespace pos
