#pragma once

#include "core/db/records.h"

#include <QString>
#include <optional>
#include <vector>

namespace pos {

// SHA-256 of the PIN's UTF-8 bytes as 64 lowercase hexadecimal characters (unsalted; existing databases
// hold exactly this form).
QString hash_pin(const QString& pin);

// The users who may log in (active ones), ordered by name, then id. Throws DbError.
std::vector<User> list_active_users();

// The user, as stored now, when `user_id` names an active user whose PIN is `pin`; otherwise empty.
// Throws DbError.
std::optional<User> authenticate(qint64 user_id, const QString& pin);

} // namespace pos
