/*
 * Shows the expenses of a date range with their total, and runs the add, edit, delete and category
 * actions. The two date edits are the only filter: load_expenses() reads them each time, so a
 * reload after a change also picks up dates altered without pressing Filter. Add and edit collect
 * their data in an ExpenseDialog, and the free functions of the core store it.
 */
#include "ui/expenses/expenses_window.h"

#include "core/app/clock.h"
#include "core/app/currency.h"
#include "ui/common/form_rows.h"
#include "ui/common/prompts.h"
#include "ui/common/run_action.h"
#include "ui/common/tones.h"
#include "ui/expenses/expense_category_dialog.h"
#include "ui/expenses/expense_dialog.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

namespace pos::ui {

namespace {

const QString SAVE_FAILED = QStringLiteral("Could not save expense: ");

// The report's columns, sized for the screen.
std::vector<ListColumn<ExpenseRow>> expense_list_columns()
{
    // The sizes are listed apart from the columns they belong to, so they must keep the number and
    // order of expense_columns(). The third entry has no least width and takes the spare room.
    return list_columns(expense_columns(),
        { { .width = 110, .least = 100 }, { .width = 160, .least = 120 }, { .width = 160, .stretch = true },
            { .width = 100, .least = 80 }, { .width = 130, .least = 110 }, { .width = 220, .least = 100 } });
}

} // namespace

ExpensesWindow::ExpensesWindow(const User& user, QWidget* parent)
    : ListScreen(QStringLiteral("Expenses"), parent)
    , user_(user)
{
    // Read once, so both ends of the range come from the same day even around midnight. On 31
    // March the range starts at 1 March.
    const QDate today = Clock::now_local().date();
    const DateRangeRow range = make_date_range_row(
        today.addDays(-30), today, new QPushButton(QStringLiteral("Filter"), this), this);
    from_ = range.start;
    to_ = range.end;
    filter_ = range.apply;
    body()->addLayout(range.row);

    add_ = make_button(QStringLiteral("Add Expense"), Tone::Confirm);
    edit_ = new QPushButton(QStringLiteral("Edit Selected"));
    delete_ = make_button(QStringLiteral("Delete Selected"), Tone::Danger);
    categories_ = make_button(QStringLiteral("Categories…"), Tone::Secondary);
    add_button_row({ add_, edit_, delete_, categories_ });

    // The id function links each row to its expense; current_id() returns it for edit and delete.
    list_ = std::make_unique<RecordList<ExpenseRow>>(
        this, expense_list_columns(), [](const ExpenseRow& e) { return e.id; });
    body()->addWidget(list_->view(), 1);

    // Starts empty and is filled by load_expenses().
    total_ = make_plain_label(QString());
    total_->setStyleSheet(QStringLiteral("font-size: 11pt; font-weight: bold; padding-top: 6px;"));
    body()->addWidget(total_);

    connect(filter_, &QPushButton::clicked, this, &ExpensesWindow::load_expenses);
    connect(add_, &QPushButton::clicked, this, &ExpensesWindow::add_expense);
    connect(edit_, &QPushButton::clicked, this, &ExpensesWindow::edit_expense);
    connect(delete_, &QPushButton::clicked, this, &ExpensesWindow::delete_expense);
    connect(categories_, &QPushButton::clicked, this, &ExpensesWindow::open_categories);
    // Comes last because it reads from_ and to_ and writes to total_ and list_, which must all
    // exist by then.
    load_expenses();
}

void ExpensesWindow::load_expenses()
{
    run_action(this, QStringLiteral("Could not load expenses: "), [&] {
        // Fetched in full before the screen is touched: if this throws, the old total and the old
        // rows stay together. Both new values come from one result, so they match.
        ExpenseList list = list_expenses(from_->date(), to_->date());
        total_->setText(QStringLiteral("Total for range: ") + fmt_money(list.total));
        list_->set_rows(std::move(list.rows));
    });
}

void ExpensesWindow::add_expense()
{
    run_action(this, SAVE_FAILED, [&] {
        ExpenseDialog dialog(this);
        // Cancel returns from the lambda only; the list is reloaded all the same.
        if (prompts().exec_dialog(&dialog) != QDialog::Accepted) return;
        const ExpenseData data = dialog.get_data();
        // The prefix picks the free function over the member of the same name. The signed-in
        // user's id goes along with a new expense; update_expense() below is not given one.
        pos::add_expense(data, user_.id);
    });
    load_expenses();
}

void ExpensesWindow::edit_expense()
{
    const qint64 id = list_->current_id();
    if (id == 0) return;
    run_action(this, SAVE_FAILED, [&] {
        const std::optional<Expense> expense = load_expense(id);
        // An expense that is no longer stored ends the edit without a message, and the reload
        // below brings the table up to date.
        if (!expense) return;
        ExpenseDialog dialog(this, expense);
        if (prompts().exec_dialog(&dialog) != QDialog::Accepted) return;
        const ExpenseData data = dialog.get_data();
        update_expense(id, data);
    });
    load_expenses();
}

void ExpensesWindow::delete_expense()
{
    const qint64 id = list_->current_id();
    if (id == 0) return;
    // The id was taken before the question, so the answer applies to the row that was current at
    // the click. Declining leaves the list without a reload.
    if (!prompts().question(this, QStringLiteral("Delete Expense"),
            QStringLiteral("Delete this expense record? This cannot be undone."), true))
        return;
    run_action(this, QStringLiteral("Could not delete expense: "), [&] { pos::delete_expense(id); });
    load_expenses();
}

void ExpensesWindow::open_categories()
{
    ExpenseCategoryDialog dialog(this);
    // The result is not needed, because the category dialog stores each change itself and its
    // Close button simply accepts.
    prompts().exec_dialog(&dialog);
}

} // namespace pos::ui
