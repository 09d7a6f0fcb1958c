/*
 * Lists the recorded purchase returns and lets the user add one. load_returns fills rows_ and
 * gives the model a source that reads rows_ on demand, so the vector and the model's source have
 * to change together. create_return runs the dialog, checks the result, records it and reloads so
 * that the new row shows up.
 */
#include "ui/purchasing/purchase_returns_window.h"

#include "core/app/currency.h"
#include "core/app/number_format.h"
#include "core/db/datetime.h"
#include "ui/common/run_action.h"
#include "ui/common/table_view.h"
#include "ui/common/text_table_model.h"
#include "ui/common/tones.h"
#include "ui/purchasing/list_columns.h"
#include "ui/purchasing/purchase_return_dialog.h"
#include "ui/shell/prompts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

namespace pos::ui {

PurchaseReturnsWindow::PurchaseReturnsWindow(const User& user, QWidget* parent)
    : QWidget(parent)
    , user_(user)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(make_title(QStringLiteral("Purchase Returns"), this));
    auto* buttons = new QHBoxLayout;
    return_ = new QPushButton(QStringLiteral("Return Stock to Supplier"), this);
    buttons->addWidget(return_);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    model_ = new TextTableModel(
        { QStringLiteral("Supplier"), QStringLiteral("Product"), QStringLiteral("Qty"),
            QStringLiteral("Unit Cost"), QStringLiteral("Total"), QStringLiteral("Date") },
        this);
    for (int column : { 2, 3, 4 })
        model_->set_column_alignment(column, Qt::AlignRight | Qt::AlignVCenter);
    table_ = make_table_view(model_, this, 1);
    set_list_columns(table_, { { 0, 220 }, { 2, 90 }, { 3, 130 }, { 4, 130 }, { 5, 150 } });
    layout->addWidget(table_, 1);

    connect(return_, &QPushButton::clicked, this, [this] { create_return(); });
    load_returns();
}

void PurchaseReturnsWindow::load_returns()
{
    run_action(this, QStringLiteral("Could not load purchase returns: "), [this] {
        rows_ = list_purchase_returns();
        TextTableModel::Source source;
        source.rows = int(rows_.size());
        // Captures the window, not a copy of the rows: a cell is formatted from rows_ when the
        // model asks for it. Changing rows_ without a new set_source would leave the row count
        // taken above out of step with the vector.
        source.cell = [this](int row, int column) -> QString {
            const PurchaseReturnRow& r = rows_[size_t(row)];
            switch (column) {
            case 0:
                return r.supplier_name;
            case 1:
                return r.product_name;
            case 2:
                return fmt_general(r.qty);
            case 3:
                return fmt_money(r.unit_cost);
            // The total is worked out here from the other two numbers: 2.5 at 4.00 gives 10.00.
            case 4:
                return fmt_money(r.qty * r.unit_cost);
            default:
                return fmt_local_datetime(r.created_at);
            }
        };
        source.id = [this](int row) { return rows_[size_t(row)].id; };
        model_->set_source(std::move(source));
    });
}

void PurchaseReturnsWindow::create_return()
{
    // Building the dialog reads the database, so it happens inside run_action; the pointer lives
    // outside the lambda because the dialog is needed afterwards.
    std::unique_ptr<CreatePurchaseReturnDialog> dialog;
    if (!run_action(this, QStringLiteral("Could not record return: "),
            [&] { dialog = std::make_unique<CreatePurchaseReturnDialog>(this); }))
        return;
    if (!dialog->has_suppliers()) {
        prompts().warning(this, QStringLiteral("No Suppliers"), QStringLiteral("Add a supplier first."));
        return;
    }
    if (!dialog->has_products()) {
        prompts().warning(
            this, QStringLiteral("No Products"), QStringLiteral("No active products available."));
        return;
    }
    if (prompts().exec_dialog(dialog.get()) != QDialog::Accepted) return;
    NewPurchaseReturn ret = dialog->get_data();
    dialog.reset();
    // The quantity box accepts 0, so this test is what stops an empty return before it is
    // recorded.
    if (!(ret.qty > 0)) {
        prompts().warning(
            this, QStringLiteral("Invalid Quantity"), QStringLiteral("Quantity must be greater than zero."));
        return;
    }
    // An id of 0 counts as no user, and created_by_id then keeps its initial value.
    if (user_.id != 0) ret.created_by_id = user_.id;
    // A failed recording ends here, so neither the reload nor the success message follows.
    if (!run_action(this, QStringLiteral("Could not record return: "), [&] { record_purchase_return(ret); }))
        return;
    load_returns();
    prompts().information(this, QStringLiteral("Return Recorded"),
        QStringLiteral("Purchase return recorded and stock updated."));
}

} // namespace pos::ui
