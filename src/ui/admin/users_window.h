#pragma once

#include "core/db/records.h"

#include <QWidget>

class QPushButton;
class QTableView;

namespace pos::ui {

class TextTableModel;

// Users & Permissions: every user with role, active flag and permission count; add, edit (name, PIN,
// role template, active, permissions) and switch active. Users are never deleted.
class UsersWindow : public QWidget {
    Q_OBJECT
public:
    explicit UsersWindow(const User& user, QWidget* parent = nullptr);

    void load_users();
    void add_user();
    void edit_selected();
    void toggle_selected();

    QTableView* table() const { return table_; }
    TextTableModel* model() const { return model_; }
    QPushButton* add_button() const { return add_; }
    QPushButton* edit_button() const { return edit_; }
    QPushButton* toggle_button() const { return toggle_; }

private:
    User user_;
    TextTableModel* model_ = nullptr;
    QTableView* table_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* toggle_ = nullptr;
};

} // namespace pos::ui
