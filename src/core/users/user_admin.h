#pragma once

#include "core/db/records.h"

#include <QSet>
#include <QString>
#include <optional>
#include <vector>

namespace pos {

// One line of the users list.
struct UserListRow {
    qint64 id = 0;
    QString name;
    QString role;
    bool is_active = true;
    int permission_count = 0;
};

// Every user, active or not, by name (the database's text order), with the number of permission rows.
std::vector<UserListRow> list_users();

// "admin" -> "Admin": how a role key is shown.
QString role_label(const QString& role);

// What the user dialog hands back. The PIN is plain text only until it is hashed here.
struct UserInput {
    QString name; // trimmed
    QString pin; // trimmed; may be empty when editing
    QString role;
    bool is_active = true;
    QSet<QString> permission_codes;
};

enum class UserSaveResult {
    Saved,
    MissingData, // the name, or for a new user the PIN, is empty
    DuplicatePin, // another user (active or not) has the PIN's hash
};

// Adds a user with the PIN's hash and one permission row per checked code known to the catalogue table,
// in one commit. Nothing is written unless Saved is returned.
UserSaveResult add_user(const UserInput& input);

// Stores name, role, active flag, the new PIN's hash when one is given (the user's own current PIN is
// accepted) and replaces the user's permission rows by the checked codes, in one commit.
UserSaveResult edit_user(qint64 user_id, const UserInput& input);

// Whether a user other than `except_user_id` (0: none), active or not, has this PIN's hash; the dialog asks
// before saving, and add_user / edit_user check again in their own commit.
bool pin_in_use(const QString& pin, qint64 except_user_id);

// Inverts is_active of the user (no-op for an unknown id). A user may not switch their own account:
// InputError("Not Allowed", "You cannot deactivate your own account.").
void toggle_user_active(qint64 user_id, qint64 acting_user_id);

} // namespace pos
