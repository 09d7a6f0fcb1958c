/*
 * Shows one sale as a fixed snapshot. The constructor does all the work: it loads the sale, copies
 * its values as text into labels and two table models, and sizes the payments table last. The
 * loaded sale is not kept, so later changes to it don't appear. When the sale is missing, the
 * constructor stops early and found() stays false.
 */
#include "ui/reports/invoice_detail_dialog.h"

#include "core/app/currency.h"
#include "core/app/number_format.h"
#include "core/reports/reports.h"
#include "ui/common/table_view.h"
#include "ui/common/text_table_model.h"
#include "ui/common/tones.h"
#include "ui/reports/detail_parts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace pos::ui {

InvoiceDetailDialog::InvoiceDetailDialog(QWidget* parent, qint64 sale_id)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Invoice Detail"));
    setModal(true);
    resize(480, 560);
    auto* layout = new QVBoxLayout(this);
    const std::optional<InvoiceDetail> sale = load_invoice_detail(sale_id);
    if (!sale) {
        layout->addWidget(make_plain_label(QStringLiteral("Invoice not found."), this));
        layout->addStretch(1);
        // The widget pointers stay nullptr on this path and there is no OK button, so check
        // found() before using the accessors.
        return;
    }
    found_ = true;
    header_ = detail_header(QStringLiteral("Invoice ") + sale->invoice_no,
        { QStringLiteral("Date: ") + report_datetime(sale->created_at),
            QStringLiteral("Cashier: ") + or_dash(sale->cashier),
            QStringLiteral("Customer: ") + customer_display_name(sale->customer_name) },
        this);
    layout->addWidget(header_);

    // "Charged" shows the unit price after a tier or a discount, where it differs from the base price.
    lines_
        = new TextTableModel({ QStringLiteral("Product"), QStringLiteral("Qty"), QStringLiteral("Unit Price"),
                                 QStringLiteral("Charged"), QStringLiteral("Line Total") },
            this);
    std::vector<TextTableModel::Row> line_rows;
    for (const InvoiceDetail::Line& l : sale->lines) {
        // Empty when the charged price equals the unit price, which leaves the cell blank. A 10.00
        // item sold at 9.00 shows 9.00 here.
        const std::optional<double> charged = charged_price_if_different(l);
        line_rows.push_back({ { or_dash(l.product), fmt_general(l.qty), fmt_money(l.unit_price),
            charged ? fmt_money(*charged) : QString(), fmt_money(l.line_total) } });
    }
    lines_->set_rows(std::move(line_rows));
    layout->addWidget(detail_table(lines_, this), 1);

    layout->addWidget(bold_plain_label(QStringLiteral("Payments"), this));
    payments_ = new TextTableModel({ QStringLiteral("Method"), QStringLiteral("Amount") }, this);
    std::vector<TextTableModel::Row> paid_rows;
    for (const InvoiceDetail::Paid& p : sale->payments)
        paid_rows.push_back({ { capitalized(p.method), fmt_money(p.amount) } });
    // Counted before the move below, which leaves paid_rows without a dependable size.
    const int paid_count = int(paid_rows.size());
    payments_->set_rows(std::move(paid_rows));
    // Kept in a member because its height can only be set at the end, once the dialog is polished.
    payments_view_ = detail_table(payments_, this);
    // A split payment's rows all show; the lines table above takes the rest of the height.
    payments_view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(payments_view_);

    totals_ = make_plain_label(QStringLiteral("Subtotal: ") + fmt_money(sale->subtotal)
            + QStringLiteral("   Discount: ") + fmt_money(sale->discount) + QStringLiteral("   Tax: ")
            + fmt_money(sale->tax),
        this);
    layout->addWidget(totals_);
    grand_total_ = bold_plain_label(QStringLiteral("Grand Total: ") + fmt_money(sale->grand_total), this);
    layout->addWidget(grand_total_);
    // Without notes no label is made and comment_ stays nullptr.
    if (!sale->notes.isEmpty()) {
        comment_ = make_plain_label(QStringLiteral("Comment: ") + sale->notes, this);
        comment_->setWordWrap(true);
        layout->addWidget(comment_);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    ensurePolished(); // the header's height depends on the look
    // At least one row keeps the table from shrinking to its bare header, and the upper limit
    // leaves room for the lines: 0 payments give a height of 1 row, 2 give 2, and 7 give 4 with
    // the rest reached by scrolling. The horizontal scroll bar is off because it would take its
    // space out of this exact height.
    fit_height_to_rows(payments_view_, std::clamp(paid_count, 1, MAX_PAYMENT_ROWS_SHOWN));
}

} // namespace pos::ui
