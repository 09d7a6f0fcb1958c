/*
 * Lists the users who may log in and checks a PIN against its stored hash. The login is one query
 * on id, hash and active state together, so an unknown id, a wrong PIN and an inactive user all
 * give the same empty result.
 */
#include "core/users/auth.h"

#include "core/db/database.h"

#include <QCryptographicHash>

namespace pos {

QString hash_pin(const QString& pin)
{
    return QString::fromLatin1(QCryptographicHash::hash(pin.toUtf8(), QCryptographicHash::Sha256).toHex());
}

std::vector<User> list_active_users()
{
    Session s = get_session();
    Query q = s.query(QStringLiteral("SELECT * FROM users WHERE ") + QLatin1String(IS_ACTIVE_CONDITION)
        + QStringLiteral(" ORDER BY name, id"));
    std::vector<User> users;
    while (q.next())
        users.push_back(user_from_row(q));
    return users;
}

std::optional<User> authenticate(qint64 user_id, const QString& pin)
{
    Session s = get_session();
    Query q = s.query(QStringLiteral("SELECT * FROM users WHERE id = ? AND pin_hash = ? AND ")
            + QLatin1String(IS_ACTIVE_CONDITION),
        { user_id, hash_pin(pin) });
    if (!q.next()) return std::nullopt;
    return user_from_row(q);
}

} // namespace pos
