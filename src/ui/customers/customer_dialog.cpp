/*
 * Fills a form from an optional customer and turns the form back into a CustomerData. The dialog
 * stores nothing itself: the caller runs it and, once accepted, reads get_data() and saves.
 * input_problem() names the field that stops a save.
 */
#include "ui/customers/customer_dialog.h"

#include "core/app/text_cut.h"

#include "ui/common/form_rows.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace pos::ui {

CustomerDialog::CustomerDialog(QWidget* parent, const std::optional<Customer>& customer)
    : CheckedDialog(parent)
{
    setWindowTitle(customer ? QStringLiteral("Edit Customer") : QStringLiteral("Add Customer"));
    setMinimumWidth(380);
    // The layout belongs to the dialog, so the fields created below without a parent are adopted
    // by the dialog when their rows are added, and deleted with it.
    auto* form = new QFormLayout(this);
    name_ = new QLineEdit;
    phone_ = new QLineEdit;
    email_ = new QLineEdit;
    address_ = new QLineEdit;
    active_ = new QCheckBox(QStringLiteral("Active"));
    // Default for a new customer; when editing, the stored flag replaces it below.
    active_->setChecked(true);
    if (customer) {
        name_->setText(customer->name);
        // An absent value shows as an empty field, and get_data() turns an empty field back into
        // an absent value.
        phone_->setText(customer->phone.value_or(QString()));
        email_->setText(customer->email.value_or(QString()));
        address_->setText(customer->address.value_or(QString()));
        active_->setChecked(customer->is_active);
    }
    form->addRow(QStringLiteral("Name"), name_);
    form->addRow(QStringLiteral("Phone"), phone_);
    form->addRow(QStringLiteral("Email"), email_);
    form->addRow(QStringLiteral("Address"), address_);
    form->addRow(active_);

    const SaveCancelRow buttons = make_save_cancel_row(this);
    save_ = buttons.save;
    cancel_ = buttons.cancel;
    form->addRow(buttons.row);
}

CustomerData CustomerDialog::get_data() const
{
    CustomerData d;
    d.name = name_->text().trimmed();
    d.phone = trimmed_or_absent(phone_->text());
    d.email = trimmed_or_absent(email_->text());
    d.address = trimmed_or_absent(address_->text());
    d.is_active = active_->isChecked();
    return d;
}

std::optional<InputProblem> CustomerDialog::input_problem() const
{
    // Tests the same trimmed text that get_data() returns, so a name of blanks counts as missing.
    if (!name_->text().trimmed().isEmpty()) return std::nullopt;
    return InputProblem { QStringLiteral("Missing Data"), QStringLiteral("Name is required."), name_ };
}

} // namespace pos::ui
