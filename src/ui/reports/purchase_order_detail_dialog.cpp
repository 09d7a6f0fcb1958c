/*
 * Builds the whole view of one purchase order in the constructor, from a single read of the order.
 * Widgets go into one vertical layout in reading order: header, line table, total, optional notes
 * and the OK button. Texts are formatted once here, so an open dialog does not follow later
 * changes to the order.
 */
#include "ui/reports/purchase_order_detail_dialog.h"

#include "core/app/currency.h"
#include "core/app/number_format.h"
#include "core/reports/reports.h"
#include "ui/common/table_view.h"
#include "ui/common/text_table_model.h"
#include "ui/common/tones.h"
#include "ui/reports/detail_parts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace pos::ui {

PurchaseOrderDetailDialog::PurchaseOrderDetailDialog(QWidget* parent, qint64 po_id)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Purchase Order Detail"));
    setModal(true);
    resize(480, 480);
    auto* layout = new QVBoxLayout(this);
    const std::optional<PurchaseOrderDetail> po = load_purchase_order_detail(po_id);
    // This early return leaves found_ false and the label and model pointers null, so a caller
    // checks found() before using them.
    if (!po) {
        layout->addWidget(make_plain_label(QStringLiteral("Purchase order not found."), this));
        layout->addStretch(1);
        return;
    }
    found_ = true;
    header_ = detail_header(QStringLiteral("PO ") + po->po_number,
        { QStringLiteral("Supplier: ") + or_dash(po->supplier), QStringLiteral("Status: ") + po->status,
            QStringLiteral("Order Date: ") + report_local_date(po->order_date),
            QStringLiteral("Created By: ") + or_dash(po->created_by) },
        this);
    layout->addWidget(header_);

    lines_ = new TextTableModel({ QStringLiteral("Product"), QStringLiteral("Qty Ordered"),
                                    QStringLiteral("Qty Received"), QStringLiteral("Unit Cost") },
        this);
    // Cells follow the order of the four headings above. No row id is given, because nothing is
    // opened from these rows.
    std::vector<TextTableModel::Row> rows;
    for (const PurchaseOrderDetail::Line& l : po->lines)
        rows.push_back({ { or_dash(l.product), fmt_general(l.qty_ordered), fmt_general(l.qty_received),
            fmt_money(l.unit_cost) } });
    lines_->set_rows(std::move(rows));
    // The stretch of 1 gives spare height to the table, while the total and notes keep their
    // natural size.
    layout->addWidget(detail_table(lines_, this), 1);

    total_ = bold_plain_label(QStringLiteral("Total Order Value: ") + fmt_money(po->total), this);
    layout->addWidget(total_);
    if (!po->notes.isEmpty()) {
        notes_ = make_plain_label(QStringLiteral("Notes: ") + po->notes, this);
        // Wrapping keeps a long note within the dialog instead of widening it.
        notes_->setWordWrap(true);
        layout->addWidget(notes_);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

} // namespace pos::ui
