/*
 * Derives the amounts of a cart from each line's product and quantity, storing none of them. The
 * CartLine methods form a chain, each calling earlier ones, so the tier price is looked up again
 * on every read. _compute_totals repeats that arithmetic inline, so a changed formula must change
 * in both places.
 */
#include "core/sales/cart.h"

#include "core/sales/amount_pricing.h"

namespace pos {

double CartLine::unit_price() const
{
    return price_for_qty(product, qty);
}

double CartLine::raw_subtotal() const
{
    return unit_price() * qty;
}

double CartLine::discount_amount() const
{
    return raw_subtotal() * product.discount_percent / 100.0;
}

double CartLine::net_subtotal() const
{
    return raw_subtotal() - discount_amount();
}

double CartLine::line_tax() const
{
    return net_subtotal() * product.tax_rate / 100.0;
}

double CartLine::line_total() const
{
    return net_subtotal() + line_tax();
}

Totals _compute_totals(const std::vector<CartLine>& cart, double overall_discount_pct)
{
    Totals t;
    double line_discounts = 0.0;
    for (const CartLine& line : cart) {
        // Each amount derives from the one before; compute them once per line.
        const double raw = line.unit_price() * line.qty;
        const double discount = raw * line.product.discount_percent / 100.0;
        const double tax = (raw - discount) * line.product.tax_rate / 100.0;
        t.raw_total += raw;
        line_discounts += discount;
        t.tax_total += tax;
    }
    t.sub_total = t.raw_total - line_discounts;
    // The overall discount is taken once from the tax-inclusive total; it never lowers the tax.
    const double before_overall = t.sub_total + t.tax_total;
    // One line of raw 100 with 10% discount and 20% tax gives 90 + 18 = 108; 5% overall then takes
    // 5.40, leaving 102.60 payable and a combined discount of 15.40.
    t.overall_discount_amount = before_overall * overall_discount_pct / 100.0;
    const double payable = before_overall - t.overall_discount_amount;
    t.total_payable = payable < 0.0 ? 0.0 : payable;
    t.combined_discount = line_discounts + t.overall_discount_amount;
    return t;
}

} // namespace pos
