#pragma once

#include "core/sales/cart.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace pos {

// Parked carts. A held sale stores only the products and quantities (and the overall discount in
// percent); prices are worked out again from the products' current data when it is resumed.

// Stores the cart as one held sale with one item per line in cart order, in one commit; returns its id.
// The label is trimmed and stored as NULL when that leaves nothing.
qint64 hold_cart(
    qint64 cashier_id, const QString& label, double overall_discount_pct, const std::vector<CartLine>& lines);

struct HeldSaleSummary {
    qint64 id = 0;
    QString label; // "(no label)" when it has none
    QString cashier_name; // empty when that user no longer exists
    std::optional<QDateTime> created_at;
    qint64 item_count = 0;
};

// Every held sale, newest first (created_at descending, then id descending).
std::vector<HeldSaleSummary> list_held_sales();

struct ResumedSale {
    std::vector<CartLine> lines; // products that still exist and are active, in the order held
    double overall_discount_pct = 0.0;
};

// Consumes the held sale: builds its cart from the products as they are now and deletes the held sale
// with its items, all in one transaction. std::nullopt when the held sale no longer exists.
std::optional<ResumedSale> resume_held_sale(qint64 id);

// Deletes the held sale and its items in one commit; false when it did not exist.
bool delete_held_sale(qint64 id);

} // namespace pos
