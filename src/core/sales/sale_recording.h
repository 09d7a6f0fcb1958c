#pragma once

#include "core/sales/cart.h"

#include <QString>
#include <optional>
#include <vector>

namespace pos {

// Everything checkout records for one sale, gathered from the sale screen.
struct SaleToRecord {
    qint64 cashier_id = 0;
    std::vector<CartLine> lines; // in cart order
    std::vector<PaymentPair> payments; // in the order tendered; each becomes one payments row
    double total_payable = 0.0;
    double combined_discount = 0.0;
    std::optional<qint64> customer_id; // absent for a walk-in customer
    QString customer_name = QStringLiteral("Walk-in Customer");
    QString comment; // trimmed; stored as NULL when that leaves nothing
};

// Records the sale in one session and one commit: the sales row, per line a sale_items row, a "sale"
// ledger row and the lowered stock, and one payments row per tender. Returns the invoice number
// ("INV-" + local yyyyMMddHHmmss). A number already taken (another till, the same second) is formed again
// from a second later, at most NUMBER_RETRIES times, in the same transaction (insert_numbered). On any
// other failure, or when every try is refused, nothing is stored and DbError carries the description (a
// product that no longer exists, a database error, the invoice number refusal).
// The caller has already checked that the cart is not empty and that the payment covers the total.
QString _write_sale(const SaleToRecord& sale);

// How many sales are recorded (the sale screen's "Next Invoice #" is one more). Throws DbError.
qint64 count_sales();

// The invoice number for a moment of local wall-clock time.
QString invoice_number_for(const QDateTime& local_time);

} // namespace pos
