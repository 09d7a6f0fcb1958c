/*
 * Lists the expenses of a date range with their total and lets the user add, edit and delete them
 * or open the category dialog. load_expenses is the centre: it reads the range from the two date
 * fields, gives the model a source that formats cells on demand, and sets the total from the same
 * result. The actions on a single expense find it by the current row's id and go through
 * run_action, then load again. The date fields take effect only at the next load, by the Filter
 * button or after an action.
 */
#include "ui/expenses/expenses_window.h"

#include "core/app/clock.h"
#include "core/app/currency.h"
#include "ui/common/run_action.h"
#include "ui/common/table_view.h"
#include "ui/common/text_table_model.h"
#include "ui/common/tones.h"
#include "ui/expenses/expense_category_dialog.h"
#include "ui/expenses/expense_dialog.h"
#include "ui/shell/prompts.h"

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

QDateEdit* make_date_edit(const QDate& day)
{
    auto* edit = new QDateEdit(day);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return edit;
}

// Raises the first letter and leaves the rest as it is: "cash" becomes "Cash". Only the display
// uses this; the stored method is not changed.
QString capitalised(const QString& text)
{
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

void warn_amount(QWidget* parent)
{
    prompts().warning(
        parent, QStringLiteral("Missing Data"), QStringLiteral("Amount must be greater than zero."));
}

} // namespace

ExpensesWindow::ExpensesWindow(const User& user, QWidget* parent)
    : QWidget(parent)
    , user_(user)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(make_title(QStringLiteral("Expenses")));

    const QDate today = Clock::now_local().date();
    auto* filter_row = new QHBoxLayout;
    // The range opens 30 days back: on 31 March it starts at 1 March.
    from_ = make_date_edit(today.addDays(-30));
    to_ = make_date_edit(today);
    filter_ = new QPushButton(QStringLiteral("Filter"));
    filter_row->addWidget(make_plain_label(QStringLiteral("From:")));
    filter_row->addWidget(from_);
    filter_row->addWidget(make_plain_label(QStringLiteral("To:")));
    filter_row->addWidget(to_);
    filter_row->addWidget(filter_);
    filter_row->addStretch(1);
    layout->addLayout(filter_row);

    auto* buttons = new QHBoxLayout;
    add_ = make_button(QStringLiteral("Add Expense"), Tone::Confirm);
    edit_ = new QPushButton(QStringLiteral("Edit Selected"));
    delete_ = make_button(QStringLiteral("Delete Selected"), Tone::Danger);
    categories_ = make_button(QStringLiteral("Categories…"), Tone::Secondary);
    for (QPushButton* b : { add_, edit_, delete_, categories_ })
        buttons->addWidget(b);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    model_ = new TextTableModel(
        { QStringLiteral("Date"), QStringLiteral("Category"), QStringLiteral("Description"),
            QStringLiteral("Payment"), QStringLiteral("Amount"), QStringLiteral("Notes") },
        this);
    // Column 4 is the amount; the number must follow if the headers above are reordered.
    model_->set_column_alignment(4, Qt::AlignRight | Qt::AlignVCenter);
    view_ = make_table_view(model_, this, 2);
    // Fixed starting widths: measuring the contents would read every row of a long range.
    view_->setWordWrap(false);
    // The 0 for column 2, the description, is a filler that keeps index and column equal; the loop
    // below skips that column.
    const int widths[] = { 110, 160, 0, 100, 130, 220 };
    for (int c : { 0, 1, 3, 4, 5 })
        view_->setColumnWidth(c, widths[c]);
    layout->addWidget(view_, 1);

    // Empty until load_expenses writes the first total.
    total_ = make_plain_label(QString());
    total_->setStyleSheet(QStringLiteral("font-size: 11pt; font-weight: bold; padding-top: 6px;"));
    layout->addWidget(total_);

    connect(filter_, &QPushButton::clicked, this, &ExpensesWindow::load_expenses);
    connect(add_, &QPushButton::clicked, this, &ExpensesWindow::add_expense);
    connect(edit_, &QPushButton::clicked, this, &ExpensesWindow::edit_expense);
    connect(delete_, &QPushButton::clicked, this, &ExpensesWindow::delete_expense);
    connect(categories_, &QPushButton::clicked, this, &ExpensesWindow::open_categories);
    // Must stay last: it reads both date fields and writes to the model and the total label.
    load_expenses();
}

