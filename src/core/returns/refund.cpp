/*
 * Works out the refund for part of a sale line: the stored-line overload reads the sale's two
 * totals and passes them to the arithmetic overload.
 */
#include "core/returns/refund.h"

#include "core/db/database.h"
#include "core/shifts/shifts.h"

#include <cmath>

namespace pos {

double refund_due(
    double line_total, double line_qty, double sale_lines_total, double sale_grand_total, double qty)
{
    // Negated so that NaN is refused too.
    if (!(line_qty > 0.0) || !(sale_lines_total > 0.0) || !(qty > 0.0)) return 0.0;
    // The overall discount is a share of the tax-inclusive total, so each line carries it in proportion.
    const double share = sale_grand_total / sale_lines_total;
    // A 20.00 line of 4 units, in a sale whose lines total 100.00 and which charged 90.00, refunds
    // 20 / 4 * 0.9 = 4.50 per unit.
    return round_cents(line_total / line_qty * share * qty);
}

double refund_due(Session& s, const SaleItem& item, double qty)
{
    if (!item.sale_id) return round_cents(item.qty > 0.0 ? item.line_total / item.qty * qty : 0.0);
    Query q = s.query(QStringLiteral("SELECT s.grand_total, (SELECT COALESCE(SUM(i.line_total), 0) FROM "
                                     "sale_items i WHERE i.sale_id = s.id) FROM sales s WHERE s.id = ?"),
        { *item.sale_id });
    if (!q.next()) return round_cents(item.qty > 0.0 ? item.line_total / item.qty * qty : 0.0);
    return refund_due(item.line_total, item.qty, q.value(1).toDouble(), q.value(0).toDouble(), qty);
}

} // namespace pos
