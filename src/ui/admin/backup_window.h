#pragma once

#include "core/db/records.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

namespace pos::ui {

class AutoBackupPanel;

// "Backup & Restore": writes a backup archive where the user chooses, or restores one after a safety
// backup, after which the program ends (on_restored, by default the event loop's quit).
class BackupWindow : public QWidget {
    Q_OBJECT
public:
    explicit BackupWindow(const User& user, QWidget* parent = nullptr);

    // Called after "Restore Complete" was shown; the running program must not use the replaced files.
    void set_on_restored(std::function<void()> fn) { on_restored_ = std::move(fn); }

    QPushButton* backup_button() const { return backup_button_; }
    QPushButton* restore_button() const { return restore_button_; }
    QLabel* hint() const { return hint_; }
    QLabel* warning() const { return warning_; }
    AutoBackupPanel* auto_backups() const { return auto_backups_; }

public Q_SLOTS:
    void create_backup_clicked();
    void restore_clicked();

private:
    User user_;
    QPushButton* backup_button_ = nullptr;
    QPushButton* restore_button_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* warning_ = nullptr;
    AutoBackupPanel* auto_backups_ = nullptr;
    std::function<void()> on_restored_;
};

// True once a restore has completed in this process: the program is about to end and must not use the
// replaced files again.
bool restored_in_this_run();

} // namespace pos::ui
