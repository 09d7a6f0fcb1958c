// Checkout on the sale screen: validating, recording the sale, the receipt, and resetting for the next
// customer.
//
// The order is fixed: validate, compute, record (one commit), compose the receipt, save its file, reset
// the screen, then preview or print. The receipt is composed before the reset because it is made from
// what the screen shows; the preview or printing comes after it so the screen is ready for the next
// customer meanwhile.
#include "ui/sale/sale_window.h"

#include "core/app/currency.h"
#include "core/db/database.h"
#include "core/sales/receipt.h"
#include "core/sales/sale_recording.h"
#include "core/sales/tender.h"
#include "services/print_service.h"
#include "ui/common/prompts.h"
#include "ui/sale/payment_panel.h"
#include "ui/sale/receipt_preview_dialog.h"
#include "ui/sale/split_payment_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

namespace pos::ui {

namespace {

// Differences up to this much count as paid: the totals carry sub-cent rounding.

struct ComposedReceipt {
    QString text;
    QString html;
};

// Composes both forms of the receipt from the screen's state and saves the text. The sale is already
// committed here, so a file that cannot be written is reported and checkout carries on: the screen is
// reset and the receipt still previewed or printed.
ComposedReceipt compose_and_save_receipt(QWidget* parent, const std::vector<CartLine>& cart,
    const Totals& totals, const QString& cashier_name, const QString& customer_name,
    const QString& invoice_no, const std::vector<PaymentPair>& payments, double change)
{
    const ReceiptContext ctx = load_receipt_context(cart, totals, cashier_name, customer_name);
    ComposedReceipt out;
    out.text = _build_receipt_text(ctx, invoice_no, totals.total_payable, payments, change);
    out.html = _build_receipt_html(ctx, invoice_no, totals.total_payable, payments, change);
    try {
        _write_receipt_file(invoice_no, out.text);
    } catch (const ReceiptFileError& e) {
        prompts().warning(parent, QStringLiteral("Receipt Not Saved"),
            QStringLiteral("The sale was saved, but its receipt file could not be written:\n") + e.message());
    }
    return out;
}

} // namespace

void SaleWindow::complete_and_preview()
{
    const std::optional<CheckoutResult> result = _single_tender_checkout();
    if (!result) return;
    _finish_and_reset();
    ReceiptPreviewDialog dialog(this, result->receipt_text, result->receipt_html);
    prompts().exec_dialog(&dialog);
}

void SaleWindow::print_and_enter()
{
    const std::optional<CheckoutResult> result = _single_tender_checkout();
    if (!result) return;
    _finish_and_reset();

    const QString change_line = QStringLiteral("Change due: ") + fmt_money(result->change);
    std::optional<QString> failure;
    bool printed = false;
    try {
        printed = print_receipt_html(result->receipt_html, _get_configured_printer_name(), this);
    } catch (const PrintError& e) {
        failure = e.message();
    } catch (const DbError& e) {
        // The printer setting could not be read; the sale itself is stored.
        failure = e.message();
    }
    if (failure) {
        prompts().warning(this, QStringLiteral("Sale Saved — Print Failed"),
            QStringLiteral("Invoice %1 was saved, but printing failed:\n%2\n\n%3")
                .arg(result->invoice_no, *failure, change_line));
    } else if (printed) {
        prompts().information(this, QStringLiteral("Sale Complete"),
            QStringLiteral("Invoice %1 saved and printed.\n%2").arg(result->invoice_no, change_line));
    } else {
        prompts().information(this, QStringLiteral("Sale Complete"),
            QStringLiteral("Invoice %1 saved. Printing was cancelled.\n%2")
                .arg(result->invoice_no, change_line));
    }
}

void SaleWindow::split_payment_checkout()
{
    if (!_validate_before_checkout()) return;
    const Totals totals = _compute_totals();
    SplitPaymentDialog dialog(this, totals.total_payable);
    if (prompts().exec_dialog(&dialog) != QDialog::Accepted) return;
    const auto [payments, change] = dialog.get_payments();

    const std::optional<QString> invoice_no
        = _record_sale(payments, totals.total_payable, totals.combined_discount);
    if (!invoice_no) return;
    const ComposedReceipt receipt = compose_and_save_receipt(
        this, cart_, totals, user_.name, _current_customer().second, *invoice_no, payments, change);
    _finish_and_reset();
    ReceiptPreviewDialog preview(this, receipt.text, receipt.html);
    prompts().exec_dialog(&preview);
}

bool SaleWindow::_validate_before_checkout()
{
    if (!cart_.empty()) return true;
    prompts().information(
        this, QStringLiteral("Empty Cart"), QStringLiteral("Scan or tap items before checking out."));
    return false;
}

std::optional<QString> SaleWindow::_record_sale(
    const std::vector<PaymentPair>& payments, double total_payable, double combined_discount)
{
    SaleToRecord sale;
    sale.cashier_id = user_.id;
    sale.lines = cart_;
    sale.payments = payments;
    sale.total_payable = total_payable;
    sale.combined_discount = combined_discount;
    const auto [customer_id, customer_name] = _current_customer();
    sale.customer_id = customer_id;
    sale.customer_name = customer_name;
    sale.comment = payment_->comment_field()->text();
    try {
        return _write_sale(sale);
    } catch (const DbError& e) {
        // Nothing of the sale is stored and the screen keeps the cart, so the cashier can try again.
        prompts().critical(
            this, QStringLiteral("Error"), QStringLiteral("Failed to save sale: ") + e.message());
        return std::nullopt;
    }
}

std::optional<SaleWindow::CheckoutResult> SaleWindow::_single_tender_checkout()
{
    if (!_validate_before_checkout()) return std::nullopt;
    const Totals totals = _compute_totals();
    const double paid = _paid_amount_value();
    if (!settles(paid, totals.total_payable)) {
        prompts().warning(this, QStringLiteral("Insufficient Payment"),
            QStringLiteral("Paid amount (%1) is less than Total Payable (%2).")
                .arg(fmt_money(paid), fmt_money(totals.total_payable)));
        return std::nullopt;
    }
    const QString method = payment_->pay_by_box()->currentText();
    const double change = change_due(paid, totals.total_payable);
    // A single tender records all the money handed over, change included.
    const std::vector<PaymentPair> payments { { method, paid } };

    const std::optional<QString> invoice_no
        = _record_sale(payments, totals.total_payable, totals.combined_discount);
    if (!invoice_no) return std::nullopt;
    const ComposedReceipt receipt = compose_and_save_receipt(
        this, cart_, totals, user_.name, _current_customer().second, *invoice_no, payments, change);
    return CheckoutResult { *invoice_no, receipt.text, receipt.html, change };
}

void SaleWindow::_finish_and_reset()
{
    cart_.clear();
    set_overall_discount(0.0);
    set_paid_text(QStringLiteral("0"));
    payment_->comment_field()->clear();
    // The first entry is always "Walk-in Customer".
    payment_->customer_box()->setCurrentIndex(0);
    refresh_all();
    // The tiles show the stock the sale has just lowered.
    refresh_tile_stock();
    payment_->paid_field()->setFocus();
}

} // namespace pos::ui
