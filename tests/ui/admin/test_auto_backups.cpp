// Automatic backups as the program makes them: the Backup & Restore panel, the runs at program start
// and at the end of a session, and the failure notice a manager sees at the next login.
#include "core/app/clock.h"
#include "core/db/database.h"
#include "core/store/auto_backup_settings.h"
#include "services/auto_backup.h"
#include "support/seed.h"
#include "support/ui_case.h"
#include "ui/admin/auto_backup_panel.h"
#include "ui/admin/auto_backup_runner.h"
#include "ui/admin/backup_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

using namespace pos;
using namespace pos::ui;

namespace {

// Local time, because backup file names and screen texts show local time, while the recorded
// moments are compared in UTC.
const QDateTime NOW(QDate(2025, 3, 2), QTime(18, 30, 0), Qt::LocalTime);

// The names carry date and time from the largest unit down, so sorting by name also sorts by age.
// Other files in the folder are skipped, and a folder that does not exist gives an empty list.
QStringList backups_in(const QString& folder)
{
    QStringList out;
    for (const QString& n : QDir(folder).entryList(QDir::Files, QDir::Name))
        if (is_backup_file_name(n)) out << n;
    return out;
}

} // namespace

// Each test starts with a fresh database, an existing empty folder to back up into, and a clock
// that stands still until the test moves it.
class TestAutoBackups : public test::UiCase {
    Q_OBJECT
    void set_up() override
    {
        folder_ = app().path(QStringLiteral("usb"));
        QDir().mkpath(folder_);
        // With the clock fixed, file names and messages can be compared whole, down to the second.
        Clock::set_fixed(NOW);
    }

private Q_SLOTS:
    // Off until a folder is chosen; choosing one turns them on; saved, the screen shows them again.
    void panel_turns_on_with_a_folder()
    {
        {
            // The block destroys this window before the settings are read back, so what follows
            // sees what was stored and not what the widgets hold.
            BackupWindow w(test::get_user_by_name(QStringLiteral("Admin")));
            AutoBackupPanel* p = w.auto_backups();
            QCOMPARE(p->title(), QStringLiteral("Automatic backups"));
            QVERIFY(!p->enabled_box()->isChecked());
            QVERIFY(!p->enabled_box()->isEnabled());
            QCOMPARE(p->keep_box()->value(), 14);
            QVERIFY(p->at_logout_box()->isChecked());
            QVERIFY(p->at_day_start_box()->isChecked());
            QCOMPARE(p->last_good_label()->text(), QStringLiteral("No automatic backup has been made yet."));
            QVERIFY(p->last_failure_label()->isHidden());

            prompts().answer(QString());
            p->choose_button()->click(); // cancelled: nothing changes
            QVERIFY(!p->enabled_box()->isChecked());
            prompts().answer(folder_);
            p->choose_button()->click();
            // Choosing a folder asks nothing further: the directory dialog is still the last
            // prompt afterwards.
            QCOMPARE(prompts().last().kind, QStringLiteral("directory"));
            QCOMPARE(p->folder_edit()->text(), QDir::toNativeSeparators(folder_));
            QVERIFY(p->enabled_box()->isChecked());
            p->keep_box()->setValue(7);
            p->at_day_start_box()->setChecked(false);
            p->save_button()->click();
            QCOMPARE(prompts().last().title, QStringLiteral("Saved"));
        }
        // at_logout stays at the struct's default here; the panel showed it ticked and the test
        // did not touch it.
        AutoBackupSettings expected;
        expected.enabled = true;
        expected.folder = folder_;
        expected.keep = 7;
        expected.at_day_start = false;
        QCOMPARE(read_auto_backup_settings(), expected);

        // The success is recorded one hour before the failure, both in UTC. The labels turn them
        // back into local time: 18:30 less 3600 seconds reads 17:30.
        record_auto_backup_success(NOW.addSecs(-3600).toUTC());
        record_auto_backup_failure(NOW.toUTC(), QStringLiteral("No space left on device"));
        BackupWindow again(test::get_user_by_name(QStringLiteral("Admin")));
        QVERIFY(again.auto_backups()->enabled_box()->isChecked());
        QCOMPARE(again.auto_backups()->last_good_label()->text(),
            QStringLiteral("Last good automatic backup: 2025-03-02 17:30"));
        QCOMPARE(again.auto_backups()->last_failure_label()->text(),
            QStringLiteral("The automatic backup of 2025-03-02 18:30 failed: No space left on device"));
        QVERIFY(!again.auto_backups()->last_failure_label()->isHidden());
    }

