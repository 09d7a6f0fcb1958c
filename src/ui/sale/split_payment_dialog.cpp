/*
 * Collects a payment as rows of method, amount and remove button, and lets the user accept once
 * the amounts cover the total due. rows_ is the record of the rows: add_row and remove_row keep it
 * in step with the layout, and tendered() sums the boxes afresh at each call. A changed amount, a
 * new row and a removed row all lead to update_status, which shows what is still due or the
 * change. confirm puts the same sum through the same settles() test, so the status line and the
 * button agree.
 */
#include "ui/sale/split_payment_dialog.h"

#include "core/app/currency.h"
#include "core/sales/tender.h"
#include "ui/common/number_box.h"
#include "ui/common/prompts.h"
#include "ui/common/tones.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace pos::ui {

// The rows layout and the status label must exist before the closing add_row, which inserts into
// the one and writes to the other. A total due of 1,250,000 opens with a row of 1,000,000 and
// leaves 250,000 for further rows.
SplitPaymentDialog::SplitPaymentDialog(QWidget* parent, double total_due)
    : QDialog(parent)
    , total_due_(total_due)
{
    setWindowTitle(QStringLiteral("Take Payment"));
    resize(480, 420);

    auto* layout = new QVBoxLayout(this);

    auto* title = new QLabel(QStringLiteral("Total Due: %1").arg(fmt_money(total_due_)), this);
    title->setObjectName(QStringLiteral("pageTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 22px;"));
    layout->addWidget(title);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* rows_host = new QWidget(scroll);
    rows_layout_ = new QVBoxLayout(rows_host);
    // This stretch must stay the layout's last item, because add_row inserts at count() - 1.
    rows_layout_->addStretch(1);
    scroll->setWidget(rows_host);
    layout->addWidget(scroll, 1);

    add_button_ = new QPushButton(QStringLiteral("+ Add Payment Method"), this);
    // Push buttons in a dialog are auto-default unless told otherwise; with that off here, Return
    // stays with Confirm.
    add_button_->setAutoDefault(false);
    connect(add_button_, &QPushButton::clicked, this, [this] { add_row(); });
    layout->addWidget(add_button_);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("splitStatus"));
    status_->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 600;"));
    layout->addWidget(status_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    confirm_button_ = new QPushButton(QStringLiteral("Confirm Payment"), this);
    set_tone(confirm_button_, Tone::Confirm);
    confirm_button_->setDefault(true);
    connect(confirm_button_, &QPushButton::clicked, this, &SplitPaymentDialog::confirm);
    cancel_button_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_button_->setAutoDefault(false);
    connect(cancel_button_, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(confirm_button_);
    buttons->addWidget(cancel_button_);
    layout->addLayout(buttons);

    // The box rounds to two decimals and cannot hold more than its maximum; the rest goes in further rows.
    add_row(QStringLiteral("cash"), std::clamp(total_due_, 0.0, MAX_AMOUNT));
}

// The row's widget starts without a parent; inserting it into the layout gives it to the scroll
// area's host widget, which then owns it.
void SplitPaymentDialog::add_row(const QString& method, double amount)
{
    Row row;
    row.widget = new QWidget;
    auto* h = new QHBoxLayout(row.widget);
    h->setContentsMargins(0, 0, 0, 0);

    row.method = new QComboBox(row.widget);
    row.method->addItems({ QStringLiteral("cash"), QStringLiteral("card"), QStringLiteral("other") });
    // The box is not editable, so a method outside the three items changes nothing and "cash"
    // stays selected.
    row.method->setCurrentText(method);

    row.amount = new QDoubleSpinBox(row.widget);
    use_plain_numbers(row.amount);
    // The range comes before the value: a new spin box stops at 99.99 and would cut a larger
    // amount down to that.
    row.amount->setRange(0.0, MAX_AMOUNT);
    row.amount->setDecimals(2);
    row.amount->setValue(amount);

    row.remove = new QPushButton(QStringLiteral("✕"), row.widget);
    row.remove->setFixedWidth(36);
    row.remove->setAutoDefault(false);
    set_tone(row.remove, Tone::Remove);
    row.remove->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold; padding: 0;"));

    h->addWidget(row.method, 1);
    h->addWidget(row.amount, 1);
    h->addWidget(row.remove);

    connect(row.amount, &QDoubleSpinBox::valueChanged, this, [this] { update_status(); });
    // The row is found again by its button, not by an index, since indexes shift when an earlier
    // row goes.
    QPushButton* button = row.remove;
    connect(button, &QPushButton::clicked, this, [this, button] { remove_row(button); });

    // Rows go above the stretch that keeps them at the top.
    rows_layout_->insertWidget(rows_layout_->count() - 1, row.widget);
    // Stored before the status is updated, so that the new amount is counted.
    rows_.push_back(row);
    update_status();
}

void SplitPaymentDialog::remove_row(QPushButton* button)
{
    if (rows_.size() <= 1) {
        prompts().information(
            this, QStringLiteral("At Least One Row"), QStringLiteral("Keep at least one payment method."));
        return;
    }
    auto it = std::find_if(rows_.begin(), rows_.end(), [button](const Row& r) { return r.remove == button; });
    if (it == rows_.end()) return;
    // Kept aside because erase invalidates the iterator.
    QWidget* widget = it->widget;
    rows_.erase(it);
    rows_layout_->removeWidget(widget);
    // Deferred: the clicked button belongs to this row and is still inside its signal.
    widget->hide();
    widget->deleteLater();
    update_status();
}

double SplitPaymentDialog::tendered() const
{
    double sum = 0.0;
    for (const Row& r : rows_)
        sum += r.amount->value();
    return sum;
}

// With 100 due, rows of 60 and 15 show 25 remaining; raising the 15 to 50 makes 110 and shows the
// change instead.
void SplitPaymentDialog::update_status()
{
    const double paid = tendered();
    QString text;
    const char* tone = "settled";
    if (!settles(paid, total_due_)) {
        text = QStringLiteral("Remaining due: %1").arg(fmt_money(total_due_ - paid));
        tone = "short";
    } else {
        text = gives_change(paid, total_due_)
            ? QStringLiteral("Change due: %1").arg(fmt_money(change_due(paid, total_due_)))
            : QStringLiteral("Exact amount.");
    }
    status_->setText(text);
    set_text_tone(status_, tone);
}

// When the sum falls short the dialog stays open with its rows untouched.
void SplitPaymentDialog::confirm()
{
    if (!settles(tendered(), total_due_)) {
        prompts().warning(this, QStringLiteral("Insufficient Payment"),
            QStringLiteral("Total tendered is less than the amount due."));
        return;
    }
    accept();
}

// Amounts are handed back as entered, with the change not taken off any of them. Two cash rows
// stay two pairs.
std::pair<std::vector<PaymentPair>, double> SplitPaymentDialog::get_payments() const
{
    std::vector<PaymentPair> pairs;
    for (const Row& r : rows_) {
        const double amount = r.amount->value();
        if (amount > 0.0) pairs.push_back({ r.method->currentText(), amount });
    }
    return { pairs, change_due(tendered(), total_due_) };
}

} // namespace pos::ui
