/*
 * Shows the customers in a table and runs the add, edit and deactivate actions on them. Each
 * button leads to a method that does its work inside run_action and then reloads the whole list,
 * so the table follows the database instead of being patched by hand. Edit and deactivate act on
 * the current row's id, where 0 means that no row is chosen.
 */
#include "ui/customers/customers_window.h"

#include "core/customers/customers.h"
#include "core/error.h"
#include "ui/common/prompts.h"
#include "ui/common/run_action.h"
#include "ui/common/tones.h"
#include "ui/customers/customer_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace pos::ui {

namespace {

const QString SAVE_FAILED = QStringLiteral("Could not save customer: ");

// One entry per table column, in display order. Each text function turns a customer into the
// cell's string; the phone, email and address columns go through optional_text because those
// fields can be absent.
std::vector<ListColumn<Customer>> customer_columns()
{
    return {
        { .header = QStringLiteral("Name"),
            .text = [](const Customer& c) { return c.name; },
            .width = 180,
            .stretch = true },
        { .header = QStringLiteral("Phone"),
            .text = optional_text(&Customer::phone),
            .width = 150,
            .least = 110 },
        { .header = QStringLiteral("Email"),
            .text = optional_text(&Customer::email),
            .width = 240,
            .least = 190 },
        { .header = QStringLiteral("Address"),
            .text = optional_text(&Customer::address),
            .width = 280,
            .least = 150 },
        { .header = QStringLiteral("Active"),
            .text = [](const Customer& c) { return yes_no(c.is_active); },
            .width = 80 },
    };
}

} // namespace

// Buttons and list must exist before load_customers() runs at the end, since that call writes into
// list_.
CustomersWindow::CustomersWindow(const User& user, QWidget* parent)
    : ListScreen(QStringLiteral("Customers"), parent)
    , user_(user)
{
    add_ = make_button(QStringLiteral("Add Customer"), Tone::Confirm);
    edit_ = make_button(QStringLiteral("Edit Selected"), Tone::Secondary);
    deactivate_ = make_button(QStringLiteral("Deactivate Selected"), Tone::Danger);
    add_button_row({ add_, edit_, deactivate_ });

    // The last argument tells the list which id belongs to a row; current_id() hands it back to
    // the edit and deactivate actions.
    list_ = std::make_unique<RecordList<Customer>>(
        this, customer_columns(), [](const Customer& c) { return c.id; });
    body()->addWidget(list_->view(), 1);

    connect(add_, &QPushButton::clicked, this, &CustomersWindow::add_customer);
    connect(edit_, &QPushButton::clicked, this, &CustomersWindow::edit_customer);
    connect(deactivate_, &QPushButton::clicked, this, &CustomersWindow::deactivate_customer);
    load_customers();
}

void CustomersWindow::load_customers()
{
    run_action(
        this, QStringLiteral("Could not load customers: "), [&] { list_->set_rows(list_customers()); });
}

void CustomersWindow::add_customer()
{
    run_action(this, SAVE_FAILED, [&] {
        CustomerDialog dialog(this);
        // On cancel this leaves only the lambda, so the reload after run_action still happens.
        if (prompts().exec_dialog(&dialog) != QDialog::Accepted) return;
        const CustomerData data = dialog.get_data();
        // The pos:: prefix is required: inside the class the plain name finds the member function
        // add_customer(), which takes no argument.
        pos::add_customer(data);
    });
    load_customers();
}

void CustomersWindow::edit_customer()
{
    const qint64 id = list_->current_id();
    if (id == 0) return;
    run_action(this, SAVE_FAILED, [&] {
        // Read afresh by id, so the dialog starts from the stored record and not from the table's
        // texts, which may be out of date.
        const std::optional<Customer> customer = load_customer(id);
        // The customer can have vanished since the list was loaded; throwing here ends the edit
        // before a dialog opens.
        if (!customer) throw Error(CUSTOMER_GONE);
        CustomerDialog dialog(this, customer);
        if (prompts().exec_dialog(&dialog) != QDialog::Accepted) return;
        const CustomerData data = dialog.get_data();
        update_customer(id, data);
    });
    load_customers();
}

void CustomersWindow::deactivate_customer()
{
    const qint64 id = list_->current_id();
    if (id == 0) return;
    // Takes effect without a question first. The prefix again reaches the free function behind the
    // member of the same name.
    run_action(this, SAVE_FAILED, [&] { pos::deactivate_customer(id); });
    load_customers();
}

} // namespace pos::ui