    // Once at the first start of a day, at every session end; never a question or a message box.
    void runs_when_due()
    {
        AutoBackupSettings a;
        a.enabled = true;
        a.folder = folder_;
        save_auto_backup_settings(a);
        // ProgramStart relies on at_day_start, which is left at its default here.
        run_automatic_backup_if_due(AutoBackupMoment::ProgramStart);
        QCOMPARE(backups_in(folder_), QStringList({ "Ulvio_POS_Backup_20250302_183000.zip" }));
        // One minute on, the next backup gets a name of its own, ending in 183100 instead of
        // 183000.
        Clock::advance_ms(60 * 1000);
        run_automatic_backup_if_due(AutoBackupMoment::ProgramStart); // the same day: not again
        QCOMPARE(backups_in(folder_).size(), qsizetype(1));
        run_automatic_backup_if_due(AutoBackupMoment::SessionEnd);
        QCOMPARE(backups_in(folder_),
            QStringList({ "Ulvio_POS_Backup_20250302_183000.zip", "Ulvio_POS_Backup_20250302_183100.zip" }));
        // The status follows the latest run: NOW plus the 60 seconds the clock was moved, kept in
        // UTC.
        QCOMPARE(read_auto_backup_status().last_ok_at, std::optional<QDateTime>(NOW.addSecs(60).toUTC()));
        QVERIFY(prompts().calls.empty());

        a.at_logout = false;
        save_auto_backup_settings(a);
        // The clock moves again so that an unwanted backup would get a new name and raise the
        // count to three, not replace an earlier file.
        Clock::advance_ms(60 * 1000);
        run_automatic_backup_if_due(AutoBackupMoment::SessionEnd);
        QCOMPARE(backups_in(folder_).size(), qsizetype(2));
    }

    // A failure does not stop anything: it is kept, and the next login of a manager shows it once.
    void failure_is_shown_at_the_next_login()
    {
        AutoBackupSettings a;
        a.enabled = true;
        // This folder is never created, which makes the run fail as it would with the drive taken
        // out.
        a.folder = app().path(QStringLiteral("unplugged"));
        save_auto_backup_settings(a);
        run_automatic_backup_if_due(AutoBackupMoment::SessionEnd);
        QVERIFY(prompts().calls.empty());

        // A cashier sees nothing, and must not use up the notice either: the manager's login after
        // it still has to show it.
        show_backup_failure_notices(nullptr, test::get_user_by_name(QStringLiteral("Cashier")));
        QVERIFY(prompts().calls.empty());
        show_backup_failure_notices(nullptr, test::get_user_by_name(QStringLiteral("Admin")));
        QCOMPARE(int(prompts().calls.size()), 1);
        QCOMPARE(prompts().last().kind, QStringLiteral("warning"));
        QCOMPARE(prompts().last().title, QStringLiteral("Automatic Backup Failed"));
        QCOMPARE(prompts().last().text,
            QStringLiteral("The automatic backup of 2025-03-02 18:30 failed: the folder %1 is not available")
                .arg(QDir::toNativeSeparators(a.folder)));
        // Showing the notice marks it as seen, so the second login leaves the count at one.
        show_backup_failure_notices(nullptr, test::get_user_by_name(QStringLiteral("Admin")));
        QCOMPARE(int(prompts().calls.size()), 1);
    }

private:
    // Lies inside the test's application folder, and is set anew in set_up() for each test.
    QString folder_;
};

// The test class is declared in this source file, so its moc output has to be included below for
// the slots to be found.
QTEST_MAIN(TestAutoBackups)
#include "test_auto_backups.moc"