void ExpensesWindow::load_expenses()
{
    run_action(this, QStringLiteral("Could not load expenses: "), [&] {
        // The model keeps the rows it shows: the view may still ask for cells while the screen is torn down.
        auto list = std::make_shared<const ExpenseList>(list_expenses(from_->date(), to_->date()));
        // A year of expenses is tens of thousands of rows: cells are formatted when the view asks.
        TextTableModel::Source source;
        source.rows = int(list->rows.size());
        // Captures the shared pointer by value, so the rows live as long as the model holds this
        // function, well after load_expenses has returned. The column numbers must match the
        // header order given in the constructor.
        source.cell = [list](int row, int column) -> QString {
            const ExpenseRow& e = list->rows[size_t(row)];
            switch (column) {
            case 0:
                return e.expense_date.toString(QStringLiteral("yyyy-MM-dd"));
            case 1:
                return e.category_name;
            case 2:
                return e.description.value_or(QString());
            case 3:
                return capitalised(e.payment_method);
            case 4:
                return fmt_money(e.amount);
            // Column 5, the notes.
            default:
                return e.notes.value_or(QString());
            }
        };
        source.id = [list](int row) { return list->rows[size_t(row)].id; };
        model_->set_source(std::move(source));
        // Set after the list has been read, so when reading throws, the rows and the total both
        // stay those of the former range.
        total_->setText(QStringLiteral("Total for range: ") + fmt_money(list->total));
    });
}

void ExpensesWindow::add_expense()
{
    run_action(this, SAVE_FAILED, [&] {
        // Built inside the action because the constructor reads the categories and can throw.
        ExpenseDialog dialog(this);
        if (prompts().exec_dialog(&dialog) != QDialog::Accepted) return;
        const ExpenseData data = dialog.get_data();
        // Rejects an amount of 0.00, the value a new expense starts with; the smallest amount that
        // passes is 0.01. The warning ends the attempt, and the dialog does not open again.
        if (!(data.amount > 0.0)) {
            warn_amount(this);
            return;
        }
        // Without pos:: the name would find this class's own add_expense. The user's id is passed
        // along with the new expense; an edit does not pass it.
        pos::add_expense(data, user_.id);
    });
    load_expenses();
}

void ExpensesWindow::edit_expense()
{
    const qint64 id = current_row_id(view_);
    if (id == 0) return;
    run_action(this, SAVE_FAILED, [&] {
        // Loads the full record by id, because the dialog needs values the table does not show,
        // such as the category id.
        const std::optional<Expense> expense = load_expense(id);
        // The expense no longer exists: no dialog opens, and the reload below drops its row.
        if (!expense) return;
        ExpenseDialog dialog(this, expense);
        if (prompts().exec_dialog(&dialog) != QDialog::Accepted) return;
        const ExpenseData data = dialog.get_data();
        if (!(data.amount > 0.0)) {
            warn_amount(this);
            return;
        }
        update_expense(id, data);
    });
    load_expenses();
}

void ExpensesWindow::delete_expense()
{
    const qint64 id = current_row_id(view_);
    if (id == 0) return;
    // Asked before anything is touched; declining also skips the reload.
    if (!prompts().question(this, QStringLiteral("Delete Expense"),
            QStringLiteral("Delete this expense record? This cannot be undone."), true))
        return;
    run_action(this, QStringLiteral("Could not delete expense: "), [&] { pos::delete_expense(id); });
    load_expenses();
}

void ExpensesWindow::open_categories()
{
    ExpenseCategoryDialog dialog(this);
    // The result is ignored because the dialog saves each change itself.
    prompts().exec_dialog(&dialog);
}

} // namespace pos::ui
