/*
 * Lists the recorded purchase returns and records new ones. Both the constructor and
 * create_return() fill the table through load_returns(), which replaces its rows with a fresh
 * read. create_return() takes the input from a CreatePurchaseReturnDialog, adds the user and hands
 * the result to record_purchase_return(). Database work runs inside run_action(), whose false
 * result ends the method early.
 */
#include "ui/purchasing/purchase_returns_window.h"

#include "core/app/currency.h"
#include "core/app/number_format.h"
#include "core/db/datetime.h"
#include "ui/common/prompts.h"
#include "ui/common/run_action.h"
#include "ui/common/tones.h"
#include "ui/purchasing/purchase_return_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

namespace pos::ui {

namespace {

// The report's columns, sized for the screen.
std::vector<ListColumn<PurchaseReturnRow>> return_columns()
{
    // The sizes name no column, so their order has to follow that of purchase_return_columns().
    return list_columns(purchase_return_columns(),
        { { .width = 220, .least = 130 }, { .width = 180, .stretch = true }, { .width = 90 },
            { .width = 130, .least = 100 }, { .width = 130, .least = 100 }, { .width = 150, .least = 150 } });
}

} // namespace

PurchaseReturnsWindow::PurchaseReturnsWindow(const User& user, QWidget* parent)
    : ListScreen(QStringLiteral("Purchase Returns"), parent)
    , user_(user)
{
    return_ = new QPushButton(QStringLiteral("Return Stock to Supplier"), this);
    add_button_row({ return_ });
    list_ = std::make_unique<RecordList<PurchaseReturnRow>>(
        this, return_columns(), [](const PurchaseReturnRow& r) { return r.id; });
    body()->addWidget(list_->view(), 1);

    connect(return_, &QPushButton::clicked, this, [this] { create_return(); });
    // Comes last because it writes into list_, which must exist by then.
    load_returns();
}

void PurchaseReturnsWindow::load_returns()
{
    run_action(this, QStringLiteral("Could not load purchase returns: "),
        [this] { list_->set_rows(list_purchase_returns()); });
}

void PurchaseReturnsWindow::create_return()
{
    // Declared outside the lambda because the dialog is built inside run_action() but used after
    // it.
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
    // The input has been copied into ret, so the dialog can go before the write starts.
    dialog.reset();
    // A user id of 0 means no known user; created_by_id then keeps its default.
    if (user_.id != 0) ret.created_by_id = user_.id;
    if (!run_action(this, QStringLiteral("Could not record return: "), [&] { record_purchase_return(ret); }))
        return;
    // Reloading before the message lets the new return show in the list behind it.
    load_returns();
    prompts().information(this, QStringLiteral("Return Recorded"),
        QStringLiteral("Purchase return recorded and stock updated."));
}

} // namespace pos::ui
