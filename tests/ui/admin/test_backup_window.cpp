/*
 * Drives the backup screen with scripted answers in place of its dialogs, and checks both the
 * messages it gives and the files and rows it leaves. The simpler tests click a BackupWindow
 * directly; two longer ones also start the built program in the test's folder and read its
 * console. Answers are queued before the click that uses them, in the order the screen asks: file
 * first, then the confirmation. Connections are closed before a database file is copied, compared
 * or replaced, since an open session makes a restore fail.
 */
#include "core/app/app_paths.h"
#include "core/app/clock.h"
#include "core/db/database.h"
#include "services/backup_service.h"
#include "support/seed.h"
#include "support/ui_case.h"
#include "ui/admin/backup_window.h"
#include "ui/shell/login_dialog.h"
#include "ui/shell/main_window.h"
#include "ui/shell/session_loop.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <sqlite3.h>

using namespace pos;
using pos::ui::BackupWindow;

namespace {

// Compared as a whole, so a change to the wording in the window has to be made here too.
const QString CONFIRM_TEXT
    = QStringLiteral("This will REPLACE all current data (products, sales, users, everything) with the "
                     "contents of this backup.\n\n"
                     "Your current data will be safety-backed-up automatically before this happens.\n\n"
                     "The app will close after restoring — you'll need to reopen it. Continue?");

// Searches the whole tree below `parent` for an exact text and takes the first match; nullptr when
// there is none.
QPushButton* find_button(const QWidget* parent, const QString& text)
{
    for (QPushButton* b : parent->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// The visibility check matters because topLevelWidgets() also lists windows that exist but are
// hidden, such as one already closed and not yet deleted.
ui::MainWindow* shown_main_window()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<ui::MainWindow*>(w); m && m->isVisible()) return m;
    return nullptr;
}

// Logs in through the real login dialog's keypad; `then` runs inside the main window's event loop.
std::function<int(QDialog*)> log_in_as(
    const QString& name, const QString& pin, std::function<void(ui::MainWindow*)> then)
{
    // Captures by value: the handler runs after log_in_as() has returned, when references to its
    // arguments could be dangling.
    return [=](QDialog* d) {
        auto* login = qobject_cast<ui::LoginDialog*>(d);
        // Any other dialog is turned away, so an unexpected one does not get clicked as if it were
        // the login.
        if (!login) return int(QDialog::Rejected);
        login->show();
        login->user_list()->setCurrentIndex(login->user_list()->findText(name));
        // One click per digit: "5926" presses 5, 9, 2 and 6, and Enter then submits them.
        for (const QChar c : pin)
            QTest::mouseClick(find_button(login, QString(c)), Qt::LeftButton);
        QTest::mouseClick(find_button(login, QStringLiteral("Enter")), Qt::LeftButton);
        // Posted, not called: the main window does not exist until this handler has returned the
        // login's result. The timer fires once an event loop runs again; if no main window is
        // visible by then, as after a refused login, `then` is not called.
        QTimer::singleShot(0, qApp, [then] {
            if (ui::MainWindow* window = shown_main_window()) then(window);
        });
        return login->result();
    };
}

// Reads the file through SQLite directly, apart from the program's own sessions, and joins the
// invoice numbers by id, as in "A-1,A-2". A file that cannot be opened or has no sales table gives
// an empty text, the same as no sales.
QString sales_in(const QString& db_path)
{
    sqlite3* db = nullptr;
    QStringList out;
    if (sqlite3_open_v2(db_path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT invoice_no FROM sales ORDER BY id", -1, &st, nullptr)
            == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW)
                out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            // The statement has to go before the connection: sqlite3_close() refuses to close
            // while one is unfinalized.
            sqlite3_finalize(st);
        }
    }
    // Runs on the failing path too, because sqlite3_open_v2() usually hands out a handle even when
    // it reports an error; closing a null one does nothing.
    sqlite3_close(db);
    return out.join(QLatin1Char(','));
}

