/*
 * Lists the customers in a table and lets the user add, edit or deactivate them. Each button calls
 * one method, which asks for input where needed, passes the change to the customer functions
 * inside run_action and then rebuilds the whole table with load_customers. The table is only a
 * copy for display: edits and deactivations find their customer by the id kept with the current
 * row, not by the texts shown.
 */
#include "ui/customers/customers_window.h"

#include "core/customers/customers.h"
#include "ui/common/run_action.h"
#include "ui/common/table_view.h"
#include "ui/common/text_table_model.h"
#include "ui/common/tones.h"
#include "ui/customers/customer_dialog.h"
#include "ui/shell/prompts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace pos::ui {

namespace {

const QString SAVE_FAILED = QStringLiteral("Could not save customer: ");

void warn_missing_name(QWidget* parent)
{
    prompts().warning(parent, QStringLiteral("Missing Data"), QStringLiteral("Name is required."));
}

} // namespace

CustomersWindow::CustomersWindow(const User& user, QWidget* parent)
    : QWidget(parent)
    , user_(user)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(make_title(QStringLiteral("Customers")));
    auto* buttons = new QHBoxLayout;
    add_ = make_button(QStringLiteral("Add Customer"), Tone::Confirm);
    edit_ = make_button(QStringLiteral("Edit Selected"), Tone::Secondary);
    deactivate_ = make_button(QStringLiteral("Deactivate Selected"), Tone::Danger);
    for (QPushButton* b : { add_, edit_, deactivate_ })
        buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    model_ = new TextTableModel({ QStringLiteral("Name"), QStringLiteral("Phone"), QStringLiteral("Email"),
                                    QStringLiteral("Address"), QStringLiteral("Active") },
        this);
    view_ = make_table_view(model_, this, 0);
    view_->setWordWrap(false);
    // Column 0 gets no width here: its 0 only keeps the array index equal to the column number.
    const int widths[] = { 0, 150, 240, 280, 80 };
    for (int c = 1; c <= 4; ++c)
        view_->setColumnWidth(c, widths[c]);
    layout->addWidget(view_, 1);

    connect(add_, &QPushButton::clicked, this, &CustomersWindow::add_customer);
    connect(edit_, &QPushButton::clicked, this, &CustomersWindow::edit_customer);
    connect(deactivate_, &QPushButton::clicked, this, &CustomersWindow::deactivate_customer);
    // Comes last because it fills model_, which must exist by then.
    load_customers();
}

void CustomersWindow::load_customers()
{
    run_action(this, QStringLiteral("Could not load customers: "), [&] {
        std::vector<TextTableModel::Row> rows;
        // The cells must follow the order of the headers given to the model. The id travels with
        // the row, and the fields left out keep their defaults: no colours, selectable.
        for (const Customer& c : list_customers())
            rows.push_back({ { c.name, c.phone.value_or(QString()), c.email.value_or(QString()),
                                 c.address.value_or(QString()),
                                 c.is_active ? QStringLiteral("Yes") : QStringLiteral("No") },
                c.id });
        // Reached only once every customer has been read, so an exception while listing leaves the
        // former rows in the model.
        model_->set_rows(std::move(rows));
    });
}

void CustomersWindow::add_customer()
{
    CustomerDialog dialog(this);
    // Cancelling, like a missing name below, leaves the method before the reload, since nothing
    // has changed.
    if (prompts().exec_dialog(&dialog) != QDialog::Accepted) return;
    const CustomerData data = dialog.get_data();
    if (data.name.isEmpty()) {
        warn_missing_name(this);
        return;
    }
    // The pos:: prefix is needed: without it the name would find this class's own add_customer,
    // which takes no data.
    run_action(this, SAVE_FAILED, [&] { pos::add_customer(data); });
    load_customers();
}

void CustomersWindow::edit_customer()
{
    const qint64 id = current_row_id(view_);
    // An id of 0 stands for no usable row, so there is nothing to edit.
    if (id == 0) return;
    run_action(this, SAVE_FAILED, [&] {
        // Reads the record afresh, so the dialog starts from the stored values and not from the
        // table's texts.
        const std::optional<Customer> customer = load_customer(id);
        // The customer is gone. As with the other returns in here, this leaves only the lambda;
        // the reload below still follows and brings the table up to date.
        if (!customer) return;
        CustomerDialog dialog(this, customer);
        if (prompts().exec_dialog(&dialog) != QDialog::Accepted) return;
        const CustomerData data = dialog.get_data();
        // An edit may not empty the name either: a nameless customer could not be told apart.
        if (data.name.isEmpty()) {
            warn_missing_name(this);
            return;
        }
        update_customer(id, data);
    });
    load_customers();
}

void CustomersWindow::deactivate_customer()
{
    const qint64 id = current_row_id(view_);
    if (id == 0) return;
    run_action(this, SAVE_FAILED, [&] { pos::deactivate_customer(id); });
    load_customers();
}

} // namespace pos::ui
