// The returns, customers and expenses screens and their dialogs.
#include "demo_returns.h"
#include "registry.h"

#include "core/customers/customers.h"
#include "core/expenses/expenses.h"
#include "ui/customers/customer_dialog.h"
#include "ui/customers/customers_window.h"
#include "ui/expenses/expense_category_dialog.h"
#include "ui/expenses/expense_dialog.h"
#include "ui/expenses/expenses_window.h"
#include "ui/returns/returns_window.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace pos;

namespace {

// The sale with returns found by its customer and opened, its third line chosen.
void open_returned_sale(QWidget* widget, const shots::DemoData& demo)
{
    // The cast is unchecked. It holds because this function is paired only with the entry whose
    // builder returns a ReturnsWindow.
    auto* w = static_cast<ui::ReturnsWindow*>(widget);
    // The builder of this shot has already made the same call, so seeding has to tolerate being
    // repeated.
    seed_back_office_demo(demo);
    // The steps depend on each other: the search fills the matches, and the chosen match decides
    // which lines can be selected. Rows count from 0, so row 2 is the third line. selectRow does
    // nothing for a row that isn't there, so a sale with fewer lines would leave none chosen.
    w->search_field()->setText(QStringLiteral("ayesha"));
    w->search_button()->click();
    w->matches_view()->selectRow(0);
    w->lines_view()->selectRow(2);
}

// The quantity question as the returns screen asks it for a line of 1.5 with nothing returned yet.
QWidget* quantity_dialog()
{
    // Built by hand because QInputDialog::getDouble would open the dialog and wait for an answer,
    // while a shot needs the widget itself returned.
    auto* d = new QInputDialog;
    d->setInputMode(QInputDialog::DoubleInput);
    d->setWindowTitle(QStringLiteral("Return Quantity"));
    d->setLabelText(QStringLiteral("Quantity to return (max 1.500):"));
    d->setDoubleDecimals(3);
    // The top of the range is what is left to return, 1.5 - 0 = 1.5, the same figure the label
    // shows as 1.500. The bottom is the smallest step that three decimals can express, so zero
    // can't be entered.
    d->setDoubleRange(0.001, 1.5);
    d->setDoubleValue(1.5);
    return d;
}

// Goes through the whole customer list for an exact, case-sensitive match. The first one wins if a
// name occurs twice, and the result is empty if there is none.
std::optional<Customer> customer_named(const QString& name)
{
    for (const Customer& c : list_customers())
        if (c.name == name) return c;
    return std::nullopt;
}

// Picks an expense by its list row and then loads the full record by id, since the edit dialog
// takes an Expense and not an ExpenseRow. Empty if no row fits.
std::optional<Expense> first_expense_with_notes()
{
    // The range is wide enough to act as no date filter, so the demo expenses are found whatever
    // dates they carry.
    const ExpenseList list = list_expenses(QDate(2000, 1, 1), QDate(2100, 1, 1));
    // Both tests must hold: a row of this category without notes is passed over. The category is
    // compared by its displayed name, so renaming it in the demo data would leave the edit dialog
    // without an expense.
    for (const ExpenseRow& r : list.rows)
        if (r.notes && r.category_name == QStringLiteral("Electricity & Gas")) return load_expense(r.id);
    return std::nullopt;
}

} // namespace

// An entry may have a second function, which receives the widget the first one built and puts it
// in the state to be shown. Being const at namespace scope, this object is local to its source
// file even outside the unnamed namespace.
const shots::Registration returns_shots {
    { QStringLiteral("returns_window"), { 1100, 720 },
        [](const shots::DemoData& demo) -> QWidget* {
            seed_back_office_demo(demo);
            return new ui::ReturnsWindow(demo.admin);
        },
        open_returned_sale },
    { QStringLiteral("returns_window_empty"), { 1100, 720 },
        [](const shots::DemoData& demo) -> QWidget* { return new ui::ReturnsWindow(demo.admin); } },
    { QStringLiteral("returns_quantity_dialog"), { 360, 150 },
        [](const shots::DemoData&) { return quantity_dialog(); } },
    { QStringLiteral("customers_window"), { 1100, 620 },
        [](const shots::DemoData& demo) -> QWidget* {
            seed_back_office_demo(demo);
            return new ui::CustomersWindow(demo.admin);
        },
        [](QWidget* w, const shots::DemoData&) {
            // Rows count from 0, so this is the second customer.
            static_cast<ui::CustomersWindow*>(w)->table_view()->selectRow(1);
        } },
    { QStringLiteral("customer_dialog_edit"), { 420, 230 },
        [](const shots::DemoData& demo) -> QWidget* {
            seed_back_office_demo(demo);
            // The name has to match a seeded customer exactly, otherwise the dialog is given an
            // empty optional.
            return new ui::CustomerDialog(nullptr, customer_named(QStringLiteral("Bilal Ahmed")));
        } },
    { QStringLiteral("customer_dialog_add"), { 420, 230 },
        [](const shots::DemoData&) -> QWidget* { return new ui::CustomerDialog(nullptr); } },
    { QStringLiteral("expenses_window"), { 1100, 620 },
        [](const shots::DemoData& demo) -> QWidget* {
            seed_back_office_demo(demo);
            return new ui::ExpensesWindow(demo.manager);
        },
        [](QWidget* w, const shots::DemoData&) {
            auto* window = static_cast<ui::ExpensesWindow*>(w);
            // Focus goes to the table first, so it isn't left on another control when the row is
            // selected.
            window->table_view()->setFocus();
            window->table_view()->selectRow(2);
        } },
    { QStringLiteral("expense_dialog_edit"), { 460, 380 },
        [](const shots::DemoData& demo) -> QWidget* {
            seed_back_office_demo(demo);
            return new ui::ExpenseDialog(nullptr, first_expense_with_notes());
        } },
    { QStringLiteral("expense_dialog_add"), { 460, 380 },
        [](const shots::DemoData& demo) -> QWidget* {
            seed_back_office_demo(demo);
            return new ui::ExpenseDialog(nullptr);
        } },
    { QStringLiteral("expense_category_dialog"), { 320, 360 },
        [](const shots::DemoData& demo) -> QWidget* {
            seed_back_office_demo(demo);
            return new ui::ExpenseCategoryDialog(nullptr);
        },
        [](QWidget* w, const shots::DemoData&) {
            static_cast<ui::ExpenseCategoryDialog*>(w)->table_view()->selectRow(1);
        } },
};
