/*
 * Plays whole sessions through ui::run_session_loop() inside the test process and also starts the
 * built program as a child process to check its start-up. An in-process test queues its dialog
 * handlers first and then calls the loop, which blocks until the sessions end; a handler from
 * log_in_as() logs in by mouse clicks and posts the main window's work to the event loop. The
 * lambdas write what they see into locals of the test, so the checks follow the call. A 20-second
 * watchdog closes the windows of a stuck loop and sets timed_out_, because the return value alone
 * may not show it.
 */
#include "core/app/clock.h"
#include "core/app/startup.h"
#include "core/store/auto_backup_settings.h"
#include "support/seed.h"
#include "support/ui_case.h"
#include "ui/shell/login_dialog.h"
#include "ui/shell/main_window.h"
#include "ui/shell/session_loop.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <sqlite3.h>

using namespace pos;
using pos::ui::LoginDialog;
using pos::ui::MainWindow;

namespace {

// Compares the whole label, so the digit "1" cannot hit a button that merely contains it. Returns
// null when nothing matches; the button stays owned by its parent.
QPushButton* find_button(const QWidget* parent, const QString& text)
{
    for (QPushButton* b : parent->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// Looks through the top-level widgets because run_session_loop() returns no pointer to its window.
// A window that is closed but not yet deleted is skipped and counts as gone.
MainWindow* shown_main_window()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<MainWindow*>(w); m && m->isVisible()) return m;
    return nullptr;
}

// A login dialog handler that picks `name`, types `pin` on the keypad and presses Enter, as a person
// would; `inspect` sees the dialog first, `then` runs once the main window's event loop is running.
std::function<int(QDialog*)> log_in_as(const QString& name, const QString& pin,
    std::function<void(LoginDialog*)> inspect = {}, std::function<void(MainWindow*)> then = {})
{
    // Captures by value, since the handler runs after log_in_as() has returned and its parameters
    // are gone.
    return [=](QDialog* d) {
        auto* login = qobject_cast<LoginDialog*>(d);
        if (!login) return int(QDialog::Rejected);
        login->show();
        if (inspect) inspect(login);
        // An unknown name gives index -1, which clears the selection instead of leaving another
        // user chosen.
        login->user_list()->setCurrentIndex(login->user_list()->findText(name));
        for (const QChar c : pin)
            QTest::mouseClick(find_button(login, QString(c)), Qt::LeftButton);
        QTest::mouseClick(find_button(login, QStringLiteral("Enter")), Qt::LeftButton);
        // The handler must return before the session can reach its main window, so the work is
        // posted with a zero timer. If no main window is visible when it fires, `then` is skipped
        // and the test's collected values stay empty.
        if (then)
            QTimer::singleShot(0, qApp, [then] {
                MainWindow* window = shown_main_window();
                if (window) then(window);
            });
        // A QDialog's result starts at 0, the value of Rejected, so a login that Enter did not
        // accept reads as a cancelled one.
        return login->result();
    };
}

QStringList names_in(const LoginDialog* d)
{
    QStringList out;
    for (int i = 0; i < d->user_list()->count(); ++i)
        out << d->user_list()->itemText(i);
    return out;
}

// The users' names in a pos.db another process is writing, or empty while it has none yet.
QStringList users_in(const QString& db_path)
{
    QStringList names;
    sqlite3* db = nullptr;
    // Opening read-only does not create a missing file, so polling cannot get ahead of the program
    // that is to create it.
    if (sqlite3_open_v2(db_path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // Waits up to 500 ms for the writer's lock instead of giving up at once.
        sqlite3_busy_timeout(db, 500);
        sqlite3_stmt* st = nullptr;
        // Preparing fails as long as there is no users table, and the list then stays empty.
        if (sqlite3_prepare_v2(db, "SELECT name FROM users ORDER BY id", -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW)
                names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            sqlite3_finalize(st);
        }
    }
    // Also reached after a failed open, which usually still leaves a handle to release; closing
    // null does nothing.
    sqlite3_close(db);
    return names;
}

// The program copied into a folder of its own, as an installation.
QString install_program(const QTemporaryDir& dir)
{
    // A private copy keeps the pos.db beside the executable inside the temporary folder, away from
    // the build tree.
    const QString target = QDir(dir.path()).filePath(QStringLiteral("ulvio-pos"));
    QFile::copy(QStringLiteral(POS_BINARY_DIR "/src/ulvio-pos"), target);
    QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ExeOwner);
    return target;
}

QProcessEnvironment offscreen_env()
{
    // Keeps the inherited environment and overrides only the platform plugin, so the child needs
    // no display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

} // namespace

class TestSessionLoop : public test::UiCase {
    Q_OBJECT
    void set_up() override
    {
        // Should a loop never end, close everything so the test fails instead of hanging.
        watchdog_ = std::make_unique<QTimer>();
        watchdog_->setSingleShot(true);
        // Closing the windows lets the loop return, perhaps with 0 as after a normal end; the flag
        // records that the end was forced.
        connect(watchdog_.get(), &QTimer::timeout, [this] {
            timed_out_ = true;
            QApplication::closeAllWindows();
        });
        watchdog_->start(20000);
        // Resetting after start() loses nothing: the timer can fire only from an event loop, and
        // none runs in between.
        timed_out_ = false;
    }
    // Destroying the timer stops it, so it cannot close the windows of a later test.
    void tear_down() override { watchdog_.reset(); }

private Q_SLOTS:
    // Three sessions in one call of the loop: two end by logout and bring up a new login, the
    // third ends by closing the window. That makes three dialogs and three titles.
    void logout_returns_to_a_fresh_login()
    {
        QStringList titles;
        QStringList second_list;
        prompts().on_dialog(
            log_in_as(QStringLiteral("Admin"), QStringLiteral("5926"), {}, [&](MainWindow* w) {
                titles << w->windowTitle();
                // Users changed during the session show in the next login dialog.
                test::add_user(QStringLiteral("Zed"), QStringLiteral("cashier"), QStringLiteral("1212"));
                QTest::mouseClick(w->logout_button(), Qt::LeftButton);
            }));
        prompts().on_dialog(log_in_as(
            QStringLiteral("Zed"), QStringLiteral("1212"), [&](LoginDialog* d) { second_list = names_in(d); },
            [&](MainWindow* w) {
                titles << w->windowTitle();
                QTest::mouseClick(w->logout_button(), Qt::LeftButton);
            }));
        prompts().on_dialog(
            log_in_as(QStringLiteral("Cashier"), QStringLiteral("3807"), {}, [&](MainWindow* w) {
                titles << w->windowTitle();
                w->close(); // the title-bar close button
            }));

        QCOMPARE(ui::run_session_loop(), 0);
        QVERIFY(!timed_out_);
        QCOMPARE(prompts().of_kind(QStringLiteral("dialog")).size(), size_t(3));
        QCOMPARE(
            prompts().of_kind(QStringLiteral("dialog")).front().title, QStringLiteral("Ulvio POS Login"));
        QCOMPARE(second_list, (QStringList { "Admin", "Cashier", "Zed" }));
        QCOMPARE(titles,
            (QStringList { "My Store — POS — Admin (Admin)", "My Store — POS — Zed (Cashier)",
                "My Store — POS — Cashier (Cashier)" }));
        QVERIFY(!shown_main_window());
    }

