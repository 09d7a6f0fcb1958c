#pragma once

#include "core/db/records.h"
#include "core/purchasing/suppliers.h"
#include "ui/common/checked_dialog.h"

#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace pos::ui {

// "Add Supplier" (empty, Active ticked) or "Edit Supplier" (prefilled from the supplier). Save refuses an
// empty name with "Missing Data" and stays open.
class SupplierDialog : public CheckedDialog {
public:
    explicit SupplierDialog(QWidget* parent, const std::optional<Supplier>& supplier = std::nullopt);

    // Texts trimmed; the name stays a (possibly empty) text, the other four become absent when empty.
    SupplierData get_data() const;
    std::optional<InputProblem> input_problem() const override;

    QLineEdit* name_edit() const { return name_; }
    QLineEdit* contact_edit() const { return contact_; }
    QLineEdit* phone_edit() const { return phone_; }
    QLineEdit* email_edit() const { return email_; }
    QLineEdit* address_edit() const { return address_; }
    QCheckBox* active_box() const { return active_; }
    QPushButton* save_button() const { return save_; }

private:
    QLineEdit* name_;
    QLineEdit* contact_;
    QLineEdit* phone_;
    QLineEdit* email_;
    QLineEdit* address_;
    QCheckBox* active_;
    QPushButton* save_;
};

} // namespace pos::ui
