/*
 * Lists the users in a table and runs the add, edit and activate actions on them. load_users
 * stores each user's id with its row, and current_row_id hands it back, so editing and toggling do
 * nothing while no row is selected. The signed-in user given to the constructor guards the own
 * account: editing it asks first, switching it is refused. A completed change is followed by
 * load_users, so the table shows what is stored.
 */
#include "ui/admin/users_window.h"

#include "core/db/database.h"
#include "core/db/loaders.h"
#include "core/users/user_admin.h"
#include "ui/admin/user_dialog.h"
#include "ui/common/run_action.h"
#include "ui/common/table_view.h"
#include "ui/common/text_table_model.h"
#include "ui/common/tones.h"
#include "ui/shell/prompts.h"

#include <QHBoxLayout>
#include <QHeaderView>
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
    // The adding flag changes only the wording, since a PIN is required for a new user but may
    // stay blank in an edit.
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
    // Reached only for a value outside the listed ones, which then counts as not saved.
    return false;
}

} // namespace

UsersWindow::UsersWindow(const User& user, QWidget* parent)
    : QWidget(parent)
    , user_(user)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(make_title(QStringLiteral("Users & Permissions"), this));

    auto* buttons = new QHBoxLayout;
    add_ = new QPushButton(QStringLiteral("Add User"), this);
    edit_ = new QPushButton(QStringLiteral("Edit Selected (Permissions/Role/PIN)"), this);
    toggle_ = new QPushButton(QStringLiteral("Activate/Deactivate Selected"), this);
    buttons->addWidget(add_);
    buttons->addWidget(edit_);
    buttons->addWidget(toggle_);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    model_ = new TextTableModel({ QStringLiteral("Name"), QStringLiteral("Role Template"),
                                    QStringLiteral("Active"), QStringLiteral("Permission Count") },
        this);
    table_ = make_table_view(model_, this, 0);
    // Starts at 1 because column 0, the name, was set to stretch by make_table_view and must keep
    // that mode.
    for (int c = 1; c < model_->columnCount(); ++c)
        table_->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    layout->addWidget(table_, 1);

    connect(add_, &QPushButton::clicked, this, &UsersWindow::add_user);
    connect(edit_, &QPushButton::clicked, this, &UsersWindow::edit_selected);
    connect(toggle_, &QPushButton::clicked, this, &UsersWindow::toggle_selected);

    load_users();
}

void UsersWindow::load_users()
{
    run_action(this, QStringLiteral("Could not load users: "), [&] {
        // The rows are complete before the model is touched, so a failing list_users leaves the
        // old table in place. A successful load resets the model, which also drops the selection.
        std::vector<TextTableModel::Row> rows;
        for (const UserListRow& u : list_users())
            rows.push_back(
                { { u.name, role_label(u.role), u.is_active ? QStringLiteral("Yes") : QStringLiteral("No"),
                      QString::number(u.permission_count) },
                    u.id });
        model_->set_rows(std::move(rows));
    });
}

void UsersWindow::add_user()
{
    run_action(this, SAVE_FAILED, [&] {
        UserInput input;
        {
            // The inner block destroys the dialog, and with it the PIN field's text, before the
            // save starts.
            UserDialog dialog(this);
            // Leaves only the lambda: a cancelled dialog counts as a finished action, and no
            // message appears.
            if (prompts().exec_dialog(&dialog) != QDialog::Accepted) return;
            input = dialog.get_data();
        }
        // The namespace is needed, since a plain add_user would name this window's own method.
        const UserSaveResult result = pos::add_user(input);
        input.pin.clear();
        // load_users has its own run_action, so a failed reload is reported as a loading error and
        // not as a failed save.
        if (report(this, result, true)) load_users();
    });
}

void UsersWindow::edit_selected()
{
    const qint64 id = current_row_id(table_);
    if (id == 0) return;
    if (id == user_.id
        && !prompts().question(this, QStringLiteral("Edit Own Account"),
            QStringLiteral("You're editing your own account. Continue?")))
        return;
    run_action(this, SAVE_FAILED, [&] {
        std::optional<User> user;
        {
            // The session ends with this block, so none is held open while the user works in the
            // dialog.
            Session s = get_session();
            user = load_user(s, id);
        }
        // Empty when no user was loaded for the id, for example one gone since the list was read;
        // no dialog opens and the reload below refreshes the table.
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
    // Runs after a save, a refusal, a cancel or an error alike, which is why the result of report
    // is not needed above.
    load_users();
}

void UsersWindow::toggle_selected()
{
    const qint64 id = current_row_id(table_);
    if (id == 0) return;
    if (id == user_.id) {
        prompts().warning(
            this, QStringLiteral("Not Allowed"), QStringLiteral("You cannot deactivate your own account."));
        return;
    }
    // After a failure the error box has been shown and the table keeps its rows and selection.
    if (run_action(this, SAVE_FAILED, [&] { toggle_user_active(id); })) load_users();
}

} // namespace pos::ui
