// The backup screen inside the main window, its confirm question, and the progress dialog of a backup.
#include "registry.h"

#include "core/store/auto_backup_settings.h"
#include "ui/admin/backup_window.h"
#include "ui/shell/main_window.h"

#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

namespace pos::shots {

namespace {

void open_backup_screen(QWidget* w, const DemoData&)
{
    auto* window = static_cast<ui::MainWindow*>(w);
    if (QPushButton* entry = window->nav_button(QStringLiteral("Backup & Restore"))) entry->click();
}

// As the restore's question shows it: a warning box with Yes and No, No the default.
QWidget* confirm_restore()
{
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Confirm Restore"),
        QStringLiteral(
            "This will REPLACE all current data (products, sales, users, everything) with the contents "
            "of this backup.\n\nYour current data will be safety-backed-up automatically before this "
            "happens.\n\nThe app will close after restoring — you'll need to reopen it. Continue?"),
        QMessageBox::Yes | QMessageBox::No);
    box->setDefaultButton(QMessageBox::No);
    return box;
}

// The progress dialog as a backup of a large shop shows it part-way through compressing.
QWidget* backup_progress()
{
    auto* d = new QProgressDialog(
        QStringLiteral("Compressing the database and 2,000 pictures (541.2 MB)…"), QString(), 0, 1000);
    d->setObjectName(QStringLiteral("workProgress"));
    d->setWindowTitle(QStringLiteral("Create Backup"));
    d->setCancelButton(nullptr);
    d->setMinimumWidth(380);
    d->setValue(420);
    return d;
}

// Automatic backups to a USB stick: a good one yesterday evening, this morning's failed.
QWidget* screen_with_auto_backups(const DemoData& demo)
{
    AutoBackupSettings a;
    a.enabled = true;
    a.folder = QStringLiteral("/media/shop/USB STICK/Ulvio backups");
    save_auto_backup_settings(a);
    const QDateTime evening(QDate(2025, 3, 1), QTime(19, 2, 11), Qt::LocalTime);
    record_auto_backup_success(evening.toUTC());
    record_auto_backup_failure(evening.addSecs(13 * 3600).toUTC(),
        QStringLiteral("the folder /media/shop/USB STICK/Ulvio backups is not available"));
    return new ui::MainWindow(demo.admin, [] {});
}

const Registration backup_shots {
    { QStringLiteral("backup_window"), { 1280, 760 },
        [](const DemoData& demo) { return new ui::MainWindow(demo.admin, [] {}); }, open_backup_screen },
    { QStringLiteral("backup_window_automatic"), { 1280, 760 }, screen_with_auto_backups,
        open_backup_screen },
    { QStringLiteral("backup_confirm_restore"), { 520, 240 },
        [](const DemoData&) { return confirm_restore(); } },
    { QStringLiteral("backup_progress"), { 420, 120 }, [](const DemoData&) { return backup_progress(); } },
};

} // namespace

} // namespace pos::shots
