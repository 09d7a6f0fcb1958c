#pragma once

#include "core/customers/customers.h"
#include "ui/common/checked_dialog.h"

#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace pos::ui {

// Adds or edits one customer: name, phone, e-mail, address and the active flag. Save refuses an empty
// name with "Missing Data" and stays open.
class CustomerDialog : public CheckedDialog {
    Q_OBJECT
public:
    explicit CustomerDialog(QWidget* parent, const std::optional<Customer>& customer = std::nullopt);

    // The texts trimmed; phone, e-mail and address absent when empty.
    CustomerData get_data() const;
    std::optional<InputProblem> input_problem() const override;

    QLineEdit* name_field() const { return name_; }
    QLineEdit* phone_field() const { return phone_; }
    QLineEdit* email_field() const { return email_; }
    QLineEdit* address_field() const { return address_; }
    QCheckBox* active_box() const { return active_; }
    QPushButton* save_button() const { return save_; }
    QPushButton* cancel_button() const { return cancel_; }

private:
    QLineEdit* name_ = nullptr;
    QLineEdit* phone_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLineEdit* address_ = nullptr;
    QCheckBox* active_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace pos::ui
