#pragma once

#include "core/customers/customers.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace pos::ui {

// Adds or edits one customer: name, phone, e-mail, address and the active flag. Save accepts without a
// check; the caller checks get_data after the dialog has closed.
class CustomerDialog : public QDialog {
    Q_OBJECT
public:
    explicit CustomerDialog(QWidget* parent, const std::optional<Customer>& customer = std::nullopt);

    // The texts trimmed; phone, e-mail and address absent when empty.
    CustomerData get_data() const;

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
