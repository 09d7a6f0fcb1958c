#pragma once

#include "core/db/database.h"
#include "core/db/records.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace pos {

// Cash-drawer shifts. A cashier opens a shift with the float in the drawer; while it is open, the
// cashier's sales and the refunds of the returns they record belong to it, and money put in or taken
// out is recorded as cash movements. Closing stores the counted cash and what the drawer should have
// held, and gives the Z report. Without an open shift nothing of this applies: sales store no shift.

// A shift was closed (here or at another till) before this action could use it.
class ShiftClosedError : public Error {
public:
    using Error::Error;
};

// The user's open shift (the newest, should there be several), or std::nullopt.
std::optional<Shift> open_shift_of(qint64 cashier_id);
std::optional<Shift> open_shift_of(Session& s, qint64 cashier_id);

// Ties the row `row_id` of `table` ("sales" or "returns", the program's own constants) to the open shift
// of `user_id`, in the caller's session; with no open shift the row keeps NULL. Call it after the unit
// of work's first write, so the shift is looked up while the write lock is held and cannot close between
// the lookup and the commit.
void attach_to_open_shift(Session& s, const char* table, qint64 row_id, qint64 user_id);

// Opens a shift for the cashier with `opening_cash` in the drawer (a finite amount, at least 0). Throws
// Error when the amount is refused or the cashier already has an open shift; DbError on failure.
Shift open_shift(qint64 cashier_id, double opening_cash);

// Records money put into (amount > 0) or taken out of (amount < 0) the drawer of an open shift. Throws
// Error for a zero or non-finite amount or an empty reason, ShiftClosedError when the shift is no longer
// open; DbError on failure.
CashMovement record_cash_movement(qint64 shift_id, double amount, const QString& reason, qint64 user_id);

// The money of a shift: its sales, tenders, refunds and drawer movements.
struct ZReport {
    struct Movement {
        double amount = 0.0; // signed
        QString reason;
    };
    qint64 shift_id = 0;
    QString store_name;
    QString cashier; // empty when the user is gone
    QString opened_at; // stored form (UTC)
    QString closed_at; // stored form (UTC); empty while the shift is open
    qint64 sale_count = 0;
    double gross_sales = 0.0; // before discounts and tax (the sales' subtotals)
    double discounts = 0.0;
    double tax = 0.0;
    double net_sales = 0.0; // what the sales came to: gross - discounts + tax
    double cash = 0.0; // tendered, change included
    double card = 0.0;
    double other = 0.0;
    double change_given = 0.0; // handed back from the drawer, whatever the tender
    qint64 refund_count = 0;
    double refunds = 0.0; // paid out in cash
    std::vector<Movement> movements; // in the order recorded
    double cash_in = 0.0;
    double cash_out = 0.0; // as a positive amount
    double opening_cash = 0.0;
    double expected_cash = 0.0;
    std::optional<double> counted_cash; // absent while the shift is open
    std::optional<double> over_short; // counted - expected; absent while the shift is open

    // The report as lines of at most RECEIPT_COLUMN_CHARS characters: labels left, amounts right.
    QStringList lines() const;
    // The lines as receipt HTML (escaped), for the receipt printer.
    QString html() const;
    // (label, amount) rows, for a table or a PDF.
    std::vector<std::pair<QString, QString>> rows() const;
};

// The drawer's arithmetic: opening float + cash tendered - change given - cash refunds + cash in - cash out.
double expected_drawer_cash(const ZReport& z);

// Closes an open shift with the counted cash (finite, at least 0) in one unit of work: the shift is
// re-checked to be open under the write lock, then its closing cash, expected cash and close time are
// stored together. Returns the Z report. Throws ShiftClosedError when it was closed already (nothing
// written), Error for a refused amount or an unknown shift, DbError on failure.
ZReport close_shift(qint64 shift_id, double counted_cash);

// The Z report of a shift as the stored rows give it (open shifts: the figures so far). std::nullopt when
// the shift does not exist.
std::optional<ZReport> load_z_report(qint64 shift_id);
ZReport compute_z_report(Session& s, const Shift& shift);

// ---- The Shifts report.
struct ShiftListRow {
    qint64 id = 0;
    QString cashier;
    QString opened_at; // stored form (UTC)
    QString closed_at; // empty while open
    qint64 sale_count = 0;
    double opening_cash = 0.0;
    std::optional<double> expected_cash;
    std::optional<double> closing_cash;
};
// Shifts opened between the bounds (stored UTC forms, inclusive), newest first.
std::vector<ShiftListRow> list_shifts(const QString& from, const QString& to);

// Money with its sign in front of the currency: "+$1.50", "-$0.25", "$0.00" (rounded to the cent first).
QString fmt_signed_money(double value);
// Rounded to the cent, with -0 as 0.
double round_cents(double value);

} // namespace pos
