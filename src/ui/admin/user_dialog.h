#pragma once

#include "core/db/records.h"
#include "core/users/user_admin.h"
#include "ui/common/checked_dialog.h"

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace pos::ui {

// The add form (no user) and the edit form (a user) of the users screen. The permission boxes start
// from the user's own codes when editing and from the cashier template when adding; choosing another
// role template sets every box to that template, and the boxes stay free afterwards. Save refuses a
// missing name (or, for a new user, PIN) and a PIN another user has, and stays open.
class UserDialog : public CheckedDialog {
    Q_OBJECT
public:
    UserDialog(QWidget* parent, const std::optional<User>& user = std::nullopt);
    ~UserDialog() override;

    // The form's input: name and PIN trimmed, the role key, the active flag and the checked codes.
    UserInput get_data() const;
    std::optional<InputProblem> input_problem() const override;

    QLineEdit* name_edit() const { return name_; }
    QLineEdit* pin_edit() const { return pin_; }
    QComboBox* role_box() const { return role_; }
    QCheckBox* active_box() const { return active_; }
    // One box per catalogue permission, in catalogue order.
    const std::vector<QCheckBox*>& permission_boxes() const { return boxes_; }
    QPushButton* save_button() const { return save_; }
    QPushButton* cancel_button() const { return cancel_; }

private:
    void apply_template(const QString& role);

    QLineEdit* name_ = nullptr;
    QLineEdit* pin_ = nullptr;
    QComboBox* role_ = nullptr;
    QCheckBox* active_ = nullptr;
    std::vector<QCheckBox*> boxes_;
    qint64 editing_id_ = 0; // 0 when adding
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace pos::ui
