#pragma once

#include "core/db/records.h"
#include "core/users/user_admin.h"

#include "ui/common/list_screen.h"
#include "ui/common/list_table.h"

#include <memory>

class QPushButton;
class QTableView;

namespace pos::ui {

// Users & Permissions: every user with role, active flag and permission count; add, edit (name, PIN,
// role template, active, permissions) and switch active. Users are never deleted.
class UsersWindow : public ListScreen {
    Q_OBJECT
public:
    explicit UsersWindow(const User& user, QWidget* parent = nullptr);

    void load_users();
    void add_user();
    void edit_selected();
    void toggle_selected();

    QTableView* table() const { return list_->view(); }
    TextTableModel* model() const { return list_->model(); }
    QPushButton* add_button() const { return add_; }
    QPushButton* edit_button() const { return edit_; }
    QPushButton* toggle_button() const { return toggle_; }

private:
    User user_;
    std::unique_ptr<RecordList<UserListRow>> list_;
    QPushButton* add_ = nullptr;
    QPushButton* edit_ = nullptr;
    QPushButton* toggle_ = nullptr;
};

} // namespace pos::ui
