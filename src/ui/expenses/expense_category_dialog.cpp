/*
 * Lists the expense categories and lets the user add, rename and delete them. Each change is
 * stored at once through the core functions, whose CategoryOutcome tells a refused change from a
 * completed one; refusals become warnings, while exceptions are left to run_action. The table is
 * refilled by load_categories(), which the constructor calls last because it needs the model.
 */
#include "ui/expenses/expense_category_dialog.h"

#include "core/expenses/expenses.h"
#include "ui/common/prompts.h"
#include "ui/common/run_action.h"
#include "ui/common/table_view.h"
#include "ui/common/text_table_model.h"
#include "ui/common/tones.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace pos::ui {

namespace {

const QString SAVE_FAILED = QStringLiteral("Could not save category: ");

// Shared by add and rename, which can both meet a name that is already taken.
void warn_duplicate(QWidget* parent)
{
    prompts().warning(parent, QStringLiteral("Duplicate"), QStringLiteral("That category already exists."));
}

} // namespace

ExpenseCategoryDialog::ExpenseCategoryDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Expense Categories"));
    resize(320, 360);
    auto* layout = new QVBoxLayout(this);
    model_ = new TextTableModel({ QStringLiteral("Category") }, this);
    view_ = make_table_view(model_, this, 0);
    layout->addWidget(view_, 1);
    auto* buttons = new QHBoxLayout;
    add_ = make_button(QStringLiteral("Add"), Tone::Confirm);
    rename_ = make_button(QStringLiteral("Rename"), Tone::Secondary);
    delete_ = make_button(QStringLiteral("Delete"), Tone::Danger);
    for (QPushButton* b : { add_, rename_, delete_ })
        buttons->addWidget(b);
    layout->addLayout(buttons);
    close_ = make_button(QStringLiteral("Close"), Tone::Neutral);
    layout->addWidget(close_);
    connect(add_, &QPushButton::clicked, this, &ExpenseCategoryDialog::add_category);
    connect(rename_, &QPushButton::clicked, this, &ExpenseCategoryDialog::rename_category);
    connect(delete_, &QPushButton::clicked, this, &ExpenseCategoryDialog::delete_category);
    // Close accepts, as there is nothing left to confirm or discard: every change was stored when
    // it was made.
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    load_categories();
}

void ExpenseCategoryDialog::load_categories()
{
    run_action(this, QStringLiteral("Could not load categories: "), [&] {
        std::vector<TextTableModel::Row> rows;
        // Each row carries the category's id beside its one visible cell, because rename and
        // delete address a category by id and not by name.
        for (const ExpenseCategory& c : list_expense_categories())
            rows.push_back({ { c.name }, c.id });
        // Reached only when the whole list was read; if reading throws, the model keeps the rows
        // it had.
        model_->set_rows(std::move(rows));
    });
}

void ExpenseCategoryDialog::add_category()
{
    const std::optional<QString> answer
        = prompts().get_text(this, QStringLiteral("Add Category"), QStringLiteral("Category name:"));
    // A cancelled prompt gives no answer and becomes an empty text, so cancel and a name of blanks
    // end the same way. "  Rent " is stored as "Rent".
    const QString name = answer.value_or(QString()).trimmed();
    if (name.isEmpty()) return;
    // Stays false after a duplicate or an exception, so the table is reloaded, and its selection
    // possibly disturbed, only when a category was really added.
    bool done = false;
    run_action(this, SAVE_FAILED, [&] {
        if (add_expense_category(name) == CategoryOutcome::Duplicate)
            warn_duplicate(this);
        else
            done = true;
    });
    if (done) load_categories();
}

void ExpenseCategoryDialog::rename_category()
{
    // Taken before the prompt opens, so the rename applies to the row that was current at the
    // click; 0 means no row.
    const qint64 id = current_row_id(view_);
    if (id == 0) return;
    const QModelIndex current = view_->currentIndex();
    // Column 0 is the only column and holds the name, which the prompt offers as the starting
    // text.
    const QString old_name = model_->text(current.row(), 0);
    const std::optional<QString> answer = prompts().get_text(
        this, QStringLiteral("Rename Category"), QStringLiteral("Category name:"), old_name);
    const QString name = answer.value_or(QString()).trimmed();
    // Cancel or a blank answer skips the rename, but the list is still reloaded below, unlike in
    // add_category().
    if (!name.isEmpty())
        run_action(this, SAVE_FAILED, [&] {
            if (rename_expense_category(id, name) == CategoryOutcome::Duplicate) warn_duplicate(this);
        });
    load_categories();
}

void ExpenseCategoryDialog::delete_category()
{
    const qint64 id = current_row_id(view_);
    if (id == 0) return;
    run_action(this, QStringLiteral("Could not delete category: "), [&] {
        // A category that expenses refer to is kept, and the user is told why. The other outcomes
        // need no message, since the reload shows the result.
        if (delete_expense_category(id) == CategoryOutcome::InUse)
            prompts().warning(this, QStringLiteral("Category In Use"),
                QStringLiteral("This category has expenses recorded against it and can't be deleted."));
    });
    load_categories();
}

} // namespace pos::ui
