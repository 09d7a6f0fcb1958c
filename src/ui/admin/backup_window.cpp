/*
 * Builds the page for making, restoring and copying the database, and runs each action from its
 * button. Every action follows the same path: ask the user, do the work under a WorkProgress that
 * lives only as long as the work, then report the outcome. A cancelled prompt ends the action
 * before anything is touched. A completed restore also sets a process-wide flag and calls a
 * replaceable callback, because the program must end afterwards.
 */
#include "ui/admin/backup_window.h"

#include "core/app/files.h"
#include "core/db/copy_to_server.h"
#include "core/db/database.h"
#include "services/backup_service.h"
#include "ui/admin/auto_backup_panel.h"
#include "ui/common/progress_dialog.h"
#include "ui/common/prompts.h"
#include "ui/common/run_action.h"
#include "ui/common/tones.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

namespace pos::ui {

namespace {

const QString FILTER = QStringLiteral("Backup Files (*.zip)");
// Set by a successful restore and not cleared again in this file, so it holds for the rest of the
// process. It sits outside the window object so that code with no pointer to the window can still
// ask through restored_in_this_run().
bool g_restored = false;

// The two large action buttons: only their size here, their colours come from the theme's tones.
QPushButton* make_action_button(const QString& text, Tone tone, QWidget* parent)
{
    QPushButton* b = make_button(text, tone, parent);
    b->setStyleSheet(QStringLiteral("padding: 14px; font-size: 13px;"));
    return b;
}

// The role is stored as a dynamic property, which a Qt style sheet can select on; the inline sheet
// sets only the font size and leaves the colours alone.
QLabel* make_page_hint(const QString& text, const char* role, QWidget* parent)
{
    QLabel* l = make_hint(text, parent);
    l->setProperty("role", QString::fromLatin1(role));
    l->setStyleSheet(QStringLiteral("font-size: 9.5pt;"));
    return l;
}

} // namespace

bool restored_in_this_run()
{
    return g_restored;
}

// The callback starts as the event loop's quit, so a restore ends the program unless
// set_on_restored() has put something else in its place.
BackupWindow::BackupWindow(const User& user, QWidget* parent)
    : QWidget(parent)
    , user_(user)
    , on_restored_([] { QCoreApplication::quit(); })
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(12);
    layout->addWidget(make_title(QStringLiteral("Backup & Restore"), this));
    hint_ = make_page_hint(
        QStringLiteral("A backup is a single .zip file containing your entire database "
                       "(products, sales, customers, users, everything) plus product images. "
                       "Store backups somewhere safe — a USB drive or cloud folder, not just "
                       "this PC."),
        "hint", this);
    layout->addWidget(hint_);
    backup_button_ = make_action_button(QStringLiteral("Create Backup…"), Tone::Confirm, this);
    layout->addWidget(backup_button_);
    layout->addSpacing(10);
    warning_
        = make_page_hint(QStringLiteral("Restoring REPLACES all current data with whatever is in the backup "
                                        "file. Your current data is automatically saved as a safety backup "
                                        "first, so this can always be undone — but it's still not something "
                                        "to click casually."),
            "warningHint", this);
    layout->addWidget(warning_);
    restore_button_ = make_action_button(QStringLiteral("Restore From Backup…"), Tone::Danger, this);
    layout->addWidget(restore_button_);
    layout->addSpacing(10);
    // The copy reads the local database file, so the button is built only while SQLite is the
    // backend, and only for the role spelled exactly "admin". In other cases the layout goes
    // straight on to the automatic backup panel.
    if (user_.role == QLatin1String("admin") && database_backend() == DatabaseBackend::Sqlite) {
        copy_to_server_button_
            = make_action_button(QStringLiteral("Copy Data to a Server…"), Tone::Secondary, this);
        layout->addWidget(copy_to_server_button_);
        connect(copy_to_server_button_, &QPushButton::clicked, this, &BackupWindow::copy_to_server_clicked);
        layout->addSpacing(10);
    }
    auto_backups_ = new AutoBackupPanel(this);
    layout->addWidget(auto_backups_);
    layout->addStretch(1);

    connect(backup_button_, &QPushButton::clicked, this, &BackupWindow::create_backup_clicked);
    connect(restore_button_, &QPushButton::clicked, this, &BackupWindow::restore_clicked);
}

