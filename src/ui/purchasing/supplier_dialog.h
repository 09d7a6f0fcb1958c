#pragma once

#include "core/db/records.h"
#include "core/purchasing/suppliers.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace pos::ui {

// "Add Supplier" (empty, Active ticked) or "Edit Supplier" (prefilled from the supplier). Save accepts
// without any check; the screen checks the name afterwards.
class SupplierDialog : public QDialog {
public:
    explicit SupplierDialog(QWidget* parent, const std::optional<Supplier>& supplier = std::nullopt);

    // Texts trimmed; the name stays a (possibly empty) text, the other four become absent when empty.
    SupplierData get_data() const;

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