    void closing_the_window_ends_the_program()
    {
        bool shown = false;
        prompts().on_dialog(
            log_in_as(QStringLiteral("Cashier"), QStringLiteral("3807"), {}, [&](MainWindow* w) {
                shown = true;
                w->close();
            }));
        QCOMPARE(ui::run_session_loop(), 0);
        QVERIFY(!timed_out_);
        QVERIFY(shown);
        // A second dialog here would mean that closing the window had been treated as a logout.
        QCOMPARE(prompts().of_kind(QStringLiteral("dialog")).size(), size_t(1));
    }

    // Automatic backups around the sessions: one at the day's first start, one after each session, and
    // the failure kept from before shown to the admin right after logging in, once.
    void automatic_backups_around_the_sessions()
    {
        const QString folder = app().path(QStringLiteral("usb"));
        QDir().mkpath(folder);
        AutoBackupSettings a;
        a.enabled = true;
        a.folder = folder;
        save_auto_backup_settings(a);
        // Local time, because the backup names below carry it: 08:00:00 becomes 080000. The
        // failure is recorded in UTC and must still read 08:00 in the warning.
        const QDateTime start(QDate(2025, 3, 2), QTime(8, 0, 0), Qt::LocalTime);
        record_auto_backup_failure(start.addDays(-1).toUTC(), QStringLiteral("No space left on device"));
        Clock::set_fixed(start);
        QStringList warnings_at_main_window;
        // Notes how many warnings came before this main window, then moves the fixed clock on one
        // minute so that the backup after the session gets its own name: 080100 after the first,
        // 080200 after the second.
        const auto session = [&](MainWindow* w, bool logout) {
            warnings_at_main_window << QString::number(prompts().of_kind(QStringLiteral("warning")).size());
            Clock::advance_ms(60 * 1000);
            if (logout)
                QTest::mouseClick(w->logout_button(), Qt::LeftButton);
            else
                w->close();
        };
        prompts().on_dialog(log_in_as(
            QStringLiteral("Admin"), QStringLiteral("5926"), {}, [&](MainWindow* w) { session(w, true); }));
        prompts().on_dialog(log_in_as(QStringLiteral("Cashier"), QStringLiteral("3807"), {},
            [&](MainWindow* w) { session(w, false); }));
        QCOMPARE(ui::run_session_loop(), 0);
        // Back to real time ahead of the remaining checks, since a failing QCOMPARE leaves the
        // method at once.
        Clock::set_fixed(std::nullopt);
        QVERIFY(!timed_out_);
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
            QStringList({ "Ulvio_POS_Backup_20250302_080000.zip", "Ulvio_POS_Backup_20250302_080100.zip",
                "Ulvio_POS_Backup_20250302_080200.zip" }));
        const std::vector<test::PromptCall> warnings = prompts().of_kind(QStringLiteral("warning"));
        QCOMPARE(warnings.size(), size_t(1));
        QCOMPARE(warnings[0].title, QStringLiteral("Automatic Backup Failed"));
        QCOMPARE(warnings[0].text,
            QStringLiteral("The automatic backup of 2025-03-01 08:00 failed: No space left on device"));
        // The first "1" shows the warning came before the admin's main window, the second that the
        // cashier's login added none.
        QCOMPARE(warnings_at_main_window, QStringList({ "1", "1" }));
    }

