/*
 * Edits the fields of one supplier, new or existing, without saving them. The constructor fills
 * the inputs, input_problem() tells the CheckedDialog base whether they can be accepted, and
 * get_data() hands them over in trimmed form. Storing the result is up to the caller.
 */
#include "ui/purchasing/supplier_dialog.h"

#include "core/app/text_cut.h"
#include "ui/common/form_rows.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace pos::ui {

SupplierDialog::SupplierDialog(QWidget* parent, const std::optional<Supplier>& supplier)
    : CheckedDialog(parent)
{
    setWindowTitle(supplier ? QStringLiteral("Edit Supplier") : QStringLiteral("Add Supplier"));
    setModal(true);
    setMinimumWidth(380);
    auto* form = new QFormLayout(this);
    name_ = new QLineEdit(this);
    contact_ = new QLineEdit(this);
    phone_ = new QLineEdit(this);
    email_ = new QLineEdit(this);
    address_ = new QLineEdit(this);
    active_ = new QCheckBox(QStringLiteral("Active"), this);
    // A new supplier starts active; an existing one overrides this below with its own state.
    active_->setChecked(true);
    if (supplier) {
        name_->setText(supplier->name);
        // An absent value shows as an empty field, and get_data() turns an empty field back into
        // an absent value.
        contact_->setText(supplier->contact_person.value_or(QString()));
        phone_->setText(supplier->phone.value_or(QString()));
        email_->setText(supplier->email.value_or(QString()));
        address_->setText(supplier->address.value_or(QString()));
        active_->setChecked(supplier->is_active);
    }
    form->addRow(QStringLiteral("Name"), name_);
    form->addRow(QStringLiteral("Contact Person"), contact_);
    form->addRow(QStringLiteral("Phone"), phone_);
    form->addRow(QStringLiteral("Email"), email_);
    form->addRow(QStringLiteral("Address"), address_);
    form->addRow(active_);

    const SaveCancelRow buttons = make_save_cancel_row(this);
    save_ = buttons.save;
    form->addRow(buttons.row);
}

SupplierData SupplierDialog::get_data() const
{
    // The values are matched by position. Contact, phone, email and address are built alike, so
    // swapping two of them would still compile.
    return { name_->text().trimmed(), trimmed_or_absent(contact_->text()), trimmed_or_absent(phone_->text()),
        trimmed_or_absent(email_->text()), trimmed_or_absent(address_->text()), active_->isChecked() };
}

std::optional<InputProblem> SupplierDialog::input_problem() const
{
    // Trimmed as in get_data(), so a name of spaces alone counts as missing.
    if (!name_->text().trimmed().isEmpty()) return std::nullopt;
    return InputProblem { QStringLiteral("Missing Data"), QStringLiteral("Name is required."), name_ };
}

} // namespace pos::ui
