/*
 * Lists the suppliers and runs the actions on them. Edit and deactivate find their supplier
 * through the id of the table's current row, where 0 means that no row is current. The changes go
 * through run_action to the functions of core/purchasing, and load_suppliers then rebuilds the
 * whole list from the database instead of patching single rows.
 */
#include "ui/purchasing/suppliers_window.h"

#include "core/purchasing/suppliers.h"
#include "ui/common/run_action.h"
#include "ui/common/table_view.h"
#include "ui/common/text_table_model.h"
#include "ui/common/tones.h"
#include "ui/import/bulk_import_dialog.h"
#include "ui/purchasing/list_columns.h"
#include "ui/purchasing/supplier_dialog.h"
#include "ui/shell/prompts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace pos::ui {

SuppliersWindow::SuppliersWindow(const User& user, QWidget* parent)
    : QWidget(parent)
    , user_(user)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(make_title(QStringLiteral("Suppliers"), this));

    auto* buttons = new QHBoxLayout;
    add_ = new QPushButton(QStringLiteral("Add Supplier"), this);
    edit_ = new QPushButton(QStringLiteral("Edit Selected"), this);
    deactivate_ = new QPushButton(QStringLiteral("Deactivate Selected"), this);
    import_ = make_button(QStringLiteral("Bulk Import…"), Tone::Secondary, this);
    for (QPushButton* b : { add_, edit_, deactivate_, import_ })
        buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    model_ = new TextTableModel({ QStringLiteral("Name"), QStringLiteral("Contact"), QStringLiteral("Phone"),
                                    QStringLiteral("Email"), QStringLiteral("Active") },
        this);
    table_ = make_table_view(model_, this, 0);
    set_list_columns(table_, { { 1, 180 }, { 2, 150 }, { 3, 240 }, { 4, 80 } });
    layout->addWidget(table_, 1);

    connect(add_, &QPushButton::clicked, this, [this] { add_supplier(); });
    connect(edit_, &QPushButton::clicked, this, [this] { edit_supplier(); });
    connect(deactivate_, &QPushButton::clicked, this, [this] { deactivate_supplier(); });
    connect(import_, &QPushButton::clicked, this, [this] { open_bulk_import(); });

    // Comes last because loading needs both the table, for the selection, and the model.
    load_suppliers();
}

void SuppliersWindow::load_suppliers()
{
    // The supplier that was selected stays selected across the reload after an action.
    const qint64 selected = current_row_id(table_);
    // The rows are gathered in a local vector and handed to the model in one go, so a failure
    // while reading leaves the rows already shown in place.
    run_action(this, QStringLiteral("Could not load suppliers: "), [this] {
        std::vector<TextTableModel::Row> rows;
        for (const Supplier& s : list_suppliers())
            rows.push_back({ { s.name, s.contact_person.value_or(QString()), s.phone.value_or(QString()),
                                 s.email.value_or(QString()),
                                 s.is_active ? QStringLiteral("Yes") : QStringLiteral("No") },
                s.id });
        model_->set_rows(std::move(rows));
    });
    // Matches by id and not by row number, since a reload may put the supplier on another row.
    // With nothing selected before, the id is 0 and the loop does not run; a supplier that is no
    // longer listed is simply not selected.
    for (int row = 0; selected != 0 && row < model_->rowCount(); ++row)
        if (model_->row_id(row) == selected) table_->selectRow(row);
}

void SuppliersWindow::add_supplier()
{
    SupplierDialog dialog(this);
    if (prompts().exec_dialog(&dialog) != QDialog::Accepted) return;
    const SupplierData data = dialog.get_data();
    // The dialog accepts an empty name, so the check is made here, on the trimmed text.
    if (data.name.isEmpty()) {
        prompts().warning(this, QStringLiteral("Missing Data"), QStringLiteral("Name is required."));
        return;
    }
    // The pos:: prefix is needed: inside the class the plain name would find the member function,
    // which takes no argument.
    run_action(this, QStringLiteral("Could not save supplier: "), [&] { pos::add_supplier(data); });
    // Runs whether or not the save succeeded, so the table shows what is really stored.
    load_suppliers();
}

void SuppliersWindow::edit_supplier()
{
    const qint64 id = current_row_id(table_);
    if (id == 0) return;
    std::optional<Supplier> supplier;
    // Reads the supplier afresh by id, so the form starts from the stored details and not from the
    // texts in the table.
    if (!run_action(this, QStringLiteral("Could not load supplier: "), [&] { supplier = load_supplier(id); }))
        return;
    // Empty when the supplier is gone; the dialog is then skipped and the reload below brings the
    // list up to date.
    if (supplier) {
        SupplierDialog dialog(this, supplier);
        if (prompts().exec_dialog(&dialog) == QDialog::Accepted) {
            const SupplierData data = dialog.get_data();
            if (data.name.isEmpty())
                prompts().warning(this, QStringLiteral("Missing Data"), QStringLiteral("Name is required."));
            else
                run_action(
                    this, QStringLiteral("Could not save supplier: "), [&] { update_supplier(id, data); });
        }
    }
    load_suppliers();
}

void SuppliersWindow::deactivate_supplier()
{
    const qint64 id = current_row_id(table_);
    if (id == 0) return;
    // The list shows inactive suppliers as well, with "No" in the Active column, so the same row
    // can be picked again later and made active through the edit dialog.
    run_action(
        this, QStringLiteral("Could not deactivate supplier: "), [&] { pos::deactivate_supplier(id); });
    load_suppliers();
}

void SuppliersWindow::open_bulk_import()
{
    run_action(this, QStringLiteral("Could not open the bulk import: "),
        [this] { open_bulk_import_dialog(this, BulkImportKind::Suppliers); });
    // The list is reloaded however the import dialog ended, as nothing here tells whether rows
    // were added.
    load_suppliers();
}

} // namespace pos::ui
