#pragma once

#include "core/expenses/expenses.h"
#include "ui/common/checked_dialog.h"

#include <optional>

class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace pos::ui {

// Adds or edits one expense. Save refuses an amount of 0 with "Missing Data" and stays open. Reads the
// categories when built (throws DbError when it cannot).
class ExpenseDialog : public CheckedDialog {
    Q_OBJECT
public:
    static constexpr double MAX_AMOUNT = 99999999.0;

    explicit ExpenseDialog(QWidget* parent, const std::optional<Expense>& expense = std::nullopt);

    // Category id (absent for "(None)"), description and notes trimmed (absent when empty), the amount as
    // the box holds it (two decimals), the method, and the date at 00:00:00 in the stored form.
    ExpenseData get_data() const;
    std::optional<InputProblem> input_problem() const override;

    QComboBox* category_box() const { return category_; }
    QLineEdit* description_field() const { return description_; }
    QDoubleSpinBox* amount_box() const { return amount_; }
    QComboBox* method_box() const { return method_; }
    QDateEdit* date_edit() const { return date_; }
    QPlainTextEdit* notes_field() const { return notes_; }
    QPushButton* save_button() const { return save_; }
    QPushButton* cancel_button() const { return cancel_; }

private:
    QComboBox* category_ = nullptr;
    QLineEdit* description_ = nullptr;
    QDoubleSpinBox* amount_ = nullptr;
    QComboBox* method_ = nullptr;
    QDateEdit* date_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace pos::ui
