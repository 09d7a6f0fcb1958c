/*
 * Lists the users and lets the signed-in one add, edit or switch them. Rows go from list_users()
 * through load_users() into list_, and editing and toggling act on the id of its selected row, 0
 * meaning none. Adding and editing take a UserDialog's input, pass it to the core function and
 * give the verdict to report(). The loads and saves run inside run_action, with the text that
 * introduces a failure.
 */
#include "ui/admin/users_window.h"

#include "core/db/database.h"
#include "core/db/loaders.h"
#include "core/users/user_admin.h"
#include "ui/admin/user_dialog.h"
#include "ui/common/prompts.h"
#include "ui/common/run_action.h"
#include "ui/common/tones.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace pos::ui {

namespace {

const QString SAVE_FAILED = QStringLiteral("Could not save user: ");

// Reports a refused input; true when the input was saved.
bool report(QWidget* parent, UserSaveResult result, bool adding)
{
    // The dialog has already closed by now, so a refusal at this point comes from the save itself
    // and what was typed is gone.
    switch (result) {
    case UserSaveResult::Saved:
        return true;
    case UserSaveResult::MissingData:
        prompts().warning(parent, QStringLiteral("Missing Data"),
            adding ? QStringLiteral("Name and PIN are required for a new user.")
                   : QStringLiteral("Name is required."));
        return false;
    case UserSaveResult::DuplicatePin:
        prompts().warning(parent, QStringLiteral("Duplicate PIN"),
            adding ? QStringLiteral("That PIN is already in use by another user.")
                   : QStringLiteral("That PIN is already in use."));
        return false;
    }
    return false;
}

// Columns without a sort function sort by their cell text. The count needs its own numeric key: as
// text "10" would come before "9".
std::vector<ListColumn<UserListRow>> user_columns()
{
    return {
        { .header = QStringLiteral("Name"),
            .text = [](const UserListRow& u) { return u.name; },
            .width = 200,
            .stretch = true },
        { .header = QStringLiteral("Role Template"),
            .text = [](const UserListRow& u) { return role_label(u.role); },
            .width = 160 },
        { .header = QStringLiteral("Active"),
            .text = [](const UserListRow& u) { return yes_no(u.is_active); },
            .width = 80 },
        { .header = QStringLiteral("Permission Count"),
            .text = [](const UserListRow& u) { return QString::number(u.permission_count); },
            .width = 150,
            .sort = [](const UserListRow& u) { return SortKey(double(u.permission_count)); } },
    };
}

} // namespace

UsersWindow::UsersWindow(const User& user, QWidget* parent)
    : ListScreen(QStringLiteral("Users & Permissions"), parent)
    , user_(user)
{
    add_ = new QPushButton(QStringLiteral("Add User"), this);
    edit_ = new QPushButton(QStringLiteral("Edit Selected (Permissions/Role/PIN)"), this);
    toggle_ = new QPushButton(QStringLiteral("Activate/Deactivate Selected"), this);
    add_button_row({ add_, edit_, toggle_ });

    // As a member, list_ is destroyed before this widget's children, so ~RecordList can still
    // reach its table to drop the sort handler that captures it.
    list_ = std::make_unique<RecordList<UserListRow>>(
        this, user_columns(), [](const UserListRow& u) { return u.id; });
    body()->addWidget(list_->view(), 1);

    connect(add_, &QPushButton::clicked, this, &UsersWindow::add_user);
    connect(edit_, &QPushButton::clicked, this, &UsersWindow::edit_selected);
    connect(toggle_, &QPushButton::clicked, this, &UsersWindow::toggle_selected);

    load_users();
}

void UsersWindow::load_users()
{
    // list_users() finishes before set_rows() starts, so a failed load leaves the rows already
    // shown in place.
    run_action(this, QStringLiteral("Could not load users: "), [&] { list_->set_rows(list_users()); });
}

void UsersWindow::add_user()
{
    run_action(this, SAVE_FAILED, [&] {
        UserInput input;
        {
            UserDialog dialog(this);
            if (prompts().exec_dialog(&dialog) != QDialog::Accepted) return;
            input = dialog.get_data();
        }
        // The qualifier is needed: inside the class, plain add_user means the member function.
        const UserSaveResult result = pos::add_user(input);
        // Drops this copy of the PIN before report() can wait on a warning box.
        input.pin.clear();
        if (report(this, result, true)) load_users();
    });
}

void UsersWindow::edit_selected()
{
    const qint64 id = list_->current_id();
    if (id == 0) return;
    if (id == user_.id
        && !prompts().question(this, QStringLiteral("Edit Own Account"),
            QStringLiteral("You're editing your own account. Continue?")))
        return;
    run_action(this, SAVE_FAILED, [&] {
        std::optional<User> user;
        {
            // The session's scope ends before the dialog opens, so it is not held while someone
            // types.
            Session s = get_session();
            user = load_user(s, id);
        }
        if (user) {
            UserInput input;
            bool accepted = false;
            {
                UserDialog dialog(this, *user);
                accepted = prompts().exec_dialog(&dialog) == QDialog::Accepted;
                if (accepted) input = dialog.get_data();
            }
            if (accepted) {
                const UserSaveResult result = pos::edit_user(id, input);
                input.pin.clear();
                report(this, result, false);
            }
        }
    });
    // Runs after a cancel, a refusal or a failure too, so a user who no longer exists also leaves
    // the list; this is why report()'s answer is ignored above.
    load_users();
}

void UsersWindow::toggle_selected()
{
    const qint64 id = list_->current_id();
    if (id == 0) return;
    if (run_action(this, SAVE_FAILED, [&] { toggle_user_active(id, user_.id); })) load_users();
}

} // namespace pos::ui
