/*
 * Declares the dialog that maintains expense categories; its actions are public methods, so they
 * can be called directly as well as by the buttons.
 */
#pragma once

#include <QDialog>

class QPushButton;
class QTableView;

namespace pos::ui {

class TextTableModel;

// Keeps the expense categories: add, rename and delete (refused while expenses name the category).
class ExpenseCategoryDialog : public QDialog {
    Q_OBJECT
public:
    explicit ExpenseCategoryDialog(QWidget* parent);

    // Replaces all rows with the stored categories; the three actions below call it to show their
    // result.
    void load_categories();
    void add_category();
    void rename_category();
    void delete_category();

    QTableView* table_view() const { return view_; }
    TextTableModel* table_model() const { return model_; }
    QPushButton* add_button() const { return add_; }
    QPushButton* rename_button() const { return rename_; }
    QPushButton* delete_button() const { return delete_; }
    QPushButton* close_button() const { return close_; }

private:
    // The dialog owns these as Qt children; the accessors above lend them out.
    TextTableModel* model_ = nullptr;
    QTableView* view_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* rename_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* close_ = nullptr;
};

} // namespace pos::ui
