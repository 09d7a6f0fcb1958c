#pragma once

#include "core/db/records.h"
#include "core/error.h"
#include "core/sales/cart.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <vector>

namespace pos {

// Width of the plain-text receipt and of its separator line.
inline constexpr int RECEIPT_COLUMN_CHARS = 48;
// The store_settings value meaning "show the print dialog each time".
extern const QString ASK_EVERY_TIME; // "__ask__"

// Everything a receipt is composed from, captured from the sale screen before it is reset.
struct ReceiptContext {
    std::vector<CartLine> lines;
    Totals totals;
    QString store_name;
    std::optional<StoreSettings> settings; // the store_settings row 1, when it exists
    QString cashier_name;
    QString customer_name = QStringLiteral("Walk-in Customer");
    QDateTime composed_at; // local time
};

// The store's name and settings row read in one session, the composing moment from the clock. An
// unreadable settings row counts as missing: the sale is already recorded and still gets its receipt.
ReceiptContext load_receipt_context(std::vector<CartLine> lines, const Totals& totals,
    const QString& cashier_name, const QString& customer_name);

struct ReceiptParts {
    QStringList header; // store identity
    QStringList items; // particulars and the item table, for a fixed-width font
    QStringList totals; // money totals and payments
};

QString receipt_separator(); // RECEIPT_COLUMN_CHARS "-"

// Amounts go through fmt_money (the configured currency symbol). "Total" shows total_payable; the other
// totals come from ctx.totals. Payments are listed in the order given.
ReceiptParts _build_receipt_parts(const ReceiptContext& ctx, const QString& invoice_no, double total_payable,
    const std::vector<PaymentPair>& payments, double change);
// The lines joined by "\n", closing words and store name last, no line break at the end.
QString _build_receipt_text(const ReceiptContext& ctx, const QString& invoice_no, double total_payable,
    const std::vector<PaymentPair>& payments, double change);
// The printable form: centred header, fixed-width items, right-aligned totals; every line HTML-escaped.
QString _build_receipt_html(const ReceiptContext& ctx, const QString& invoice_no, double total_payable,
    const std::vector<PaymentPair>& payments, double change);

// & < > " ' as character references.
QString html_escape(const QString& text);

// A receipt file could not be saved. message() is a sentence for the user.
class ReceiptFileError : public Error {
public:
    using Error::Error;
};

// Saves the text as "receipts/{invoice_no}.txt" in the application folder (the folder is created with
// its parents), UTF-8 with the platform's line breaks, replacing a file of that name. The file appears
// complete or not at all. Returns the file's path; throws ReceiptFileError on failure, leaving any
// earlier file of that name untouched.
QString _write_receipt_file(const QString& invoice_no, const QString& text);

// receipt_printer_name of store_settings row 1 when the row exists and the value is not empty. Read
// afresh at every call; a database failure throws DbError.
std::optional<QString> _get_configured_printer_name();

} // namespace pos
