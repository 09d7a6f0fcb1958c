#pragma once

#include "core/db/records.h"
#include "core/purchasing/purchase_orders.h"

#include <QDialog>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace pos::ui {

class TextTableModel;

// "Create Purchase Order": an active supplier, notes and lines added one at a time through the line
// dialog (lines are never removed or edited here). Save needs at least one line. Reads the active
// suppliers when built.
class CreatePODialog : public QDialog {
public:
    CreatePODialog(QWidget* parent, const User& user);

    bool has_suppliers() const { return !suppliers_.empty(); }
    // What create_po writes once the dialog is accepted.
    NewPurchaseOrder get_data() const;

    // "Add Line Item": the line dialog, and its line appended after OK.
    void add_line_item();
    void append_line(const NewPoLine& line);
    void save();

    const std::vector<NewPoLine>& lines() const { return lines_; }
    QComboBox* supplier_box() const { return supplier_; }
    QLineEdit* notes_edit() const { return notes_; }
    QPushButton* add_line_button() const { return add_line_; }
    QPushButton* save_button() const { return save_; }
    QTableView* lines_table() const { return table_; }
    TextTableModel* lines_model() const { return model_; }

private:
    void show_lines();

    User user_;
    std::vector<Supplier> suppliers_;
    std::vector<NewPoLine> lines_;
    QComboBox* supplier_;
    QLineEdit* notes_;
    QPushButton* add_line_;
    QPushButton* save_;
    TextTableModel* model_;
    QTableView* table_;
};

} // namespace pos::ui
