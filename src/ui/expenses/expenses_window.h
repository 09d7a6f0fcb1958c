/*
 * Declares the expenses screen as a widget whose load, add, edit, delete and category actions are
 * public methods, beside getters for its controls. The date boxes, buttons, table, model and total
 * label are held as plain pointers that start null, so a getter returns null until its member has
 * been set.
 */
#pragma once

#include "core/db/records.h"
#include "core/expenses/expenses.h"

#include <QWidget>

class QDateEdit;
class QLabel;
class QPushButton;
class QTableView;

namespace pos::ui {

class TextTableModel;

// The store's running costs over a date range with their total: add, edit, delete, and the categories.
class ExpensesWindow : public QWidget {
    Q_OBJECT
public:
    explicit ExpensesWindow(const User& user, QWidget* parent = nullptr);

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
    QTableView* table_view() const { return view_; }
    TextTableModel* table_model() const { return model_; }
    QLabel* total_label() const { return total_; }

private:
    // Held by value, so the window keeps its own record of the user whatever happens to the
    // caller's object.
    User user_;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QPushButton* filter_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* categories_ = nullptr;
    TextTableModel* model_ = nullptr;
    QTableView* view_ = nullptr;
    QLabel* total_ = nullptr;
};

} // namespace pos::ui