    void closing_the_login_dialog_ends_the_program()
    {
        // No handler: the scripted dialog ends rejected, as Escape or the close button would.
        QCOMPARE(ui::run_session_loop(), 0);
        QCOMPARE(prompts().of_kind(QStringLiteral("dialog")).size(), size_t(1));
        QVERIFY(!shown_main_window());
    }

    void first_run_notice_names_the_configured_pins()
    {
        test::TempApp& fresh = fresh_app(false);
        QFile ini(fresh.path(QStringLiteral("installation.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[first_run]\nadmin_pin=2468\ncashier_pin=1357\n");
        // Closing flushes the buffered text to disk before the notice is built.
        ini.close();
        QCOMPARE(first_run_notice(),
            QStringLiteral("Your store has been set up with:\n\n"
                           "  • Admin account — PIN: 2468\n"
                           "  • Cashier account — PIN: 1357\n"
                           "  • Walk-in Customer\n"
                           "  • Default Supplier\n"
                           "  • General category\n"
                           "  • Common units (Piece, Kilogram, Liter, Box, Dozen, Pack, Gram, Milliliter)\n\n"
                           "Please log in and set permanent PINs under Users & Permissions."));
    }

    void program_refuses_a_file_that_is_no_database()
    {
        QTemporaryDir dir;
        const QString exe = install_program(dir);
        const QString db = QDir(dir.path()).filePath(QStringLiteral("pos.db"));
        const QByteArray junk = QByteArray("these are the shop's notes, not a database\n").repeated(200);
        {
            // The inner scope closes the file, so all of it is on disk before the program starts.
            QFile f(db);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(junk);
        }
        QProcess p;
        p.setProcessEnvironment(offscreen_env());
        p.start(exe, {});
        QVERIFY(p.waitForStarted());
        // Ending on its own shows that no window or message box was opened to wait on.
        QVERIFY2(p.waitForFinished(30000), "the program kept running");
        // An exit code means something only after a normal exit, so a crash is ruled out first.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("file is not a database")), qPrintable(err));
        QFile f(db);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Refusing the file includes leaving its content unchanged, byte for byte.
        QCOMPARE(f.readAll(), junk);
    }

    void program_uses_the_database_beside_it()
    {
        QTemporaryDir install;
        QTemporaryDir elsewhere;
        const QString exe = install_program(install);
        const QString db = QDir(install.path()).filePath(QStringLiteral("pos.db"));

        QProcess p;
        p.setProcessEnvironment(offscreen_env());
        // Starts in a different folder, so a path taken from the working directory would leave a
        // pos.db there.
        p.setWorkingDirectory(elsewhere.path());
        p.start(exe, {});
        QVERIFY(p.waitForStarted());
        // The first start creates the database and its first-run users, then waits on the notice.
        QElapsedTimer clock;
        clock.start();
        QStringList users;
        // Ends when both users are in the file, the child has stopped or 30 seconds are over.
        // qWait() runs the event loop, which also lets QProcess notice the child's end.
        while (clock.elapsed() < 30000 && p.state() == QProcess::Running) {
            users = users_in(db);
            if (users.size() == 2) break;
            QTest::qWait(50);
        }
        // Read before kill(), after which the state no longer tells whether the program was still
        // up by itself.
        const bool still_running = p.state() == QProcess::Running;
        p.kill();
        p.waitForFinished(10000);
        QVERIFY2(still_running, p.readAllStandardError().constData());
        QCOMPARE(users, (QStringList { "Admin", "Cashier" }));
        QVERIFY(!QFile::exists(QDir(elsewhere.path()).filePath(QStringLiteral("pos.db"))));
    }

private:
    std::unique_ptr<QTimer> watchdog_;
    // Written by set_up() and the watchdog only; the tests that open a main window check that it
    // stayed false.
    bool timed_out_ = false;
};

// The class is declared in this source file, so its moc output has to be included below.
QTEST_MAIN(TestSessionLoop)
#include "test_session_loop.moc"
