#pragma once

#include "core/app/installation.h"
#include "core/db/records.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace pos::ui {

// Starts a session: the person picks their name among the active users and types their PIN on the
// on-screen keypad. The PIN is checked against the chosen user only. Accepted after a successful login,
// rejected when closed. Keeps its own colours whatever the application's look.
class LoginDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int MAX_PIN_LENGTH = MAX_PIN_DIGITS;

    explicit LoginDialog(QWidget* parent = nullptr);

    // The user who logged in, as read at login; empty until then.
    const std::optional<User>& logged_in_user() const { return logged_in_user_; }

    QComboBox* user_list() const { return users_; }
    QLineEdit* pin_field() const { return pin_; }

public Q_SLOTS:
    void press_digit(const QString& digit);
    void clear_pin();
    void try_login();

private:
    void load_users();
    QPushButton* make_key(const QString& text, const char* object_name);

    QComboBox* users_ = nullptr;
    QLineEdit* pin_ = nullptr;
    std::optional<User> logged_in_user_;
};

} // namespace pos::ui
