/*
 * Declares the expenses screen, whose actions are public methods wired to its buttons. The
 * accessors hand out the widgets without giving up ownership, so callers must not delete them or
 * use them after the window is gone.
 */
#pragma once

#include "core/db/records.h"
#include "core/expenses/expenses.h"

#include "ui/common/list_screen.h"
#include "ui/common/list_table.h"

#include <memory>

class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;

namespace pos::ui {

// The store's running costs over a date range with their total: add, edit, delete, and the categories.
class ExpensesWindow : public ListScreen {
    Q_OBJECT
public:
    explicit ExpensesWindow(const User& user, QWidget* parent = nullptr);

    // Reloads rows and total for the dates now in the two edits; also what the Filter button runs.
    void load_expenses();
    void add_expense();
    void edit_expense();
    void delete_expense();
    void open_categories();

    QDateEdit* from_edit() const { return from_; }
    QDateEdit* to_edit() const { return to_; }
    QPushButton* filter_button() const { return filter_; }
    QPushButton* add_button() const { return add_; }
    QPushButton* edit_button() const { return edit_; }
    QPushButton* delete_button() const { return delete_; }
    QPushButton* categories_button() const { return categories_; }
    QTableView* table_view() const { return list_->view(); }
    TextTableModel* table_model() const { return list_->model(); }
    QLabel* total_label() const { return total_; }

private:
    // The window's own copy, so the caller's object need not outlive it; its id is passed on with
    // new expenses.
    User user_;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QPushButton* filter_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* categories_ = nullptr;
    // Null until the constructor creates it; table_view() and table_model() use it without a
    // check.
    std::unique_ptr<RecordList<ExpenseRow>> list_;
    QLabel* total_ = nullptr;
};

} // namespace pos::ui