void BackupWindow::create_backup_clicked()
{
    const QString proposed
        = QDir(QDir::homePath()).filePath(QStringLiteral("Desktop/") + default_backup_filename());
    QString path = prompts().save_file_name(
        this, QStringLiteral("Save Backup"), proposed, FILTER, QStringLiteral("zip"));
    if (path.isEmpty()) return;
    // Applied to whatever name came back, so the path that is written and the path shown in the
    // message are the same one.
    path = with_extension(path, QStringLiteral(".zip"));
    // Filled by create_backup(). When it is not empty the success message gains a note about these
    // files; the backup itself still counts as made.
    QStringList leftovers;
    // The progress object is local to the lambda, so it is gone before the success message opens.
    // A false result ends the method without that message.
    const bool ok = run_action(
        this, QStringLiteral("Could not create backup:\n"),
        [&] {
            WorkProgress work(this, QStringLiteral("Create Backup"), QStringLiteral("Creating the backup…"));
            create_backup(path, work.callback(), &leftovers);
        },
        QStringLiteral("Backup Failed"));
    if (!ok) return;
    QString text = QStringLiteral("Backup saved to:\n") + path;
    if (!leftovers.isEmpty()) text += QStringLiteral("\n\n") + interrupted_backup_note(leftovers) + u'.';
    prompts().information(this, QStringLiteral("Backup Created"), text);
}

void BackupWindow::restore_clicked()
{
    const QString path
        = prompts().open_file_name(this, QStringLiteral("Select Backup File"), QString(), FILTER);
    if (path.isEmpty()) return;
    if (!prompts().warning_question(this, QStringLiteral("Confirm Restore"),
            QStringLiteral(
                "This will REPLACE all current data (products, sales, users, everything) with the "
                "contents of this backup.\n\nYour current data will be safety-backed-up automatically "
                "before this happens.\n\nThe app will close after restoring — you'll need to reopen "
                "it. Continue?")))
        return;

    QString safety;
    // Holds the message until the try block is left, so the error box opens after WorkProgress has
    // been destroyed and outside exception handling. An empty optional means the restore
    // succeeded.
    std::optional<QString> failure;
    try {
        WorkProgress work(
            this, QStringLiteral("Restore From Backup"), QStringLiteral("Restoring the backup…"));
        // Returns where the previous data was saved, which the final message shows to the user.
        safety = restore_backup(path, work.callback());
    } catch (const BackupValidationError& e) {
        // A rejected backup file brings its own complete message, so it is shown without the
        // general text that the other errors get. This handler must stay ahead of the catch-all,
        // or it would not be reached.
        failure = e.message();
    } catch (...) {
        failure = QStringLiteral("Could not restore backup:\n%1\n\nYour original data has not been modified.")
                      .arg(current_error_text());
    }
    if (failure) {
        prompts().critical(this, QStringLiteral("Restore Failed"), *failure);
        return;
    }
    // Set before the message box, so the flag is already true while the user is still reading it.
    g_restored = true;
    prompts().information(this, QStringLiteral("Restore Complete"),
        QStringLiteral(
            "Data restored successfully.\n\nYour previous data was saved to:\n%1\n\nThe app will now "
            "close. Please reopen it.")
            .arg(safety));
    // An empty function may have been set, and calling an empty std::function throws, hence the
    // test.
    if (on_restored_) on_restored_();
}

void BackupWindow::copy_to_server_clicked()
{
    // No value means the prompt was cancelled; a blank entry is treated the same way, and nothing
    // is copied.
    const std::optional<QString> conninfo = prompts().get_text(this, QStringLiteral("Copy Data to a Server"),
        QStringLiteral(
            "Connection string of the server's empty database (postgresql://user@host/database):"));
    if (!conninfo || conninfo->trimmed().isEmpty()) return;
    QStringList lines;
    const bool ok = run_action(
        this, QStringLiteral("Could not copy the database to the server:\n"),
        [&] {
            WorkProgress work(
                this, QStringLiteral("Copy Data to a Server"), QStringLiteral("Copying the database…"));
            // Each line reported by the copy is shown as progress and also kept, because the last
            // one becomes the opening of the success message.
            copy_to_server(DB_PATH(), conninfo->trimmed(), [&](const QString& line) {
                lines << line;
                work.update(0, 0, line);
            });
        },
        QStringLiteral("Copy Failed"));
    if (!ok) return;
    // With no lines collected the index is -1, and value() then gives an empty string where
    // operator[] would be out of range.
    prompts().information(this, QStringLiteral("Copy Complete"),
        lines.value(lines.size() - 1)
            + QStringLiteral(".\n\nThis PC still works on its own file. To work on the server, set server= "
                             "in the [database] section of installation.ini on every till."));
}

} // namespace pos::ui
