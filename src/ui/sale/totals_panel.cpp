#include "ui/sale/totals_panel.h"

#include "core/app/currency.h"
#include "core/sales/amount_pricing.h"
#include "ui/common/tones.h"
#include "ui/sale/column_fit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pos::ui {

namespace {

// Sets one cell, reusing its item: a cell whose text stays the same costs nothing.
QTableWidgetItem* set_cell(QTableWidget* table, int row, int column, const QString& text, bool amount = false)
{
    QTableWidgetItem* item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem(text);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        // Amounts are right-aligned, so a column of prices reads down.
        if (amount) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(row, column, item);
    } else if (item->text() != text) {
        item->setText(text);
    }
    return item;
}

} // namespace

TotalsPanel::TotalsPanel(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("saleTotalsPanel"));
    setMinimumWidth(350);
    setMaximumWidth(430);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(18, 16, 18, 16);
    v->setSpacing(10);

    v->addWidget(make_caption(QStringLiteral("Cart")));

    table_ = new QTableWidget(0, 4);
    table_->setHorizontalHeaderLabels(
        { QStringLiteral("Item"), QStringLiteral("Qty"), QStringLiteral("Unit"), QStringLiteral("Total") });
    table_->verticalHeader()->setVisible(false);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setWordWrap(false);
    table_->setTextElideMode(Qt::ElideRight);
    QHeaderView* header = table_->horizontalHeader();
    header->setMinimumSectionSize(45);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Fixed);
    header->resizeSection(1, 58);
    // Sized to their contents once per refresh (show_cart), not again for every cell set.
    header->setSectionResizeMode(2, QHeaderView::Fixed);
    header->setSectionResizeMode(3, QHeaderView::Fixed);
    v->addWidget(table_, 1);

    auto* buttons = new QHBoxLayout;
    edit_qty_ = new QPushButton(QStringLiteral("Edit Qty"));
    remove_ = make_button(QStringLiteral("Remove"), Tone::Remove);
    connect(edit_qty_, &QPushButton::clicked, this, &TotalsPanel::edit_qty_clicked);
    connect(remove_, &QPushButton::clicked, this, &TotalsPanel::remove_clicked);
    buttons->addWidget(edit_qty_);
    buttons->addWidget(remove_);
    v->addLayout(buttons);

    v->addWidget(make_separator());
    auto add_line = [v](const QString& text) {
        auto* row = new QHBoxLayout;
        auto* name = new QLabel(text);
        name->setObjectName(QStringLiteral("totalsLine"));
        auto* value = new QLabel;
        value->setObjectName(QStringLiteral("totalsLineValue"));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(name);
        row->addStretch(1);
        row->addWidget(value);
        v->addLayout(row);
        return value;
    };
    total_ = add_line(QStringLiteral("Total"));
    discount_ = add_line(QStringLiteral("Discount"));
    sub_total_ = add_line(QStringLiteral("Sub Total"));
    tax_ = add_line(QStringLiteral("Tax"));
    v->addWidget(make_separator());

    auto* payable_row = new QHBoxLayout;
    auto* payable = new QLabel(QStringLiteral("Total Payable"));
    payable->setStyleSheet(QStringLiteral("font-size: 12pt; font-weight: bold;"));
    total_payable_ = new QLabel;
    total_payable_->setObjectName(QStringLiteral("totalPayableValue"));
    total_payable_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    payable_row->addWidget(payable);
    payable_row->addStretch(1);
    payable_row->addWidget(total_payable_);
    v->addLayout(payable_row);

    item_types_ = new QLabel;
    item_types_->setProperty("role", QStringLiteral("hint"));
    // 8px more than the layout's spacing sets the counts apart from the total payable.
    item_types_->setContentsMargins(0, 8, 0, 0);
    v->addWidget(item_types_);
    next_invoice_ = new QLabel;
    next_invoice_->setProperty("role", QStringLiteral("hint"));
    v->addWidget(next_invoice_);

    show_totals(Totals {}, 0);
}

void TotalsPanel::show_cart(const std::vector<CartLine>& cart)
{
    // Updates stay on: reused cells repaint only where their text changed, whereas switching updates off
    // and on again repaints every visible cell of the table.
    table_->setRowCount(int(cart.size()));
    for (int r = 0; r < int(cart.size()); ++r) {
        const CartLine& line = cart[size_t(r)];
        QTableWidgetItem* name = set_cell(table_, r, 0, line.product.name);
        const QString tip = plain_tooltip(line.product.name);
        if (name->toolTip() != tip) name->setToolTip(tip);
        set_cell(table_, r, 1, fmt_qty(line.qty));
        set_cell(table_, r, 2, fmt_money(line.unit_price()), true);
        set_cell(table_, r, 3, fmt_money(line.line_total()), true);
    }
    fit_column_to_widest_text(table_, 2);
    fit_column_to_widest_text(table_, 3);
}

void TotalsPanel::show_totals(const Totals& totals, int line_count)
{
    total_->setText(fmt_money(totals.raw_total));
    discount_->setText(fmt_money(totals.combined_discount));
    sub_total_->setText(fmt_money(totals.sub_total));
    tax_->setText(fmt_money(totals.tax_total));
    total_payable_->setText(fmt_money_unbroken(totals.total_payable));
    item_types_->setText(QStringLiteral("Total Item Types: %1").arg(line_count));
}

void TotalsPanel::show_next_invoice(std::optional<qint64> next, const QString& error)
{
    next_invoice_->setText(
        QStringLiteral("Next Invoice #: ") + (next ? QString::number(*next) : QStringLiteral("—")));
    next_invoice_->setToolTip(
        error.isEmpty() ? QString() : QStringLiteral("Could not count the sales: ") + error);
}

int TotalsPanel::current_row() const
{
    return table_->currentRow();
}

} // namespace pos::ui
