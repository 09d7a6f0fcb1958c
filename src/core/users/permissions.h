#pragma once

#include "core/db/database.h"
#include "core/db/records.h"

#include <QSet>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace pos {

struct PermissionDef {
    const char* code;
    const char* name;
    const char* description;
};

// The permission catalogue, in the order of the user dialog's boxes and of the admin template.
extern const std::vector<PermissionDef> PERMISSIONS;
// Role key -> codes, in the order admin, manager, cashier.
extern const std::vector<std::pair<QString, QStringList>> ROLE_TEMPLATES;

QStringList role_template_codes(const QString& role);

// Each operation with an optional session commits in the caller's session when given one and leaves it
// open; otherwise it opens, commits and closes its own.
void seed_permissions(Session* session = nullptr);
void sync_admin_permissions(Session* session = nullptr);
void grant_role_template(Session& session, const User& user, const QString& role);
bool user_has_permission(const std::optional<User>& user, const QString& code, Session* session = nullptr);
QSet<QString> get_user_permission_codes(const User& user, Session* session = nullptr);

} // namespace pos
