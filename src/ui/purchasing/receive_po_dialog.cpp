/*
 * Shows the lines of one purchase order with a quantity box each and turns the boxes into a list
 * of quantities to receive. The constructor reads the order into order_ once, and everything after
 * that works from this copy. Table rows and order_.lines share the same index, which is how a box
 * finds its line again. The dialog writes nothing to the database: after OK the caller collects
 * get_receive_quantities() and does the receiving.
 */
#include "ui/purchasing/receive_po_dialog.h"

#include "core/app/currency.h"
#include "core/app/number_format.h"
#include "core/app/quantities.h"
#include "core/db/database.h"
#include "ui/common/number_box.h"
#include "ui/common/tones.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace pos::ui {

namespace {

constexpr int ROW_HEIGHT = 46;
// Position of "Receive Now" among the header labels. The column sizing, the placing of the boxes
// and receive_box() all use it, so it must move together with the label.
constexpr int RECEIVE_COLUMN = 3;
constexpr int RECEIVE_COLUMN_WIDTH = 120;
// Kept below RECEIVE_COLUMN_WIDTH so that the box fits its column: 100 of 120 pixels.
constexpr int RECEIVE_BOX_MIN_WIDTH = 100;

// The "Receive Now" boxes keep this one dark look in both themes, arrows, button separators and selected
// text included, so a selected number stays readable in the light look (the only colours this dialog sets).
const QString RECEIVE_BOX_STYLE = QStringLiteral(
    "QDoubleSpinBox { background-color: #1a2130; color: #f1f5f9; border: 1px solid #3b82f6;"
    " border-radius: 4px; padding: 4px; selection-background-color: #3b82f6; selection-color: #ffffff; }"
    "QDoubleSpinBox::up-button, QDoubleSpinBox::down-button { border-left: 1px solid #2b3648;"
    " background: transparent; }"
    "QDoubleSpinBox::up-button:hover, QDoubleSpinBox::down-button:hover { background-color: #263349; }"
    "QDoubleSpinBox::up-arrow { image: url(:/theme/arrow_up_dark.png); }"
    "QDoubleSpinBox::down-arrow { image: url(:/theme/arrow_down_dark.png); }"
    "QDoubleSpinBox::up-arrow:disabled, QDoubleSpinBox::up-arrow:off"
    " { image: url(:/theme/arrow_up_disabled_dark.png); }"
    "QDoubleSpinBox::down-arrow:disabled, QDoubleSpinBox::down-arrow:off"
    " { image: url(:/theme/arrow_down_disabled_dark.png); }");

// Makes a cell that can't be edited. The caller hands it to the table with setItem(), which takes
// ownership.
QTableWidgetItem* text_item(const QString& text, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* item = new QTableWidgetItem(text);
    // Setting the flags outright drops Qt::ItemIsEditable, which a new QTableWidgetItem has by
    // default.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(alignment);
    return item;
}

} // namespace

ReceivePODialog::ReceivePODialog(QWidget* parent, qint64 po_id)
    : QDialog(parent)
{
    auto loaded = load_po_for_receiving(po_id);
    // Throwing from the constructor means that no dialog exists for a missing order, so the other
    // methods can count on order_ being filled.
    if (!loaded) throw DbError(QStringLiteral("purchase order %1 no longer exists").arg(po_id));
    order_ = std::move(*loaded);

    setWindowTitle(QStringLiteral("Receive Stock"));
    setModal(true);
    resize(600, 400);
    auto* layout = new QVBoxLayout(this);
    heading_ = make_plain_label(
        QStringLiteral("PO ") + order_.po.po_number + QStringLiteral(" — ") + order_.supplier_name, this);
    layout->addWidget(heading_);

    table_ = new QTableWidget(int(order_.lines.size()), 5, this);
    table_->setHorizontalHeaderLabels({ QStringLiteral("Product"), QStringLiteral("Ordered"),
        QStringLiteral("Already Received"), QStringLiteral("Receive Now"), QStringLiteral("Unit Cost") });
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->verticalHeader()->setVisible(false);
    // Rows have one fixed height, tall enough for a box with its padding and border, instead of
    // following the text.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(ROW_HEIGHT);
    auto* header = table_->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column : { 1, 2, 4 })
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(RECEIVE_COLUMN, QHeaderView::Fixed);
    header->resizeSection(RECEIVE_COLUMN, RECEIVE_COLUMN_WIDTH);
    header->setHighlightSections(false);

    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // Row n must stay line n: receive_box() and get_receive_quantities() look boxes up by this
    // index, so a row can't be skipped, sorted or moved on its own.
    for (int row = 0; row < int(order_.lines.size()); ++row) {
        const PurchaseOrderItem& item = order_.lines[size_t(row)].item;
        table_->setItem(row, 0, text_item(order_.lines[size_t(row)].product_name));
        table_->setItem(row, 1, text_item(fmt_general(item.qty_ordered), right));
        table_->setItem(row, 2, text_item(fmt_general(item.qty_received), right));
        auto* box = new QDoubleSpinBox(table_);
        use_plain_numbers(box);
        // Range and decimals come before the value, because Qt would otherwise clamp to its
        // default maximum of 99.99 and turn 250 into 99.99. With 10 ordered and 4 received, the
        // box starts at 6.
        box->setRange(0, 1000000);
        box->setDecimals(2);
        box->setValue(qty_left(item.qty_ordered, item.qty_received));
        box->setMinimumWidth(RECEIVE_BOX_MIN_WIDTH);
        box->setAlignment(Qt::AlignCenter);
        box->setStyleSheet(RECEIVE_BOX_STYLE);
        // The table takes ownership of the box, and receive_box() gets it back from this cell.
        table_->setCellWidget(row, RECEIVE_COLUMN, box);
        table_->setItem(row, 4, text_item(fmt_money(item.unit_cost), right));
    }
    layout->addWidget(table_, 1);
    // Typing goes straight into the first box.
    if (!order_.lines.empty()) {
        receive_box(0)->setFocus();
        // With the number selected, the first key typed replaces it instead of adding a digit to
        // it.
        receive_box(0)->selectAll();
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Returns nullptr for a row that has no box, such as one past the last line.
QDoubleSpinBox* ReceivePODialog::receive_box(int row) const
{
    return qobject_cast<QDoubleSpinBox*>(table_->cellWidget(row, RECEIVE_COLUMN));
}

// Boxes holding 6, 0 and 2.5 give two entries, for the first and third lines. The result is empty
// when every box is at 0, which the caller has to expect.
std::vector<ReceiveQuantity> ReceivePODialog::get_receive_quantities() const
{
    std::vector<ReceiveQuantity> out;
    for (int row = 0; row < int(order_.lines.size()); ++row) {
        const double qty = receive_box(row)->value();
        const PurchaseOrderItem& item = order_.lines[size_t(row)].item;
        // The third value is the received quantity as read when the dialog was built, not a fresh
        // one, so it tells the receiver which state the user was looking at.
        if (qty > 0) out.push_back({ item.id, qty, item.qty_received });
    }
    return out;
}

} // namespace pos::ui
