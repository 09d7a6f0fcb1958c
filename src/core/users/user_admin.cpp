/*
 * Keeps the user accounts and the permission rows that belong to them. A PIN may belong to one
 * user at a time, so adding and editing lock the users table, look for the PIN's hash and only
 * then write. A refusal returns before the first write, and the user and the permission rows go in
 * with one commit.
 */
#include "core/users/user_admin.h"

#include "core/app/number_format.h"
#include "core/db/database.h"
#include "core/users/auth.h"

namespace pos {

namespace {

// The query does not look at is_active, so a deactivated user still holds their PIN.
bool pin_taken(Session& s, const QString& pin_hash, qint64 except_id)
{
    return !s.scalar(QStringLiteral("SELECT id FROM users WHERE pin_hash = ? AND id <> ? LIMIT 1"),
                 { pin_hash, except_id })
                .isNull();
}

void insert_permissions(Session& s, qint64 user_id, const QSet<QString>& codes)
{
    // The ids are collected first, so the SELECT is finished before the inserts begin on the same
    // session. A code missing from the permissions table is skipped without an error.
    std::vector<qint64> ids;
    {
        Query q = s.query(QStringLiteral("SELECT id, code FROM permissions ORDER BY id"));
        while (q.next())
            if (codes.contains(q.value(1).toString())) ids.push_back(q.value(0).toLongLong());
    }
    for (qint64 id : ids)
        s.insert("user_permissions", { { "user_id", user_id }, { "permission_id", id } });
}

} // namespace

std::vector<UserListRow> list_users()
{
    Session s = get_session();
    Query q = s.query(QStringLiteral("SELECT u.id, u.name, u.role, u.is_active, "
                                     "(SELECT COUNT(*) FROM user_permissions up WHERE up.user_id = u.id) "
                                     "FROM users u ORDER BY u.name, u.id"));
    std::vector<UserListRow> rows;
    while (q.next()) {
        UserListRow r;
        r.id = q.value(0).toLongLong();
        r.name = q.value(1).toString();
        r.role = q.value(2).toString();
        // NULL is_active reads as the column default (active).
        r.is_active = q.value(3).isNull() || q.value(3).toLongLong() != 0;
        r.permission_count = q.value(4).toInt();
        rows.push_back(std::move(r));
    }
    return rows;
}

QString role_label(const QString& role)
{
    return capitalized(role);
}

bool pin_in_use(const QString& pin, qint64 except_user_id)
{
    Session s = get_session();
    return pin_taken(s, hash_pin(pin), except_user_id);
}

UserSaveResult add_user(const UserInput& in)
{
    if (in.name.isEmpty() || in.pin.isEmpty()) return UserSaveResult::MissingData;
    const QString pin_hash = hash_pin(in.pin);
    Session s = get_session();
    // The lock must come before the check: otherwise two tills could both find the PIN free and
    // both save it.
    s.write_lock("users");
    if (pin_taken(s, pin_hash, 0)) return UserSaveResult::DuplicatePin;
    const qint64 id = s.insert("users",
        { { "name", in.name }, { "role", in.role }, { "pin_hash", pin_hash },
            { "is_active", in.is_active } });
    insert_permissions(s, id, in.permission_codes);
    s.commit();
    return UserSaveResult::Saved;
}

UserSaveResult edit_user(qint64 user_id, const UserInput& in)
{
    if (in.name.isEmpty()) return UserSaveResult::MissingData;
    Session s = get_session();
    s.write_lock("users");
    // An empty PIN keeps the stored hash.
    if (!in.pin.isEmpty()) {
        const QString pin_hash = hash_pin(in.pin);
        if (pin_taken(s, pin_hash, user_id)) return UserSaveResult::DuplicatePin;
        s.update("users", user_id, { { "pin_hash", pin_hash } });
    }
    s.update("users", user_id, { { "name", in.name }, { "role", in.role }, { "is_active", in.is_active } });
    // The delete has to precede the inserts, or it would take the new rows too. A user with A and
    // B who is saved with B and C ends with B and C.
    s.exec(QStringLiteral("DELETE FROM user_permissions WHERE user_id = ?"), { user_id });
    insert_permissions(s, user_id, in.permission_codes);
    s.commit();
    return UserSaveResult::Saved;
}

void toggle_user_active(qint64 user_id)
{
    Session s = get_session();
    // NULL counts as active, as in list_users, so the first switch of such a user stores 0.
    s.exec(QStringLiteral("UPDATE users SET is_active = CASE WHEN COALESCE(is_active, 1) THEN 0 ELSE 1 END "
                          "WHERE id = ?"),
        { user_id });
    s.commit();
}

} // namespace pos
