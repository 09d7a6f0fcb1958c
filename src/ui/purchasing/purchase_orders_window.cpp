/*
 * Lists the purchase orders and runs the create, receive and cancel actions on them. rows_ holds
 * the loaded orders and the table model reads its cells straight from it, so row numbers in the
 * view and in rows_ are the same. Receive and cancel take the id of the selected row, load that
 * order again and ask po_step() whether its status allows the event before going on. A refusal
 * travels out of the action in a string and is shown as a message of its own, apart from failures,
 * which make run_action() return false.
 */
#include "ui/purchasing/purchase_orders_window.h"

#include "core/db/database.h"
#include "core/db/datetime.h"
#include "core/purchasing/po_status.h"
#include "ui/common/run_action.h"
#include "ui/common/table_view.h"
#include "ui/common/text_table_model.h"
#include "ui/common/tones.h"
#include "ui/purchasing/create_po_dialog.h"
#include "ui/purchasing/list_columns.h"
#include "ui/purchasing/receive_po_dialog.h"
#include "ui/shell/prompts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

namespace pos::ui {

namespace {

const QString NOT_RECEIVABLE = QStringLiteral("Not Receivable");
const QString CANNOT_CANCEL = QStringLiteral("Cannot Cancel");

// The order date as the local calendar day (the same conversion as every stored time stamp shown).
QString fmt_local_date(const std::optional<QDateTime>& moment)
{
    // Keeps the first ten characters, so it depends on fmt_local_datetime() putting the date
    // there.
    return fmt_local_datetime(moment).left(10);
}

} // namespace

PurchaseOrdersWindow::PurchaseOrdersWindow(const User& user, QWidget* parent)
    : QWidget(parent)
    , user_(user)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(make_title(QStringLiteral("Purchase Orders"), this));

    auto* buttons = new QHBoxLayout;
    create_ = new QPushButton(QStringLiteral("Create PO"), this);
    receive_ = new QPushButton(QStringLiteral("Receive Stock (Selected PO)"), this);
    cancel_ = new QPushButton(QStringLiteral("Cancel Selected PO"), this);
    for (QPushButton* b : { create_, receive_, cancel_ })
        buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    model_ = new TextTableModel(
        { QStringLiteral("PO Number"), QStringLiteral("Supplier"), QStringLiteral("Status"),
            QStringLiteral("Order Date"), QStringLiteral("Items"), QStringLiteral("Notes") },
        this);
    model_->set_column_alignment(4, Qt::AlignRight | Qt::AlignVCenter);
    table_ = make_table_view(model_, this, 1);
    // Column 1, the supplier, has no width here because it is the stretching column passed to
    // make_table_view().
    set_list_columns(table_, { { 0, 190 }, { 2, 160 }, { 3, 120 }, { 4, 70 }, { 5, 260 } });
    layout->addWidget(table_, 1);

