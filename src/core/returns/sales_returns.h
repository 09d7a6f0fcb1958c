#pragma once

#include "core/db/database.h"
#include "core/db/records.h"

#include <QDateTime>
#include <QString>
#include <map>
#include <optional>
#include <vector>

namespace pos {

// Returns of sold goods. A return records the goods and the money due back for them; no payment row is
// written and the sale's own rows stay untouched.

constexpr int MAX_MATCHES = 30;
// Decimals of the quantity to return as the cashier enters it.
constexpr int RETURN_QTY_DECIMALS = 3;

struct SaleMatch {
    qint64 id = 0;
    QString invoice_no;
    std::optional<QString> customer_name;
    QString cashier_name; // empty when the sale has no cashier (or the user is gone)
    std::optional<QDateTime> created_at;
    double grand_total = 0.0;
};

// Sales whose invoice number, customer name or cashier's name contains `text` (A-Z compared without
// case, every other character literally, "%" and "_" included), newest first, at most `limit`. `text` is
// used as given (the caller trims it); an empty text finds nothing.
std::vector<SaleMatch> search_sales(const QString& text, int limit = MAX_MATCHES);

struct ReturnableLine {
    SaleItem item;
    QString product_name; // empty when the line has no product or it no longer exists
    double returned = 0.0;
    double remaining = 0.0; // sold minus returned, never below 0
};

struct LoadedSale {
    Sale sale;
    QString cashier_name;
    std::vector<ReturnableLine> lines; // in stored order
    std::map<qint64, double> returned_by_item; // sale line id -> quantity already returned
};

// The sale with its lines and what has come back of each. Returns naming a line count for that line;
// older returns naming only a product count against the sale's lines of that product in line order, each
// line taking no more than is left on it, whatever other returns exist. std::nullopt when the sale does
// not exist.
std::optional<LoadedSale> load_sale(qint64 sale_id);

// The line as stored now, std::nullopt when it no longer exists.
std::optional<SaleItem> load_sale_item(qint64 sale_item_id);

// What is left to return of `sold` after `returned`: never below 0, and a rounding remainder of a sum of
// fractional returns counts as nothing left.
double remaining_qty(double sold, double returned);

struct ReturnRequest {
    qint64 sale_item_id = 0;
    double qty = 0.0;
    QString reason; // trimmed by the caller's dialog; empty stores no reason
    bool restock = true;
    qint64 user_id = 0;
};

enum class ReturnOutcome {
    Recorded,
    AlreadyReturned, // nothing of the line is left to return
    QuantityChanged, // less is left than asked for (another return came in meanwhile)
};

struct ReturnResult {
    ReturnOutcome outcome = ReturnOutcome::Recorded;
    double remaining = 0.0; // what was left before this request
    qint64 return_id = 0; // the new return row when recorded
    double refund = 0.0; // the money due back when recorded (stored as the return's refund_amount)
};

// Records the return of `qty` of one sale line in one commit: the return row and, when restocking a line
// whose product still exists, the raised stock and a "return" ledger row. What the line still holds is
// worked out afresh while the write lock is held, so two screens can never together return more than was
// sold; a refused request writes nothing. A quantity the dialog (RETURN_QTY_DECIMALS) cannot tell from
// what is left records exactly what is left, so a line of 0.740741 kg returned as 0.741 is returned in
// full. Throws DbError, or Error when the line no longer exists.
ReturnResult record_return(const ReturnRequest& request);

} // namespace pos
