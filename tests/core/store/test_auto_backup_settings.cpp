// The automatic backups' settings and records in store_settings, and the failure notices left for the
// users who manage backups.
#include "core/app/clock.h"
#include "core/db/database.h"
#include "core/store/auto_backup_settings.h"
#include "support/app_fixture.h"
#include "support/seed.h"

#include <QtTest>

using namespace pos;

// Lets an optional time be a column type in the due_at_start table, whose cells Qt Test stores and
// fetches by metatype.
Q_DECLARE_METATYPE(std::optional<QDateTime>)

class TestAutoBackupSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs init before each test function and each data row, and cleanup after it even
    // when a check failed, so no settings or notices carry over from one case to the next.
    void init() { app_ = std::make_unique<test::TempApp>(); }
    void cleanup() { app_.reset(); }

    void saved_and_read_back()
    {
        QCOMPARE(read_auto_backup_settings(), AutoBackupSettings {});
        AutoBackupSettings a;
        a.enabled = true;
        // The blanks around the folder are deliberate: saving trims them, so the text read back is
        // "/media/usb/backups".
        a.folder = QStringLiteral(" /media/usb/backups ");
        a.keep = 30;
        a.at_day_start = false;
        save_auto_backup_settings(a);
        a.folder = a.folder.trimmed();
        QCOMPARE(read_auto_backup_settings(), a);
        // The rest of the row is left alone.
        QCOMPARE(test::count_rows("store_settings"), 1);

        // Enabled backups need a folder, and at least one backup must be kept. Each refused record
        // breaks just one of these rules, so the exception can be traced to it.
        AutoBackupSettings no_folder;
        no_folder.enabled = true;
        QVERIFY_THROWS_EXCEPTION(Error, save_auto_backup_settings(no_folder));
        AutoBackupSettings none_kept = a;
        none_kept.keep = 0;
        QVERIFY_THROWS_EXCEPTION(Error, save_auto_backup_settings(none_kept));
        // A refused save must leave the stored settings as they were, so the checks have to come
        // before any write.
        QCOMPARE(read_auto_backup_settings(), a);
    }

    // A failure is left for every active user who holds "backup.manage" (the admin, a manager), not for
    // a cashier or an inactive admin; each user takes it once.
    void failure_notices_reach_the_managers_once()
    {
        // Mona gets the admin role because the manager template does not include "backup.manage";
        // she stands for a second active user who holds it.
        const User manager
            = test::add_user(QStringLiteral("Mona"), QStringLiteral("admin"), QStringLiteral("1111"));
        const User gone
            = test::add_user(QStringLiteral("Gone"), QStringLiteral("admin"), QStringLiteral("2222"), false);
        const User admin = test::get_user_by_name(QStringLiteral("Admin"));
        const User cashier = test::get_user_by_name(QStringLiteral("Cashier"));
        // The times are built in local time and recorded in UTC, while the notices show local time
        // again. The expected 18:05 therefore holds in whatever time zone the test runs.
        const QDateTime first(QDate(2025, 3, 1), QTime(18, 5, 0), Qt::LocalTime);
        const QDateTime second = first.addDays(1);
        record_auto_backup_failure(first.toUTC(), QStringLiteral("the folder /media/usb is not available"));
        record_auto_backup_failure(second.toUTC(), QStringLiteral("No space left on device"));

        const QStringList expected = {
            QStringLiteral(
                "The automatic backup of 2025-03-01 18:05 failed: the folder /media/usb is not available"),
            QStringLiteral("The automatic backup of 2025-03-02 18:05 failed: No space left on device"),
        };
        QCOMPARE(take_backup_failure_notices(admin.id), expected);
        // Taking the notices uses them up for that user alone: the admin's second call gets
        // nothing, yet Mona's first call below still gets both, oldest first.
        QCOMPARE(take_backup_failure_notices(admin.id), QStringList());
        QCOMPARE(take_backup_failure_notices(manager.id), expected);
        QCOMPARE(take_backup_failure_notices(cashier.id), QStringList());
        QCOMPARE(take_backup_failure_notices(gone.id), QStringList());

        const AutoBackupStatus status = read_auto_backup_status();
        // The status keeps just the latest failure, and it stays after the notices were taken.
        QCOMPARE(status.last_failed_at, std::optional<QDateTime>(second.toUTC()));
        QCOMPARE(status.last_failure, QStringLiteral("No space left on device"));
        QVERIFY(!status.last_ok_at);
        record_auto_backup_success(second.addSecs(60).toUTC());
        QCOMPARE(read_auto_backup_status().last_ok_at, std::optional<QDateTime>(second.addSecs(60).toUTC()));
        // A success counts as a run too, so both times become 18:06 on 2 March.
        QCOMPARE(read_auto_backup_status().last_run_at, std::optional<QDateTime>(second.addSecs(60).toUTC()));
    }

    void due_at_start_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("at_day_start");
        QTest::addColumn<std::optional<QDateTime>>("last_run");
        QTest::addColumn<bool>("due");
        // This is only 8 hours 45 minutes before the 08:15 used as the current time, but on the
        // previous local date. The backup is due because the date changed, not because a full day
        // has passed.
        const QDateTime yesterday_evening(QDate(2025, 3, 1), QTime(23, 30), Qt::LocalTime);
        const QDateTime this_morning(QDate(2025, 3, 2), QTime(7, 0), Qt::LocalTime);
        QTest::newRow("never run") << true << true << std::optional<QDateTime>() << true;
        QTest::newRow("last run yesterday")
            << true << true << std::optional(yesterday_evening.toUTC()) << true;
        QTest::newRow("already run today") << true << true << std::optional(this_morning.toUTC()) << false;
        // In this row and the next no run is recorded, which alone would make a backup due, so the
        // switch that is off must be what prevents it.
        QTest::newRow("off") << false << true << std::optional<QDateTime>() << false;
        QTest::newRow("not at the start of a day") << true << false << std::optional<QDateTime>() << false;
    }
    void due_at_start()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, at_day_start);
        QFETCH(std::optional<QDateTime>, last_run);
        QFETCH(bool, due);
        AutoBackupSettings a;
        a.enabled = enabled;
        a.folder = QStringLiteral("/media/usb");
        a.at_day_start = at_day_start;
        AutoBackupStatus st;
        st.last_run_at = last_run;
        // The current time is passed in, so the result does not depend on the clock of the
        // machine.
        const QDateTime now(QDate(2025, 3, 2), QTime(8, 15), Qt::LocalTime);
        QCOMPARE(auto_backup_due_at_start(a, st, now), due);
    }

private:
    std::unique_ptr<test::TempApp> app_;
};

QTEST_GUILESS_MAIN(TestAutoBackupSettings)
#include "test_auto_backup_settings.moc"