    connect(create_, &QPushButton::clicked, this, [this] { create_po(); });
    connect(receive_, &QPushButton::clicked, this, [this] { receive_po(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { cancel_po(); });

    // Comes last because load_pos() uses both table_ and model_.
    load_pos();
}

void PurchaseOrdersWindow::load_pos()
{
    // The order that was selected stays selected across the reload after an action.
    const qint64 selected = current_row_id(table_);
    run_action(this, QStringLiteral("Could not load purchase orders: "), [this] {
        // The lambdas below capture this and index rows_ on each call, so rows_ must not change
        // without a new set_source(); otherwise the model's row count and the vector disagree. If
        // the query throws, the assignment does not happen and the old list stays on show.
        rows_ = list_purchase_orders();
        TextTableModel::Source source;
        source.rows = int(rows_.size());
        // Cells are formatted when the view shows them: a long list costs one query, not one text per cell.
        source.cell = [this](int row, int column) -> QString {
            const PurchaseOrderRow& r = rows_[size_t(row)];
            switch (column) {
            case 0:
                return r.po_number;
            case 1:
                return r.supplier_name;
            case 2:
                return r.status;
            case 3:
                return fmt_local_date(from_db_datetime(r.order_date));
            case 4:
                return QString::number(r.items);
            default:
                return r.notes;
            }
        };
        source.id = [this](int row) { return rows_[size_t(row)].id; };
        model_->set_source(std::move(source));
    });
    // An id of 0 means nothing was selected. If the order is no longer in the list, select_po()
    // returns false and nothing is selected here.
    if (selected != 0) select_po(selected);
}

bool PurchaseOrdersWindow::select_po(qint64 po_id)
{
    for (int row = 0; row < int(rows_.size()); ++row)
        if (rows_[size_t(row)].id == po_id) {
            table_->selectRow(row);
            return true;
        }
    return false;
}

void PurchaseOrdersWindow::create_po()
{
    std::unique_ptr<CreatePODialog> dialog;
    if (!run_action(this, QStringLiteral("Could not create purchase order: "),
            [&] { dialog = std::make_unique<CreatePODialog>(this, user_); }))
        return;
    if (!dialog->has_suppliers()) {
        prompts().warning(this, QStringLiteral("No Suppliers"), QStringLiteral("Add a supplier first."));
        return;
    }
    if (prompts().exec_dialog(dialog.get()) != QDialog::Accepted) return;
    const NewPurchaseOrder order = dialog->get_data();
    // The order was copied out by value, so the dialog can go before the write starts.
    dialog.reset();
    run_action(
        this, QStringLiteral("Could not create purchase order: "), [&] { create_purchase_order(order); });
    // Runs whether or not the write succeeded, so the list matches the database again either way.
    load_pos();
}

void PurchaseOrdersWindow::receive_po()
{
    const qint64 id = current_row_id(table_);
    if (id == 0) {
        prompts().information(
            this, QStringLiteral("Select PO"), QStringLiteral("Select a purchase order first."));
        return;
    }
    std::unique_ptr<ReceivePODialog> dialog;
    QString refused;
    if (!run_action(this, QStringLiteral("Could not receive stock: "), [&] {
            // The order is loaded afresh because the row on screen may be older than the database.
            // A missing order is thrown as an error and so takes the failure path, while a status
            // that forbids receiving only fills refused.
            const std::optional<PurchaseOrder> po = load_purchase_order(id);
            if (!po) throw DbError(QStringLiteral("purchase order %1 no longer exists").arg(id));
            const PoStep step = po_step(po->status, PoEvent::Receive);
            if (!step.allowed) {
                refused = step.refusal;
                return;
            }
            dialog = std::make_unique<ReceivePODialog>(this, id);
        })) {
        load_pos();
        return;
    }
    // Must come before exec_dialog(): after a refusal the action itself counts as successful, but
    // dialog is still null.
    if (!refused.isEmpty()) {
        prompts().information(this, NOT_RECEIVABLE, refused);
        load_pos();
        return;
    }
    if (prompts().exec_dialog(dialog.get()) != QDialog::Accepted) return;
    const std::vector<ReceiveQuantity> quantities = dialog->get_receive_quantities();
    dialog.reset();
    // No quantities means nothing to receive, so there is no write, no reload and no success
    // message.
    if (quantities.empty()) return;

    const bool done = run_action(this, QStringLiteral("Could not receive stock: "), [&] {
        // The order can change while the dialog is open, so receive_purchase_order() may still
        // refuse after the earlier check. Catching that here keeps it a refusal; done stays true
        // and the message below is chosen by refused.
        try {
            receive_purchase_order(id, quantities);
        } catch (const PoRefusedError& e) {
            refused = e.message();
        }
    });
    // The list is reloaded before any message, so it is already up to date behind it. After a
    // failure the function then ends, and the success message is not shown.
    load_pos();
    if (!done) return;
    if (!refused.isEmpty())
        prompts().information(this, NOT_RECEIVABLE, refused);
    else
        prompts().information(
            this, QStringLiteral("Stock Received"), QStringLiteral("Inventory updated successfully."));
}

void PurchaseOrdersWindow::cancel_po()
{
    const qint64 id = current_row_id(table_);
    // Without a selection this returns silently, whereas receive_po() asks for one.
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
        // Same two stages as in receive_po(): po_step() judges the status just loaded, and
        // cancel_purchase_order() may still refuse. Both reasons end up in refused.
        try {
            cancel_purchase_order(id);
        } catch (const PoRefusedError& e) {
            refused = e.message();
        }
    });
    // The result of run_action() is not needed: if loading or cancelling fails with another error,
    // refused is still empty and no second message appears. The reload follows in each case.
    if (!refused.isEmpty()) prompts().warning(this, CANNOT_CANCEL, refused);
    load_pos();
}

} // namespace pos::ui
