/*
 * Lists the purchase orders and carries out creating, receiving and cancelling on them. Creating
 * and receiving take their input from a dialog, copy it out, and only then write through the core
 * functions; cancelling writes directly. Database work runs inside run_action, which reports
 * failures under a given prefix, while refusals by the order's status are collected in a string
 * and shown in their own message. The list is reloaded after a write is attempted, so it shows
 * what is stored.
 */
#include "ui/purchasing/purchase_orders_window.h"

#include "core/db/database.h"
#include "core/db/datetime.h"
#include "core/purchasing/po_status.h"
#include "ui/common/prompts.h"
#include "ui/common/run_action.h"
#include "ui/common/tones.h"
#include "ui/purchasing/create_po_dialog.h"
#include "ui/purchasing/receive_po_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

namespace pos::ui {

namespace {

// Title shared by both refusals of receiving: the status check before the dialog and the one
// raised by the write itself.
const QString NOT_RECEIVABLE = QStringLiteral("Not Receivable");
const QString CANNOT_CANCEL = QStringLiteral("Cannot Cancel");

// The columns the Purchase Report shows too, then the notes. Cells are formatted when the view shows
// them: a long list costs one query, not one text per cell.
std::vector<ListColumn<PurchaseOrderRow>> order_columns()
{
    std::vector<ListColumn<PurchaseOrderRow>> columns = list_columns(purchase_order_columns(),
        { { .width = 190, .least = 170 }, { .width = 160, .stretch = true }, { .width = 160, .least = 130 },
            { .width = 120, .least = 100 }, { .width = 70 } });
    columns.push_back({ .header = QStringLiteral("Notes"),
        .text = [](const PurchaseOrderRow& r) { return r.notes; },
        .width = 260,
        .least = 110 });
    return columns;
}

} // namespace

PurchaseOrdersWindow::PurchaseOrdersWindow(const User& user, QWidget* parent)
    : ListScreen(QStringLiteral("Purchase Orders"), parent)
    , user_(user)
{
    create_ = new QPushButton(QStringLiteral("Create PO"), this);
    receive_ = new QPushButton(QStringLiteral("Receive Stock (Selected PO)"), this);
    cancel_ = new QPushButton(QStringLiteral("Cancel Selected PO"), this);
    add_button_row({ create_, receive_, cancel_ });

    // The id function is what lets current_id() and select() work with order ids instead of row
    // numbers.
    list_ = std::make_unique<RecordList<PurchaseOrderRow>>(
        this, order_columns(), [](const PurchaseOrderRow& r) { return r.id; });
    body()->addWidget(list_->view(), 1);

    connect(create_, &QPushButton::clicked, this, [this] { create_po(); });
    connect(receive_, &QPushButton::clicked, this, [this] { receive_po(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { cancel_po(); });

    load_pos();
}

void PurchaseOrdersWindow::load_pos()
{
    // The query runs before set_rows is called, so if it throws, the rows already shown are left
    // alone.
    run_action(this, QStringLiteral("Could not load purchase orders: "),
        [this] { list_->set_rows(list_purchase_orders()); });
}

bool PurchaseOrdersWindow::select_po(qint64 po_id)
{
    return list_->select(po_id);
}

void PurchaseOrdersWindow::create_po()
{
    std::unique_ptr<CreatePODialog> dialog;
    // Built inside run_action because the constructor reads the suppliers.
    if (!run_action(this, QStringLiteral("Could not create purchase order: "),
            [&] { dialog = std::make_unique<CreatePODialog>(this, user_); }))
        return;
    if (!dialog->has_suppliers()) {
        prompts().warning(this, QStringLiteral("No Suppliers"), QStringLiteral("Add a supplier first."));
        return;
    }
    if (prompts().exec_dialog(dialog.get()) != QDialog::Accepted) return;
    // The order is a copy, so the dialog can be destroyed before the write begins.
    const NewPurchaseOrder order = dialog->get_data();
    dialog.reset();
    run_action(
        this, QStringLiteral("Could not create purchase order: "), [&] { create_purchase_order(order); });
    // Runs whether or not the write succeeded.
    load_pos();
}

void PurchaseOrdersWindow::receive_po()
{
    // An id of 0 stands for no selection. The id is held for the whole action, so a later reload
    // of the list cannot switch it to another order.
    const qint64 id = list_->current_id();
    if (id == 0) {
        prompts().information(
            this, QStringLiteral("Select PO"), QStringLiteral("Select a purchase order first."));
        return;
    }
    std::unique_ptr<ReceivePODialog> dialog;
    QString refused;
    if (!run_action(this, QStringLiteral("Could not receive stock: "), [&] {
            // Reads the order afresh, since the listed row may be older than the stored status.
            const std::optional<PurchaseOrder> po = load_purchase_order(id);
            // Thrown inside the action so that it is reported like a database failure: for id 12
            // the text ends in "purchase order 12 no longer exists", and the reload below
            // refreshes the list.
            if (!po) throw DbError(QStringLiteral("purchase order %1 no longer exists").arg(id));
            const PoStep step = po_step(po->status, PoEvent::Receive);
            if (!step.allowed) {
                // Returning here counts as success for run_action, so the refusal is kept in a
                // string and the dialog stays null; the check on refused below must come before
                // the dialog is used.
                refused = step.refusal;
                return;
            }
            dialog = std::make_unique<ReceivePODialog>(this, id);
        })) {
        load_pos();
        return;
    }
    if (!refused.isEmpty()) {
        prompts().information(this, NOT_RECEIVABLE, refused);
        load_pos();
        return;
    }
    if (prompts().exec_dialog(dialog.get()) != QDialog::Accepted) return;
    const std::vector<ReceiveQuantity> quantities = dialog->get_receive_quantities();
    dialog.reset();
    // Accepted without any quantity to receive: nothing is written and no message appears.
    if (quantities.empty()) return;

    const bool done = run_action(this, QStringLiteral("Could not receive stock: "), [&] {
        try {
            // The status may have changed while the dialog was open, so the write can still refuse
            // after the earlier check passed.
            receive_purchase_order(id, quantities);
        } catch (const PoRefusedError& e) {
            // Caught here, so the refusal is shown under its own title instead of as a failed
            // action.
            refused = e.message();
        }
    });
    load_pos();
    // The failure has already been reported by run_action, so neither message below applies.
    if (!done) return;
    if (!refused.isEmpty())
        prompts().information(this, NOT_RECEIVABLE, refused);
    else
        prompts().information(
            this, QStringLiteral("Stock Received"), QStringLiteral("Inventory updated successfully."));
}

void PurchaseOrdersWindow::cancel_po()
{
    const qint64 id = list_->current_id();
    // Unlike receiving, cancelling without a selection ends silently.
    if (id == 0) return;
    QString refused;
    run_action(this, QStringLiteral("Could not cancel purchase order: "), [&] {
        const std::optional<PurchaseOrder> po = load_purchase_order(id);
        if (!po) throw DbError(QStringLiteral("purchase order %1 no longer exists").arg(id));
        const PoStep step = po_step(po->status, PoEvent::Cancel);
        if (!step.allowed) {
            refused = step.refusal;
            return;
        }
        try {
            // Reached without a confirmation question once the status allows it; a refusal by the
            // write itself replaces the empty text and is shown like one from the check.
            cancel_purchase_order(id);
        } catch (const PoRefusedError& e) {
            refused = e.message();
        }
    });
    if (!refused.isEmpty()) prompts().warning(this, CANNOT_CANCEL, refused);
    // Reloads after success, refusal and failure alike, so a status changed elsewhere becomes
    // visible too.
    load_pos();
}

} // namespace pos::ui
