/*
 * Checks how permission codes reach users and how they are read back: role templates, the seeding
 * of the permissions table, the syncing of admins, and edits made by another till. Much of it
 * turns on sessions. A call given a session works inside it and sees its uncommitted changes,
 * while a call without one sees only what has been committed. The tests that use the database
 * create their own temporary application first, so each starts from fresh data.
 */
#include "core/db/database.h"
#include "core/users/auth.h"
#include "core/users/permissions.h"
#include "core/users/user_admin.h"
#include "support/app_fixture.h"
#include "support/seed.h"

#include <QtTest>

using namespace pos;

class TestPermissions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The count is exact, so a code added to or removed from a template fails here even when it is
    // in neither list.
    void role_templates_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("has");
        QTest::addColumn<QStringList>("lacks");
        QTest::newRow("admin") << "admin" << 16 << QStringList { "users.manage", "backup.manage" }
                               << QStringList {};
        QTest::newRow("manager") << "manager" << 14
                                 << QStringList { "store.manage", "reports.view", "sales.void" }
                                 << QStringList { "users.manage", "backup.manage" };
        QTest::newRow("cashier") << "cashier" << 3
                                 << QStringList { "sales.create", "returns.process", "inventory.view" }
                                 << QStringList { "sales.void", "sales.discount" };
        // A role without a template grants nothing and raises no error.
        QTest::newRow("unknown role") << "owner" << 0 << QStringList {} << QStringList { "sales.create" };
    }
    void role_templates()
    {
        QFETCH(QString, role);
        QFETCH(int, count);
        QFETCH(QStringList, has);
        QFETCH(QStringList, lacks);
        test::TempApp app;
        // The user starts as a cashier, so the counts also show that a template replaces what was
        // held: after "owner" no code may remain, not even "sales.create".
        User u = test::add_user("Someone", "cashier", "1");
        {
            // The block ends this session before the checks, which are given no session and so
            // depend on the commit made by the grant.
            Session s = get_session();
            grant_role_template(s, u, role); // commits in the caller's session
        }
        const QSet<QString> codes = get_user_permission_codes(u);
        QCOMPARE(codes.size(), count);
        for (const QString& c : has)
            QVERIFY2(user_has_permission(u, c), qPrintable(c));
        for (const QString& c : lacks)
            QVERIFY2(!user_has_permission(u, c), qPrintable(c));
    }

    void admin_template_follows_catalogue_order()
    {
        QStringList catalogue;
        for (const auto& p : PERMISSIONS)
            catalogue << QString::fromLatin1(p.code);
        // Comparing lists rather than sets makes the order count, and shows that the admin
        // template holds the whole catalogue.
        QCOMPARE(role_template_codes("admin"), catalogue);
        QCOMPARE(ROLE_TEMPLATES.at(0).first, QStringLiteral("admin"));
        QCOMPARE(ROLE_TEMPLATES.at(1).first, QStringLiteral("manager"));
        QCOMPARE(ROLE_TEMPLATES.at(2).first, QStringLiteral("cashier"));
    }

    void codes_compare_case_sensitively_and_no_user_is_false()
    {
        test::TempApp app;
        const User admin = test::get_user_by_name("Admin");
        QVERIFY(user_has_permission(admin, "sales.create"));
        QVERIFY(!user_has_permission(admin, "Sales.Create"));
        QVERIFY(!user_has_permission(std::nullopt, "sales.create"));
        // With no user the database is not touched at all.
        close_all_connections();
        // The connections are closed first so that none still holds the file. A lookup that opened
        // the database would be expected to leave a new file behind, which the last check would
        // find.
        QFile::remove(DB_PATH());
        QVERIFY(!user_has_permission(std::nullopt, "sales.create"));
        QVERIFY(!QFile::exists(DB_PATH()));
    }

    void seeding_keeps_existing_rows()
    {
        test::TempApp app;
        {
            Session s = get_session();
            // Prepares two things that seeding must not touch: a catalogue code with a changed
            // name, and a code outside the catalogue.
            s.exec("UPDATE permissions SET name = 'Renamed' WHERE code = 'sales.create'");
            s.insert("permissions",
                { { "code", QStringLiteral("legacy.code") }, { "name", QStringLiteral("Old") } });
            s.commit();
        }
        seed_permissions();
        Session s = get_session();
        QCOMPARE(s.scalar("SELECT name FROM permissions WHERE code = 'sales.create'").toString(),
            QStringLiteral("Renamed"));
        // The 16 catalogue codes plus the legacy one make 17: seeding neither deleted the extra
        // row nor added a code twice.
        QCOMPARE(s.scalar("SELECT COUNT(*) FROM permissions").toInt(), 17);
        // Admins get every row of the table, the legacy one too.
        sync_admin_permissions(&s);
        // The lookup is given the same session that the sync ran in.
        QVERIFY(user_has_permission(test::get_user_by_name("Admin"), "legacy.code", &s));
    }

    void operations_use_the_callers_session()
    {
        test::TempApp app;
        Session s = get_session();
        // Removes the grants of all users, not just the admin's; the last check of this test
        // relies on that.
        s.exec("DELETE FROM user_permissions");
        // Not committed yet: another session still sees the grants.
        QVERIFY(user_has_permission(test::get_user_by_name("Admin"), "sales.create"));
        // The same question asked inside the session sees its own uncommitted delete.
        QVERIFY(!user_has_permission(test::get_user_by_name("Admin"), "sales.create", &s));
        sync_admin_permissions(&s); // commits in s
        // The sync commits but must not close a session that belongs to its caller.
        QVERIFY(s.is_open());
        QVERIFY(user_has_permission(test::get_user_by_name("Admin"), "sales.create"));
        // The commit also made the delete permanent, and the sync restores admins only, so the
        // cashier is left without grants.
        QVERIFY(!user_has_permission(test::get_user_by_name("Cashier"), "sales.create"));
    }

    void changes_on_one_till_hold_at_the_next_login_on_another()
    {
        // Two connections stand for two tills: the second read its users before the first changed them.
        test::TempApp app;
        const User u = test::add_user("Dana", "manager", "4711");
        Session other_till = get_session();
        // This early read matters: without it the connection would hold no earlier view of the
        // users, and the login below could not show that stale data is avoided.
        QVERIFY(other_till.scalar(QStringLiteral("SELECT COUNT(*) FROM users")).toLongLong() > 0);

        // The first till takes reports away, then deactivates the user (each in its own connection).
        edit_user(u.id,
            { .name = "Dana",
                .pin = {},
                .role = "manager",
                .is_active = true,
                .permission_codes = { "sales.create" } });
        toggle_user_active(u.id, test::get_user_by_name("Admin").id);
        // The other till's connection goes back to the pool last, so the login below runs on it.
        other_till.close();

        // The PIN is the right one, so the login is refused because the user is inactive.
        QVERIFY(!authenticate(u.id, QStringLiteral("4711")));
        const auto users = list_active_users();
        QVERIFY(std::none_of(users.begin(), users.end(), [&](const User& x) { return x.id == u.id; }));
        // The explicit list replaced the codes of the manager template although the role is still
        // "manager", and deactivating the user did not remove the one left.
        QCOMPARE(get_user_permission_codes(u), QSet<QString> { "sales.create" });

        toggle_user_active(u.id, test::get_user_by_name("Admin").id);
        // Logging in with the old PIN also shows that the empty PIN passed to the edit kept the
        // existing one.
        QVERIFY(authenticate(u.id, QStringLiteral("4711")));
    }
};

QTEST_GUILESS_MAIN(TestPermissions)
#include "test_permissions.moc"
