/*
 * Holds the permission catalogue and the role templates derived from it, and carries both into the
 * database. seed_permissions fills the permissions table by code; sync_admin_permissions and
 * grant_role_template then link users to the rows found there, so a code that has not been seeded
 * cannot be granted. The two lookups at the end read those links and do not look at the user's
 * role, which is why an admin needs real rows too.
 */
#include "core/users/permissions.h"

namespace pos {

// Seeding compares codes alone. A changed code is inserted as a new row while the old row and its
// grants stay, and a changed name or description does not reach a row that already exists.
const std::vector<PermissionDef> PERMISSIONS = {
    { "sales.create", "Make Sales", "Use the sale/checkout screen" },
    { "sales.void", "Void Sales", "Void a sale or clear an in-progress cart" },
    { "sales.discount", "Apply Discounts", "Apply manual discounts at checkout" },
    { "returns.process", "Process Returns", "Look up past sales and process returns/refunds" },
    { "inventory.view", "View Inventory", "View product list and stock levels" },
    { "inventory.manage", "Manage Inventory", "Create/edit/deactivate products and categories" },
    { "inventory.adjust", "Adjust Stock", "Make manual stock adjustments (damage, correction, etc.)" },
    { "suppliers.manage", "Manage Suppliers", "Create/edit supplier records" },
    { "customers.manage", "Manage Customers", "Create/edit customer records" },
    { "purchase_orders.manage", "Manage Purchase Orders", "Create POs and receive stock against them" },
    { "purchase_returns.manage", "Purchase Returns", "Return stock to suppliers" },
    { "expenses.manage", "Manage Expenses", "Record and manage business expenses" },
    { "reports.view", "View Reports", "Access the reports module" },
    { "users.manage", "Manage Users & Permissions", "Create users and assign permissions" },
    { "store.manage", "Store Setup", "Edit store address, phone, email, website" },
    { "backup.manage", "Backup & Restore", "Create and restore full database backups" },
};

namespace {

QStringList all_codes()
{
    QStringList codes;
    for (const auto& p : PERMISSIONS)
        codes << QString::fromLatin1(p.code);
    return codes;
}

// Built by subtraction: 14 of the 16 catalogue codes remain. A code added to PERMISSIONS therefore
// joins the manager template as well, unless it is removed here.
QStringList manager_codes()
{
    QStringList codes = all_codes();
    codes.removeAll(QStringLiteral("users.manage"));
    codes.removeAll(QStringLiteral("backup.manage"));
    return codes;
}

// Runs fn in the given session, or in one of its own that it commits and closes.
template <typename Fn> auto with_session(Session* given, Fn&& fn)
{
    // The commit is left to fn: the callbacks that write end with s.commit(), the ones that only
    // read have none.
    if (given) return fn(*given);
    Session own = get_session();
    return fn(own);
}

} // namespace

// Must stay below PERMISSIONS: all_codes() and manager_codes() run while this vector is
// initialised, and within one source file globals are initialised in the order of their
// definitions.
const std::vector<std::pair<QString, QStringList>> ROLE_TEMPLATES = {
    { QStringLiteral("admin"), all_codes() },
    { QStringLiteral("manager"), manager_codes() },
    { QStringLiteral("cashier"),
        { QStringLiteral("sales.create"), QStringLiteral("returns.process"),
            QStringLiteral("inventory.view") } },
};

QStringList role_template_codes(const QString& role)
{
    // The match is exact and case-sensitive: "admin" finds its codes, while "Admin" or an unknown
    // role falls through to the empty list.
    for (const auto& [key, codes] : ROLE_TEMPLATES)
        if (key == role) return codes;
    return {};
}

void seed_permissions(Session* session)
{
    with_session(session, [](Session& s) {
        QSet<QString> existing;
        {
            // The inner block ends the query before the inserts start.
            Query q = s.query(QStringLiteral("SELECT code FROM permissions"));
            while (q.next())
                existing.insert(q.value(0).toString());
        }
        for (const auto& p : PERMISSIONS) {
            // Skipping codes that have a row makes the function repeatable: a second run inserts
            // nothing.
            if (existing.contains(QString::fromLatin1(p.code))) continue;
            s.insert("permissions",
                { { "code", QString::fromLatin1(p.code) }, { "name", QString::fromUtf8(p.name) },
                    { "description", QString::fromUtf8(p.description) } });
        }
        s.commit();
    });
}

// Gives each user with the role admin the permissions they lack, for instance one just seeded. It
// adds rows and removes none.
void sync_admin_permissions(Session* session)
{
    with_session(session, [](Session& s) {
        std::vector<qint64> permission_ids;
        {
            Query q = s.query(QStringLiteral("SELECT id FROM permissions ORDER BY id"));
            while (q.next())
                permission_ids.push_back(q.value(0).toLongLong());
        }
        std::vector<qint64> admins;
        {
            Query q = s.query(QStringLiteral("SELECT id FROM users WHERE role = 'admin' ORDER BY id"));
            while (q.next())
                admins.push_back(q.value(0).toLongLong());
        }
        for (qint64 admin : admins) {
            // Rows already held are read per admin so that no user and permission pair is inserted
            // twice.
            QSet<qint64> held;
            {
                Query q
                    = s.query(QStringLiteral("SELECT permission_id FROM user_permissions WHERE user_id = ?"),
                        { admin });
                while (q.next())
                    held.insert(q.value(0).toLongLong());
            }
            for (qint64 pid : permission_ids)
                if (!held.contains(pid))
                    s.insert("user_permissions", { { "user_id", admin }, { "permission_id", pid } });
        }
        s.commit();
    });
}

// Replaces the user's permissions by those of the role. An unknown role has an empty template, so
// the user ends up with none.
void grant_role_template(Session& s, const User& user, const QString& role)
{
    s.exec(QStringLiteral("DELETE FROM user_permissions WHERE user_id = ?"), { user.id });
    const QStringList codes = role_template_codes(role);
    std::vector<qint64> ids;
    {
        Query q = s.query(QStringLiteral("SELECT id, code FROM permissions ORDER BY id"));
        // Walking the table rather than the template means a template code without a row is passed
        // over silently.
        while (q.next())
            if (codes.contains(q.value(1).toString())) ids.push_back(q.value(0).toLongLong());
    }
    for (qint64 pid : ids)
        s.insert("user_permissions", { { "user_id", user.id }, { "permission_id", pid } });
    // The delete and the inserts take effect together, along with anything the caller had pending
    // in this session.
    s.commit();
}

bool user_has_permission(const std::optional<User>& user, const QString& code, Session* session)
{
    // With nobody logged in the answer is no, and no session is opened.
    if (!user) return false;
    return with_session(session, [&](Session& s) {
        const QVariant hit
            = s.scalar(QStringLiteral("SELECT 1 FROM user_permissions up JOIN permissions p ON "
                                      "p.id = up.permission_id WHERE up.user_id = ? AND p.code = ? "
                                      "LIMIT 1"),
                { user->id, code });
        // A null scalar means that no row matched, so an unknown code gives false just like one
        // that was not granted.
        return !hit.isNull();
    });
}

QSet<QString> get_user_permission_codes(const User& user, Session* session)
{
    return with_session(session, [&](Session& s) {
        QSet<QString> codes;
        Query q
            = s.query(QStringLiteral("SELECT p.code FROM user_permissions up JOIN permissions p ON p.id = "
                                     "up.permission_id WHERE up.user_id = ?"),
                { user.id });
        while (q.next())
            codes.insert(q.value(0).toString());
        return codes;
    });
}

} // namespace pos
