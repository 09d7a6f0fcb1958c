#include "core/sales/amount_pricing.h"

#include "core/app/currency.h"
#include "core/app/number_format.h"

#include <cmath>

namespace pos {

namespace {

// A candidate price is consistent when the quantity it yields is charged that same price.
constexpr double PRICE_MATCH_TOLERANCE = 1e-9;

} // namespace

double price_for_qty(const Product& product, double qty)
{
    const VolumePricingTier* best = nullptr;
    for (const VolumePricingTier& tier : product.volume_tiers) {
        if (tier.min_qty > qty) continue;
        // Strictly greater, so the first of several tiers with the same minimum wins.
        if (!best || tier.min_qty > best->min_qty) best = &tier;
    }
    return best ? best->unit_price : product.sale_price;
}

double net_factor(const Product& product)
{
    return (1.0 - product.discount_percent / 100.0) * (1.0 + product.tax_rate / 100.0);
}

double amount_for_qty(const Product& product, double qty)
{
    return price_for_qty(product, qty) * qty * net_factor(product);
}

double qty_for_amount(const Product& product, double amount)
{
    const double factor = net_factor(product);
    // Written as "not positive" so that NaN also buys nothing.
    if (!(amount > 0.0) || !(factor > 0.0)) return 0.0;

    bool found = false;
    double best = 0.0;
    auto try_price = [&](double price) {
        if (!(price > 0.0)) return;
        const double qty = amount / (price * factor);
        if (std::fabs(price_for_qty(product, qty) - price) >= PRICE_MATCH_TOLERANCE) return;
        if (!found || qty > best) {
            best = qty;
            found = true;
        }
    };
    try_price(product.sale_price);
    for (const VolumePricingTier& tier : product.volume_tiers)
        try_price(tier.unit_price);

    if (!found) {
        if (!(product.sale_price > 0.0)) return 0.0;
        best = amount / (product.sale_price * factor);
    }
    // Six decimals keep the line at the amount asked, to the cent as money is shown, for usual prices;
    // at high unit prices a millionth of a unit is worth more than a cent, so the fewest further decimals
    // (up to nine) that do are used. Where even nine do not, six. Rounded from the exact binary value
    // (std::round(x * 1e6) / 1e6 would round an already rounded product).
    const QString asked = fmt_money_number(amount);
    for (int decimals = QTY_DECIMALS; decimals <= MAX_QTY_DECIMALS; ++decimals) {
        const double qty = round_half_even(best, decimals);
        if (fmt_money_number(amount_for_qty(product, qty)) == asked) return qty;
    }
    return round_half_even(best, QTY_DECIMALS);
}

QString fmt_qty(double qty)
{
    // Sign handled apart so that -0.0 shows as "0" while -0.0004 keeps its minus (as fmt_money does).
    QString text = trim_trailing_zeros(fixed_decimals(std::fabs(qty), 3));
    if (qty < 0) text.prepend(QLatin1Char('-'));
    return text;
}

} // namespace pos