// A file that cannot be opened gives an empty array.
QByteArray read_all(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The real program installed in `dir`, started offscreen; its console until `until` shows (or 20 s), and
// whether it was still running a moment later (waiting on the login dialog).
std::pair<QString, bool> start_program_in(const QString& dir, const QString& until)
{
    const QString exe = QDir(dir).filePath(QStringLiteral("ulvio-pos"));
    // Copied once per folder; a second start in the same folder uses the copy already there.
    if (!QFileInfo::exists(exe)) {
        QFile::copy(QStringLiteral(POS_BINARY_DIR "/src/ulvio-pos"), exe);
        // Adds the owner's execute right to whatever rights the copy received, since start() needs
        // it.
        QFile::setPermissions(exe, QFile::permissions(exe) | QFileDevice::ExeOwner);
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(exe, {});
    // A program that cannot be started gives an empty console and false, so the caller's checks on
    // the text fail.
    if (!p.waitForStarted()) return { QString(), false };
    QString console;
    QElapsedTimer clock;
    clock.start();
    // Ends on whichever comes first: the text, the end of the process or 20 seconds. The output is
    // gathered in one string, so a text that arrives split over two reads is still found.
    while (clock.elapsed() < 20000 && p.state() == QProcess::Running && !console.contains(until)) {
        // Waits at most 100 ms per round, so that the time and the process state are looked at
        // again even when nothing is printed.
        p.waitForReadyRead(100);
        console += QString::fromUtf8(p.readAllStandardOutput());
    }
    // Gives a program that quits right after printing `until` time to do so. qWait() keeps events
    // running, which lets QProcess notice the exit before its state is read.
    QTest::qWait(300);
    const bool running = p.state() == QProcess::Running;
    // A program waiting at its login would not end by itself. Waiting for its end also means it no
    // longer holds files in the folder when the caller goes on.
    p.kill();
    p.waitForFinished(10000);
    // Standard error is added after all of the standard output read above. So `until` must come on
    // standard output, and positions in the result tell the order of messages within one stream,
    // not across the two.
    return { console + QString::fromUtf8(p.readAllStandardError()), running };
}

} // namespace

class TestBackupWindow : public test::UiCase {
    Q_OBJECT
    void set_up() override
    {
        // Archives go to a folder outside the application's, so a listing of it shows what the
        // backup wrote and nothing else.
        out_ = std::make_unique<QTemporaryDir>();
        // The safety copy made by a restore is named after this moment: 17:45:02 on 31 January
        // 2025 becomes 20250131_174502.
        Clock::set_fixed(QDateTime(QDate(2025, 1, 31), QTime(17, 45, 2), Qt::LocalTime));
        admin_ = test::get_user_by_name(QStringLiteral("Admin"));
        // Looking up the user opened the database; a connection left open here would get in the
        // way of the restores.
        close_all_connections();
    }
    void tear_down() override { out_.reset(); }

private Q_SLOTS:
    void copy_to_server_is_for_administrators_and_hides_the_password()
    {
        BackupWindow cashier(test::get_user_by_name(QStringLiteral("Cashier")));
        // For a cashier the button is not created at all, rather than disabled or hidden.
        QVERIFY(!cashier.copy_to_server_button());
        BackupWindow w(admin_);
        QVERIFY(w.copy_to_server_button());

        prompts().answer(QVariant()); // cancelled: nothing happens
        w.copy_to_server_button()->click();
        // The one call is the question for the server; no message follows a cancelled one.
        QCOMPARE(int(prompts().calls.size()), 1);

        prompts().answer(QStringLiteral("host=127.0.0.1 dbname=shop password=s3cret"));
        w.copy_to_server_button()->click();
        QCOMPARE(prompts().last().kind, QStringLiteral("critical"));
        QCOMPARE(prompts().last().title, QStringLiteral("Copy Failed"));
        // The start of the message is fixed and the reason after it depends on the failure, so the
        // full text is printed when the check fails.
        QVERIFY2(
            prompts().last().text.startsWith(QStringLiteral("Could not copy the database to the server:\n")),
            qPrintable(prompts().last().text));
        // The reason may quote the connection details that were typed in, and those include the
        // password.
        QVERIFY(!prompts().last().text.contains(QStringLiteral("s3cret")));
    }

    void screen_shows_its_texts_and_tones()
    {
        BackupWindow w(admin_);
        QStringList labels;
        for (QLabel* l : w.findChildren<QLabel*>())
            labels << l->text();
        // The heading is the first label in the window's object tree. value(0) gives an empty text
        // if there are no labels, so the comparison fails instead of reading out of range.
        QCOMPARE(labels.value(0), QStringLiteral("Backup & Restore"));
        QCOMPARE(w.hint()->text(),
            QStringLiteral(
                "A backup is a single .zip file containing your entire database (products, sales, customers, "
                "users, everything) plus product images. Store backups somewhere safe — a USB drive or "
                "cloud folder, not just this PC."));
        QCOMPARE(w.warning()->text(),
            QStringLiteral(
                "Restoring REPLACES all current data with whatever is in the backup file. Your current data "
                "is automatically saved as a safety backup first, so this can always be undone — but it's "
                "still not something to click casually."));
        QVERIFY(w.hint()->wordWrap() && w.warning()->wordWrap());
        // Plain text is shown as it stands, with nothing in it taken as markup.
        QCOMPARE(w.warning()->textFormat(), Qt::PlainText);
        QCOMPARE(w.backup_button()->text(), QStringLiteral("Create Backup…"));
        QCOMPARE(w.restore_button()->text(), QStringLiteral("Restore From Backup…"));
        QCOMPARE(w.backup_button()->property("tone").toString(), QStringLiteral("confirm"));
        QCOMPARE(w.restore_button()->property("tone").toString(), QStringLiteral("danger"));
    }

    // An ending of .zip in either case is left alone, and any other ending is kept with .zip added
    // after it: shop.bak becomes shop.bak.zip, not shop.zip.
    void chosen_name_gets_zip_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "shop"
                                      << "shop.zip";
        QTest::newRow("upper case kept") << "shop.ZIP"
                                         << "shop.ZIP";
        QTest::newRow("other extension") << "shop.bak"
                                         << "shop.bak.zip";
    }
    void chosen_name_gets_zip()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        BackupWindow w(admin_);
        prompts().answer(out_->filePath(chosen));
        QTest::mouseClick(w.backup_button(), Qt::LeftButton);
        // The first call is the save dialog, the last one the message about the result.
        QCOMPARE(prompts().calls.front().title, QStringLiteral("Save Backup"));
        QCOMPARE(prompts().calls.front().default_suffix, QStringLiteral("zip"));
        const QString path = out_->filePath(written);
        // The listing includes hidden files and must match exactly, so a leftover temporary file
        // would fail here as well as a wrong name.
        QCOMPARE(QDir(out_->path()).entryList(QDir::Files | QDir::Hidden), QStringList { written });
        QCOMPARE(prompts().last().kind, QStringLiteral("information"));
        QCOMPARE(prompts().last().title, QStringLiteral("Backup Created"));
        QCOMPARE(prompts().last().text, QStringLiteral("Backup saved to:\n") + path);
    }

    // Backups and restores show a modal progress dialog fed by the work itself, while the event loop runs.
    void long_work_shows_progress()
    {
        QStringList seen;
        // With an interval of 0 this fires whenever the event loop gets a turn. It can note a
        // dialog during the work only if the work lets events through, which is what the test is
        // after.
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QProgressDialog*>(w); d && d->isVisible() && d->isModal())
                    seen << d->windowTitle() + QStringLiteral(": ") + d->labelText();
        });
        watch.start(0);
        BackupWindow w(admin_);
        // The restore should have no consequence in this test, so the callback is empty.
        w.set_on_restored([] {});
        w.show();
        const QString archive = out_->filePath(QStringLiteral("p.zip"));
        prompts().answer(archive);
        QTest::mouseClick(w.backup_button(), Qt::LeftButton);
        // The same path answers two dialogs, first as the file to write and now as the file to
        // read; the true after it confirms the restore.
        prompts().answer(archive);
        prompts().answer(true);
        QTest::mouseClick(w.restore_button(), Qt::LeftButton);
        watch.stop();
        QCOMPARE(prompts().last().title, QStringLiteral("Restore Complete"));
        auto any = [&](const QString& text) {
            return std::any_of(seen.begin(), seen.end(), [&](const QString& s) { return s.contains(text); });
        };
        // Entries have the form "window title: label", so one search checks the title of the
        // dialog and the step together. On failure everything seen is printed.
        QVERIFY2(any(QStringLiteral("Create Backup: Copying the database")), qPrintable(seen.join('\n')));
        // The archive of this fresh installation holds a single file, hence 1 of 1.
        QVERIFY2(
            any(QStringLiteral("Restore From Backup: Extracting file 1 of 1")), qPrintable(seen.join('\n')));
        // A progress dialog left open would keep blocking the other windows.
        QVERIFY(!QApplication::activeModalWidget());
    }

    void cancelled_or_failed_backup()
    {
        BackupWindow w(admin_);
        // No answer is queued, which the scripted prompts treat as a cancelled dialog.
        QTest::mouseClick(w.backup_button(), Qt::LeftButton); // the save dialog is cancelled
        QCOMPARE(prompts().calls.size(), size_t(1));

        // The folders on this path do not exist, so the archive cannot be written.
        prompts().answer(out_->filePath(QStringLiteral("no/such/folder/b")));
        QTest::mouseClick(w.backup_button(), Qt::LeftButton);
        QCOMPARE(prompts().last().kind, QStringLiteral("critical"));
        QCOMPARE(prompts().last().title, QStringLiteral("Backup Failed"));
        QVERIFY2(prompts().last().text.startsWith(QStringLiteral("Could not create backup:\n")),
            qPrintable(prompts().last().text));
        // Being longer than its fixed start means the message also gives a reason.
        QVERIFY(prompts().last().text.size() > QStringLiteral("Could not create backup:\n").size());
    }

    void restore_asks_first_and_reports_failures()
    {
        const QString archive = out_->filePath(QStringLiteral("a.zip"));
        create_backup(archive);
        // Added after the archive was made, so the current data differs from it and a restore that
        // went through would change the file compared below.
        test::add_customer(QStringLiteral("Added after the backup"));
        close_all_connections();
        // The whole file is kept so that the refused and failed attempts can be compared byte for
        // byte.
        const QByteArray db_before = read_all(DB_PATH());
        bool ended = false;
        BackupWindow w(admin_);
        w.set_on_restored([&] { ended = true; });

        // Cancelled file dialog: no question.
        QTest::mouseClick(w.restore_button(), Qt::LeftButton);
        QCOMPARE(prompts().calls.size(), size_t(1));
        QCOMPARE(prompts().last().title, QStringLiteral("Select Backup File"));

        // No (also the default button).
        prompts().clear();
        prompts().answer(archive);
        prompts().answer(false);
        QTest::mouseClick(w.restore_button(), Qt::LeftButton);
        // A warning box, not a plain question.
        QCOMPARE(prompts().last().kind, QStringLiteral("warning_question"));
        QCOMPARE(prompts().last().title, QStringLiteral("Confirm Restore"));
        QCOMPARE(prompts().last().text, CONFIRM_TEXT);
        // With No as the default, pressing Enter without reading leaves the data alone.
        QVERIFY(prompts().last().default_no);

        // A refused archive: the validation message alone.
        const QString junk = out_->filePath(QStringLiteral("junk.zip"));
        // The name ends in .zip but the content does not, so the refusal has to come from reading
        // the file.
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not an archive");
        f.close();
        prompts().answer(junk);
        // The confirmation is answered as well, because the question comes before the archive is
        // examined.
        prompts().answer(true);
        QTest::mouseClick(w.restore_button(), Qt::LeftButton);
        QCOMPARE(prompts().last().kind, QStringLiteral("critical"));
        QCOMPARE(prompts().last().title, QStringLiteral("Restore Failed"));
        QCOMPARE(prompts().last().text, QStringLiteral("That file isn't a valid zip archive."));

        // A later step failing: a session of this program is still open.
        {
            Session open = get_session();
            // Running a query puts the connection to use. The block ends the session after the
            // click, so that the last restore below is not held up by it.
            open.scalar(QStringLiteral("SELECT 1"));
            prompts().answer(archive);
            prompts().answer(true);
            QTest::mouseClick(w.restore_button(), Qt::LeftButton);
        }
        QCOMPARE(prompts().last().title, QStringLiteral("Restore Failed"));
        QVERIFY2(prompts().last().text.startsWith(QStringLiteral("Could not restore backup:\n")),
            qPrintable(prompts().last().text));
        // The reason stands between the fixed start and this fixed end, which promises that
        // nothing was changed; the byte comparison below holds the message to it.
        QVERIFY(
            prompts().last().text.endsWith(QStringLiteral("\n\nYour original data has not been modified.")));
        // Covers all attempts so far: cancelled, declined, refused and failed ones must not end
        // the program.
        QVERIFY(!ended);
        close_all_connections();
        QVERIFY(read_all(DB_PATH()) == db_before);

        // The same window and archive now succeed, so the earlier failures left neither unusable.
        prompts().answer(archive);
        prompts().answer(true);
        QTest::mouseClick(w.restore_button(), Qt::LeftButton);
        QCOMPARE(prompts().last().kind, QStringLiteral("information"));
        QCOMPARE(prompts().last().title, QStringLiteral("Restore Complete"));
        QCOMPARE(prompts().last().text,
            QStringLiteral(
                "Data restored successfully.\n\nYour previous data was saved to:\n%1\n\nThe app will now "
                "close. Please reopen it.")
                .arg(app_path(QStringLiteral("pre_restore_backup_20250131_174502.zip"))));
        QVERIFY(ended);
    }

    // The whole road: restore from the running program, which then ends; the real program started again on
    // the restored folder migrates the older database; logging in works.
    void restore_on_the_real_program()
    {
        // A backup from an older installation: no products.sell_by_amount yet, a clerk of its own, a sale.
        QTemporaryDir older;
        const QString archive = out_->filePath(QStringLiteral("older.zip"));
        {
            const qint64 product = test::add_product({ .name = QStringLiteral("Soap"), .sale_price = 3 });
            test::add_sale(QStringLiteral("INV-OLDSHOP"), { { product, 1 } });
            test::add_user(
                QStringLiteral("Restored Clerk"), QStringLiteral("cashier"), QStringLiteral("4321"));
            // Closed before copying, so that the copied file holds everything written above.
            close_all_connections();
            QVERIFY(QFile::copy(DB_PATH(), QDir(older.path()).filePath(QStringLiteral("pos.db"))));
            // From here on DB_PATH() and new sessions mean the copy in `older`, until the folder
            // is set back below.
            set_app_dir_for_tests(older.path());
            {
                // The block ends this session before the backup is made. Dropping the column gives
                // the copy the shape of a database that still needs migrating.
                Session s = get_session();
                s.exec(QStringLiteral("ALTER TABLE products DROP COLUMN sell_by_amount"));
                s.commit();
            }
            create_backup(archive);
            close_all_connections();
            // Without this, the sale that follows and the restore itself would go to the older
            // folder instead of the current one.
            set_app_dir_for_tests(app().dir());
        }
        // The current installation has moved on since.
        test::add_sale(
            QStringLiteral("INV-CURRENT"), { { test::add_product({ .name = QStringLiteral("Rice") }), 2 } });
        close_all_connections();

        QString shown_title;
        // Registered before the session loop starts, because the login dialog appears inside it.
        // The references it captures stay valid, since the loop runs within this function.
        prompts().on_dialog(
            log_in_as(QStringLiteral("Admin"), QStringLiteral("5926"), [&](ui::MainWindow* w) {
                QPushButton* entry = w->nav_button(QStringLiteral("Backup & Restore"));
                // A failing QVERIFY returns from this lambda alone. The main window then stays
                // open until the watchdog closes it.
                QVERIFY(entry);
                QTest::mouseClick(entry, Qt::LeftButton);
                auto* screen = qobject_cast<BackupWindow*>(w->current_screen());
                QVERIFY(screen);
                prompts().answer(archive);
                prompts().answer(true);
                QTest::mouseClick(screen->restore_button(), Qt::LeftButton);
                shown_title = prompts().last().title;
            }));
        // Keeps a restore that does not end the program from hanging the test: after 20 seconds it
        // closes the windows.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [] { QApplication::closeAllWindows(); });
        watchdog.start(20000);
        QCOMPARE(ui::run_session_loop(), 0); // the program ends after the restore
        // A single-shot timer is inactive once it has fired, so still being active means the loop
        // ended by itself.
        QVERIFY(watchdog.isActive());
        QCOMPARE(shown_title, QStringLiteral("Restore Complete"));
        // One dialog, the login: after the restore the loop ends and does not ask for another
        // login.
        QCOMPARE(prompts().of_kind(QStringLiteral("dialog")).size(), size_t(1));
        // Before the restore the current database held INV-OLDSHOP and INV-CURRENT; the first
        // alone shows that the data was replaced and not merged.
        QCOMPARE(sales_in(DB_PATH()), QStringLiteral("INV-OLDSHOP"));

        // The restore prepared the older database as start-up does, before swapping it in.
        {
            // The count is 1 if the column exists and 0 if not. It was dropped from the backed-up
            // copy, so the restore must have added it.
            Session s = get_session();
            QVERIFY(
                s.scalar(
                     QStringLiteral(
                         "SELECT COUNT(*) FROM pragma_table_info('products') WHERE name = 'sell_by_amount'"))
                    .toInt()
                == 1);
        }
        close_all_connections();
        // Started again: the real program, installed in the restored folder.
        const auto [console, waiting_for_login]
            = start_program_in(app().dir(), QStringLiteral("database already up to date"));
        // The column is already back, so the program's own migration finds nothing to do.
        QVERIFY2(console.contains(QStringLiteral("No columns needed adding")), qPrintable(console));
        // Still running means that it got past start-up without quitting.
        QVERIFY2(waiting_for_login, qPrintable(console));

        // And the restored clerk logs in.
        prompts().on_dialog(
            log_in_as(QStringLiteral("Restored Clerk"), QStringLiteral("4321"), [&](ui::MainWindow* w) {
                shown_title = w->windowTitle();
                // Closing the main window ends the session, which lets the loop below return.
                w->close();
            }));
        QCOMPARE(ui::run_session_loop(), 0);
        QVERIFY2(shown_title.endsWith(QStringLiteral("Restored Clerk (Cashier)")), qPrintable(shown_title));
    }

    // A restore cut off after the database was swapped (the power went): the next start completes it before
    // it opens the database, and says so on the console.
    void start_up_finishes_a_cut_off_restore()
    {
        // One customer goes in before the backup and one after it, so the names found at the end
        // tell which database is in place.
        test::add_customer(QStringLiteral("From the backup"));
        const QString archive = out_->filePath(QStringLiteral("a.zip"));
        create_backup(archive);
        test::add_customer(QStringLiteral("Only in the current data"));
        close_all_connections();
        struct Crash { };
        // Throwing from the hook leaves restore_backup() right at the "database" step, with the
        // later steps undone. Crash has no base class, so a handler for std::exception would not
        // catch it.
        set_restore_step_hook_for_tests([](const char* step) {
            if (QLatin1String(step) == QLatin1String("database")) throw Crash {};
        });
        try {
            restore_backup(archive);
        } catch (const Crash&) {
        }
        // The hook outlives the call, so it is removed before anything else can run into it.
        set_restore_step_hook_for_tests({});
        // The marker still being there shows that the restore was cut off and did not run to its
        // end.
        QVERIFY(QFileInfo::exists(app_path(QStringLiteral("_restore_marker"))));

        const auto [console, running]
            = start_program_in(app().dir(), QStringLiteral("database already up to date"));
        // indexOf() gives -1 for a missing text, so presence is checked first. The comparison
        // after it also fails if the second message is missing, as no position is below -1.
        const int finished = console.indexOf(QStringLiteral("An interrupted restore was completed"));
        QVERIFY2(finished >= 0, qPrintable(console));
        QVERIFY2(finished < console.indexOf(QStringLiteral("No columns needed adding")), qPrintable(console));
        QVERIFY2(running, qPrintable(console));
        QVERIFY(!QFileInfo::exists(app_path(QStringLiteral("_restore_marker"))));
        QVERIFY(!QFileInfo::exists(app_path(QStringLiteral("_restore_tmp"))));
        Session s = get_session();
        // The filter passes over other customers the database may hold. Both test names match it,
        // so the wrong database would give the two joined by a comma.
        QCOMPARE(s.scalar(QStringLiteral("SELECT group_concat(name) FROM customers WHERE name LIKE '%data%' "
                                         "OR name LIKE '%backup%'"))
                     .toString(),
            QStringLiteral("From the backup"));
    }

private:
    // A pointer, so that set_up() can give each test a new folder and tear_down() can remove it.
    std::unique_ptr<QTemporaryDir> out_;
    User admin_;
};

QTEST_MAIN(TestBackupWindow)
#include "test_backup_window.moc"
