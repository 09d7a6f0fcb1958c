/*
 * Lets the cashier enter either an amount of money or a quantity and works out the other. Both
 * boxes feed qty_, which is the dialog's result, and the boxes only display it. Each change
 * handler sets updating_ while it writes to the other box, so that the write does not come back as
 * a new entry, and then refreshes the note.
 */
#include "ui/sale/amount_sale_dialog.h"

#include "core/app/currency.h"
#include "core/app/number_format.h"
#include "core/sales/amount_pricing.h"
#include "ui/common/number_box.h"
#include "ui/common/tones.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pos::ui {

namespace {

// Makes a box without a parent; the dialog adopts it when the grid layout is added.
QDoubleSpinBox* number_box(int decimals)
{
    auto* box = new QDoubleSpinBox;
    use_plain_numbers(box);
    box->setDecimals(decimals);
    box->setRange(0.0, AmountSaleDialog::MAX_VALUE);
    box->setMinimumHeight(40);
    box->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    // With tracking on, valueChanged is emitted while the user types, which lets the other box and
    // the note follow each keystroke.
    box->setKeyboardTracking(true);
    return box;
}

} // namespace

QString AmountSaleDialog::unit_label(const Product& product)
{
    if (!product.unit) return QStringLiteral("unit");
    // A code that is missing or empty falls through to the unit's name.
    if (product.unit->code && !product.unit->code->isEmpty()) return *product.unit->code;
    return product.unit->name;
}

AmountSaleDialog::AmountSaleDialog(QWidget* parent, const Product& product, double current_qty)
    : QDialog(parent)
    , product_(product)
    , unit_(unit_label(product))
{
    setWindowTitle(QStringLiteral("Sell by amount — ") + product.name);
    setMinimumWidth(380);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);

    QLabel* name = make_plain_label(product.name);
    name->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 700;"));
    layout->addWidget(name);
    // "%2" stands twice in the text, so the unit is filled in both after the price and after the
    // stock.
    info_ = make_plain_label(QStringLiteral("Price: %1 per %2    |    In stock: %3 %2")
                                 .arg(fmt_money(product.sale_price), unit_, fmt_qty(product.stock_qty)));
    info_->setProperty("role", QStringLiteral("hint"));
    info_->setStyleSheet(QStringLiteral("font-size: 9.5pt;"));
    layout->addWidget(info_);

    auto* boxes = new QGridLayout;
    amount_ = number_box(2);
    amount_->setPrefix(get_currency_symbol());
    qty_box_ = number_box(3);
    qty_box_->setSuffix(QLatin1Char(' ') + unit_);
    boxes->addWidget(new QLabel(QStringLiteral("Amount")), 0, 0);
    boxes->addWidget(amount_, 0, 1);
    boxes->addWidget(new QLabel(QStringLiteral("Quantity")), 1, 0);
    boxes->addWidget(qty_box_, 1, 1);
    boxes->setColumnStretch(1, 1);
    layout->addLayout(boxes);

    auto* quick_row = new QHBoxLayout;
    for (double amount : QUICK_AMOUNTS) {
        auto* b = new QPushButton(QString::number(amount, 'g', 10));
        b->setObjectName(QStringLiteral("denomButton"));
        // A click leaves the keyboard focus where it was, so typing can go on in the same box.
        b->setFocusPolicy(Qt::NoFocus);
        // Setting the value runs on_amount_changed just as typing does, so the quantity follows by
        // the same path. The amount is captured by value because the loop variable is gone by the
        // time of the click.
        connect(b, &QPushButton::clicked, this, [this, amount] { amount_->setValue(amount); });
        quick_row->addWidget(b);
        quick_.push_back(b);
    }
    layout->addLayout(quick_row);

    note_ = new QLabel;
    note_->setWordWrap(true);
    note_->setStyleSheet(QStringLiteral("font-size: 9.5pt;"));
    layout->addWidget(note_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &AmountSaleDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &AmountSaleDialog::reject);
    layout->addWidget(buttons);

    // Starts from an existing quantity, if there is one. The change signals are connected only
    // below, so these writes do not reach the handlers, and qty_ takes current_qty itself and not
    // the three decimals shown in the box.
    if (current_qty > 0) {
        updating_ = true;
        qty_box_->setValue(current_qty);
        amount_->setValue(round_half_even(amount_for_qty(product_, current_qty), 2));
        qty_ = current_qty;
        updating_ = false;
    }
    connect(amount_, &QDoubleSpinBox::valueChanged, this, &AmountSaleDialog::on_amount_changed);
    connect(qty_box_, &QDoubleSpinBox::valueChanged, this, &AmountSaleDialog::on_qty_changed);
    amount_->setFocus();
    // The whole amount is selected, so the first digit typed replaces it.
    amount_->selectAll();
    refresh_note();
}

void AmountSaleDialog::on_amount_changed(double amount)
{
    if (updating_) return;
    // Without this guard, setting the quantity box would run on_qty_changed with the rounded
    // value. A quantity of 0.333333 would become 0.333, and the amount being typed would be
    // overwritten.
    updating_ = true;
    qty_ = qty_for_amount(product_, amount);
    qty_box_->setValue(qty_); // shows three decimals; qty_ keeps all six
    updating_ = false;
    refresh_note();
}

// The opposite direction: the quantity is kept as entered, and the amount is derived from it and
// rounded to the two decimals its box can show.
void AmountSaleDialog::on_qty_changed(double qty)
{
    if (updating_) return;
    updating_ = true;
    qty_ = qty;
    amount_->setValue(round_half_even(amount_for_qty(product_, qty), 2));
    updating_ = false;
    refresh_note();
}

void AmountSaleDialog::set_note(const QString& text, const char* tone)
{
    note_->setText(text);
    set_text_tone(note_, tone);
}

void AmountSaleDialog::refresh_note()
{
    if (qty_ <= 0) {
        set_note(QStringLiteral("Enter an amount or a quantity."), "hint");
        return;
    }
    // The unit price is asked for this very quantity, so it is worked out again on each change and
    // need not equal the sale price in the line above the boxes.
    QString text = QStringLiteral("%1 %2 at %3 per %2")
                       .arg(fmt_qty(qty_), unit_, fmt_money(price_for_qty(product_, qty_)));
    // More than the stock is only pointed out here; accept() does not refuse it.
    if (qty_ > product_.stock_qty) {
        text += QStringLiteral("\nOnly %1 %2 in stock — check the quantity before continuing.")
                    .arg(fmt_qty(product_.stock_qty), unit_);
        set_note(text, "due");
    } else {
        set_note(text, "change");
    }
}

void AmountSaleDialog::accept()
{
    // Keeps the dialog open with a note when there is no quantity, so an accepted dialog has qty_
    // above 0. Ok arrives here through the button box.
    if (qty_ <= 0) {
        set_note(QStringLiteral("Enter an amount or a quantity greater than zero."), "due");
        return;
    }
    QDialog::accept();
}

} // namespace pos::ui
