/*
 * Shows the cart as a four-column table with the totals beneath it, and passes the clicks on its
 * two buttons on as signals. It keeps no cart of its own: show_cart, show_totals and
 * show_next_invoice write what they are given into cells and labels. Width is the hard part:
 * fit_columns runs after each show_cart and each resize, and shrinks the font of the Unit and
 * Total columns before it cuts the columns themselves. The chosen size is kept in
 * amount_point_size_, where 0 stands for the table's own font, and new cells receive it through
 * amount_font.
 */
#include "ui/sale/totals_panel.h"

#include "core/app/currency.h"
#include "core/sales/amount_pricing.h"
#include "ui/common/tones.h"
#include "ui/sale/column_fit.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace pos::ui {

namespace {

// Sets one cell, reusing its item: a cell whose text stays the same costs nothing.
QTableWidgetItem* set_cell(QTableWidget* table, int row, int column, const QString& text, bool amount = false,
    const QVariant& amount_font = {})
{
    // Flags, alignment and font are set only when the item is created; for an existing cell the
    // last two arguments have no effect. Later font changes reach such cells through
    // set_amount_point_size.
    QTableWidgetItem* item = table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem(text);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        // Amounts are right-aligned, so a column of prices reads down, in the amounts' present font.
        if (amount) {
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (amount_font.isValid()) item->setData(Qt::FontRole, amount_font);
        }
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
    // Without a scroll bar, a column pushed past the edge would be out of reach, so fit_columns
    // has to make the widths add up.
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table_->setWordWrap(false);
    table_->setTextElideMode(Qt::ElideRight);
    QHeaderView* header = table_->horizontalHeader();
    // Also the floor that fit_columns reads back when it shares out the width.
    header->setMinimumSectionSize(45);
    // Item takes whatever the three fixed columns leave, so widening an amount column narrows the
    // name.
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
    // Returns just the value label, as the caption never changes. The totals appear in the order
    // of the calls below.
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

    // Comes last because it writes to labels created above. The invoice label stays empty until
    // show_next_invoice is called.
    show_totals(Totals {}, 0);
}

// Row r shows cart[r], which is what lets current_row() serve as an index into the cart. When a
// middle line is removed, the rows below take over their neighbours' texts and the surplus last
// row is dropped.
void TotalsPanel::show_cart(const std::vector<CartLine>& cart)
{
    // Updates stay on: reused cells repaint only where their text changed, whereas switching updates off
    // and on again repaints every visible cell of the table.
    table_->setRowCount(int(cart.size()));
    const QVariant font = amount_font();
    for (int r = 0; r < int(cart.size()); ++r) {
        const CartLine& line = cart[size_t(r)];
        QTableWidgetItem* name = set_cell(table_, r, 0, line.product.name);
        // The tooltip carries the name because the cell neither wraps nor shows more than fits.
        const QString tip = plain_tooltip(line.product.name);
        if (name->toolTip() != tip) name->setToolTip(tip);
        set_cell(table_, r, 1, fmt_qty(line.qty));
        set_cell(table_, r, 2, fmt_money(line.unit_price()), true, font);
        set_cell(table_, r, 3, fmt_money(line.line_total()), true, font);
    }
    // Fitted after all cells are filled, since the widths are measured from their texts.
    fit_columns();
}

double TotalsPanel::amount_point_size() const
{
    return amount_point_size_ > 0.0 ? amount_point_size_ : table_->font().pointSizeF();
}

// An invalid variant means no font of its own: stored under FontRole, it returns a cell to the
// table's font.
QVariant TotalsPanel::amount_font() const
{
    if (amount_point_size_ <= 0.0) return {};
    QFont font = table_->font();
    font.setPointSizeF(amount_point_size_);
    return font;
}

void TotalsPanel::set_amount_point_size(double point_size)
{
    // With a table font of 10 points, a request for 10 or more is stored as 0, and 8.5 is stored
    // as it is.
    const double wanted = point_size >= table_->font().pointSizeF() ? 0.0 : point_size;
    if (wanted == amount_point_size_) return;
    amount_point_size_ = wanted;
    const QVariant font = amount_font();
    for (int r = 0; r < table_->rowCount(); ++r)
        for (int c : { 2, 3 })
            if (QTableWidgetItem* item = table_->item(r, c)) item->setData(Qt::FontRole, font);
}

// Example: a viewport of 400, Qty at 58 and an item_min of 83 leave 259 for the amounts. If they
// take 300 at 10 points, the estimate is 8.63, rounded down to 8.5. The estimate can also rise, so
// the font grows back once a long amount has left the cart.
void TotalsPanel::fit_columns()
{
    const auto fit_amounts = [this] {
        fit_column_to_widest_text(table_, 2);
        fit_column_to_widest_text(table_, 3);
    };
    fit_amounts();
    const int room = table_->viewport()->width();
    // There is nothing to divide without a visible width; the next resize or refresh fits again.
    if (room <= 0) return;
    QHeaderView* header = table_->horizontalHeader();
    // About ten characters of name, with the cell's padding and grid line.
    const int item_min = std::max(
        header->minimumSectionSize(), QFontMetrics(table_->font()).averageCharWidth() * ITEM_MIN_CHARS + 13);
    const int amounts_room = room - header->sectionSize(1) - item_min;
    // Read from the header at each call, because every fit changes the widths.
    const auto amounts = [header] { return header->sectionSize(2) + header->sectionSize(3); };

    // The size that makes the amounts fill their room, estimated from the present one, in half points,
    // never above the table's own size nor below seven tenths of it.
    const double own = table_->font().pointSizeF();
    // Rounded down to a half point: a table font of 9 gives 6.3, hence 6.0, and one of 10 gives
    // 7.0.
    const double smallest = std::max(6.0, std::floor(own * 0.7 * 2.0) / 2.0);
    const double current = amount_point_size();
    // The lower bounds of 1 prevent a division by zero and turn a negative room into a tiny
    // estimate, which the clamp lifts to the smallest size.
    const double estimate = current * double(std::max(1, amounts_room)) / double(std::max(1, amounts()));
    double size = std::clamp(std::floor(estimate * 2.0) / 2.0, smallest, own);
    if (size != current) {
        set_amount_point_size(size);
        fit_amounts();
    }
    // Padding and the headers do not shrink with the font.
    while (amounts() > amounts_room && size > smallest) {
        // If 8.5 points still measure 262 against a room of 259, 8.0 is tried next. The columns
        // must be fitted again each time, or the loop would test old widths.
        size = std::max(smallest, size - 0.5);
        set_amount_point_size(size);
        fit_amounts();
    }
    if (amounts() <= amounts_room) return;
    // Amounts too long even in the smallest font share what the Qty column and a narrow Item column
    // leave, so that the table never scrolls sideways.
    const int left = room - header->sectionSize(1) - header->minimumSectionSize();
    const int unit = header->sectionSize(2);
    const int total = header->sectionSize(3);
    // Here Item may shrink to the header's minimum, below item_min. Amounts that fit under that
    // looser limit keep their full width.
    if (unit + total <= left || left <= 0) return;
    // Shared in proportion to the measured widths: with 197 left, 120 and 180 become 78 and 119.
    // The division rounds down and Total receives the remainder.
    const int unit_share = std::max(header->minimumSectionSize(), left * unit / (unit + total));
    header->resizeSection(2, unit_share);
    header->resizeSection(3, std::max(header->minimumSectionSize(), left - unit_share));
}

// A new panel width changes the room for the amounts even when the cart stays the same.
void TotalsPanel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    fit_columns();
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

// An absent number shows as a dash, with the reason in the tooltip. An empty error clears the
// tooltip of an earlier failure.
void TotalsPanel::show_next_invoice(std::optional<qint64> next, const QString& error)
{
    next_invoice_->setText(
        QStringLiteral("Next Invoice #: ") + (next ? QString::number(*next) : QStringLiteral("—")));
    next_invoice_->setToolTip(
        error.isEmpty() ? QString() : plain_tooltip(QStringLiteral("Could not count the sales: ") + error));
}

// Gives -1 when no row is current, so check it before using it as a cart index.
int TotalsPanel::current_row() const
{
    return table_->currentRow();
}

} // namespace pos::ui
