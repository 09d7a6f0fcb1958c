#pragma once

#include "core/db/records.h"

#include <QString>
#include <vector>

namespace pos {

// One line of the sale cart: the product as read when the line was made, and its quantity. Every amount
// is derived afresh from those two on each read.
struct CartLine {
    Product product;
    double qty = 1.0;
    // Made from a scale's label: its weight or price is that pack's, so no other addition of the product
    // is merged into it (nor it into another line).
    bool scale_label = false;

    CartLine() = default;
    explicit CartLine(Product p, double q = 1.0)
        : product(std::move(p))
        , qty(q)
    {
    }

    double unit_price() const; // tier-aware
    double raw_subtotal() const; // unit_price * qty
    double discount_amount() const; // raw_subtotal * discount% / 100
    double net_subtotal() const; // raw_subtotal - discount_amount
    double line_tax() const; // net_subtotal * tax% / 100
    double line_total() const; // net_subtotal + line_tax
};

struct Totals {
    double raw_total = 0.0;
    double sub_total = 0.0;
    double tax_total = 0.0;
    double overall_discount_amount = 0.0;
    double combined_discount = 0.0;
    double total_payable = 0.0;
};

// The totals of a cart with the overall discount, a percentage of the tax-inclusive total.
Totals _compute_totals(const std::vector<CartLine>& cart, double overall_discount_pct);

// One tender of a sale: method ("Cash"/"cash", ...) and the money tendered, change included.
struct PaymentPair {
    QString method;
    double amount = 0.0;
};

} // namespace pos
