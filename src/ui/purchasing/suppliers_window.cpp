/*
 * Lists the suppliers and runs the add, edit, deactivate and bulk import actions on them. Each
 * button calls one method, which does its work inside run_action() and then calls load_suppliers()
 * to read the whole list again. Edit and deactivate act on the current row, found by its id.
 * Supplier input comes from SupplierDialog, while the functions in core/purchasing do the reading
 * and writing.
 */
#include "ui/purchasing/suppliers_window.h"

#include "core/error.h"
#include "core/purchasing/suppliers.h"
#include "ui/common/prompts.h"
#include "ui/common/run_action.h"
#include "ui/common/tones.h"
#include "ui/import/bulk_import_dialog.h"
#include "ui/purchasing/supplier_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace pos::ui {

namespace {

// Each column pairs a header with a function that makes the cell text from a Supplier. The fields
// that may be absent go through optional_text().
std::vector<ListColumn<Supplier>> supplier_columns()
{
    return {
        { .header = QStringLiteral("Name"),
            .text = [](const Supplier& s) { return s.name; },
            .width = 180,
            .stretch = true },
        { .header = QStringLiteral("Contact"),
            .text = optional_text(&Supplier::contact_person),
            .width = 180 },
        { .header = QStringLiteral("Phone"), .text = optional_text(&Supplier::phone), .width = 150 },
        { .header = QStringLiteral("Email"), .text = optional_text(&Supplier::email), .width = 240 },
        { .header = QStringLiteral("Active"),
            .text = [](const Supplier& s) { return yes_no(s.is_active); },
            .width = 80 },
    };
}

} // namespace

SuppliersWindow::SuppliersWindow(const User& user, QWidget* parent)
    : ListScreen(QStringLiteral("Suppliers"), parent)
    , user_(user)
{
    add_ = new QPushButton(QStringLiteral("Add Supplier"), this);
    edit_ = new QPushButton(QStringLiteral("Edit Selected"), this);
    deactivate_ = new QPushButton(QStringLiteral("Deactivate Selected"), this);
    import_ = make_button(QStringLiteral("Bulk Import…"), Tone::Secondary, this);
    add_button_row({ add_, edit_, deactivate_, import_ });

    list_ = std::make_unique<RecordList<Supplier>>(
        this, supplier_columns(), [](const Supplier& s) { return s.id; });
    body()->addWidget(list_->view(), 1);

    connect(add_, &QPushButton::clicked, this, [this] { add_supplier(); });
    connect(edit_, &QPushButton::clicked, this, [this] { edit_supplier(); });
    connect(deactivate_, &QPushButton::clicked, this, [this] { deactivate_supplier(); });
    connect(import_, &QPushButton::clicked, this, [this] { open_bulk_import(); });

    // Comes last because it fills list_, which is created above.
    load_suppliers();
}

void SuppliersWindow::load_suppliers()
{
    run_action(
        this, QStringLiteral("Could not load suppliers: "), [this] { list_->set_rows(list_suppliers()); });
}

void SuppliersWindow::add_supplier()
{
    run_action(this, QStringLiteral("Could not save supplier: "), [&] {
        SupplierDialog dialog(this);
        // Leaves only the lambda, so the list is still reloaded after a cancel.
        if (prompts().exec_dialog(&dialog) != QDialog::Accepted) return;
        const SupplierData data = dialog.get_data();
        // The pos:: prefix is needed: inside the class, the plain name finds this method, which
        // takes no arguments.
        pos::add_supplier(data);
    });
    load_suppliers();
}

void SuppliersWindow::edit_supplier()
{
    const qint64 id = list_->current_id();
    // An id of 0 means that no row is current, so there is nothing to edit.
    if (id == 0) return;
    run_action(this, QStringLiteral("Could not save supplier: "), [&] {
        // Reads the supplier again by id, so the dialog starts from what is stored now and not
        // from the listed row, which may be older.
        const std::optional<Supplier> supplier = load_supplier(id);
        // Throwing hands the case to run_action() like other failures; the reload below then
        // refreshes a list that still showed the supplier.
        if (!supplier) throw Error(SUPPLIER_GONE);
        SupplierDialog dialog(this, supplier);
        if (prompts().exec_dialog(&dialog) != QDialog::Accepted) return;
        const SupplierData data = dialog.get_data();
        update_supplier(id, data);
    });
    load_suppliers();
}

void SuppliersWindow::deactivate_supplier()
{
    const qint64 id = list_->current_id();
    if (id == 0) return;
    // Acts at once, without asking for confirmation. The pos:: prefix again picks the core
    // function over this method.
    run_action(
        this, QStringLiteral("Could not deactivate supplier: "), [&] { pos::deactivate_supplier(id); });
    load_suppliers();
}

void SuppliersWindow::open_bulk_import()
{
    run_action(this, QStringLiteral("Could not open the bulk import: "),
        [this] { open_bulk_import_dialog(this, BulkImportKind::Suppliers); });
    // Runs whether or not the action above succeeded, so suppliers already imported show up.
    load_suppliers();
}

} // namespace pos::ui
