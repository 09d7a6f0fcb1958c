/*
 * Gathers a supplier, notes and a list of lines into a NewPurchaseOrder, without writing it. Lines
 * come from a nested dialog and are kept in lines_, which is the source of both the table and the
 * result. The caller checks has_suppliers() before showing the dialog and calls get_data() once it
 * is accepted.
 */
#include "ui/purchasing/create_po_dialog.h"

#include "core/app/currency.h"
#include "core/app/number_format.h"
#include "core/purchasing/suppliers.h"
#include "ui/common/form_rows.h"
#include "ui/common/list_table.h"
#include "ui/common/prompts.h"
#include "ui/common/run_action.h"
#include "ui/common/table_view.h"
#include "ui/common/text_table_model.h"
#include "ui/purchasing/add_po_item_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

namespace pos::ui {

CreatePODialog::CreatePODialog(QWidget* parent, const User& user)
    : QDialog(parent)
    , user_(user)
    , suppliers_(list_active_suppliers_by_id())
{
    setWindowTitle(QStringLiteral("Create Purchase Order"));
    setModal(true);
    resize(600, 450);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    supplier_ = new QComboBox(this);
    // The id travels as the entry's data, so get_data() needs no lookup by name or index.
    for (const Supplier& s : suppliers_)
        supplier_->addItem(s.name, s.id);
    notes_ = new QLineEdit(this);
    form->addRow(QStringLiteral("Supplier"), supplier_);
    form->addRow(QStringLiteral("Notes"), notes_);
    layout->addLayout(form);

    add_line_ = new QPushButton(QStringLiteral("Add Line Item"), this);
    layout->addWidget(add_line_, 0, Qt::AlignLeft);
    model_ = new TextTableModel(
        { QStringLiteral("Product"), QStringLiteral("Qty"), QStringLiteral("Unit Cost") }, this);
    model_->set_column_alignment(1, Qt::AlignRight | Qt::AlignVCenter);
    model_->set_column_alignment(2, Qt::AlignRight | Qt::AlignVCenter);
    table_ = make_table_view(model_, this, 0);
    new ColumnFit(table_,
        { { .header = QStringLiteral("Product"), .width = 160, .stretch = true },
            { .header = QStringLiteral("Qty"), .width = 90 },
            { .header = QStringLiteral("Unit Cost"), .width = 140, .least = 100 } });
    layout->addWidget(table_, 1);

    // Save is checked before the dialog closes: it does not accept on its own.
    const SaveCancelRow buttons = make_save_cancel_row(this, false);
    save_ = buttons.save;
    // Goes through save() instead of accept(), so an order without lines keeps the dialog open.
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    layout->addLayout(buttons.row);

    connect(add_line_, &QPushButton::clicked, this, [this] { add_line_item(); });
}

void CreatePODialog::add_line_item()
{
    std::unique_ptr<AddPOItemDialog> dialog;
    // The line dialog reads the products while it is being built, so construction runs inside
    // run_action: a failure is reported and this dialog keeps the lines entered so far.
    if (!run_action(this, QStringLiteral("Could not load products: "),
            [&] { dialog = std::make_unique<AddPOItemDialog>(this); }))
        return;
    if (!dialog->has_products()) {
        prompts().warning(
            this, QStringLiteral("No Products"), QStringLiteral("No active products available."));
        return;
    }
    // The dialog is still owned here after it closes, so its widgets can be read for the result.
    if (prompts().exec_dialog(dialog.get()) != QDialog::Accepted) return;
    const NewPoLine line = dialog->get_data();
    // Id 0 means OK was pressed with no product chosen; such a line is ignored without a message.
    if (line.product_id != 0) append_line(line);
}

void CreatePODialog::append_line(const NewPoLine& line)
{
    // Equal products are not merged: adding one with quantity 2 and then 3 gives two lines, not
    // one of 5.
    lines_.push_back(line);
    show_lines();
}

void CreatePODialog::save()
{
    if (lines_.empty()) {
        prompts().warning(this, QStringLiteral("No Items"), QStringLiteral("Add at least one line item."));
        return;
    }
    accept();
}

void CreatePODialog::show_lines()
{
    // Rebuilds the whole table from lines_, so rows keep the order of adding. The row id is the
    // product's, so two lines of one product share it.
    std::vector<TextTableModel::Row> rows;
    for (const NewPoLine& line : lines_)
        rows.push_back({ { line.product_name, fmt_general(line.qty_ordered), fmt_money(line.unit_cost) },
            line.product_id });
    model_->set_rows(std::move(rows));
}

NewPurchaseOrder CreatePODialog::get_data() const
{
    NewPurchaseOrder order;
    // Without a current supplier the entry data is invalid and converts to 0.
    order.supplier_id = supplier_->currentData().toLongLong();
    order.notes = notes_->text().trimmed();
    // A user id of 0 leaves the creator unset instead of storing 0 as a reference.
    if (user_.id != 0) order.created_by_id = user_.id;
    order.lines = lines_;
    return order;
}

} // namespace pos::ui
