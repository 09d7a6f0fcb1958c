#pragma once

#include "core/db/records.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace pos {

inline constexpr int AUTO_BACKUP_DEFAULT_KEEP = 14;
inline constexpr int AUTO_BACKUP_MAX_KEEP = 999;

// What the Backup & Restore screen sets for the automatic backups (store_settings row 1).
struct AutoBackupSettings {
    bool enabled = false; // only with a folder
    QString folder;
    int keep = AUTO_BACKUP_DEFAULT_KEEP; // the newest backups kept in the folder
    bool at_logout = true; // at logout and when the program ends
    bool at_day_start = true; // at the first start of a day

    bool operator==(const AutoBackupSettings&) const = default;
};

// How the automatic backups went (UTC moments).
struct AutoBackupStatus {
    std::optional<QDateTime> last_run_at; // the last attempt, good or not
    std::optional<QDateTime> last_ok_at;
    std::optional<QDateTime> last_failed_at;
    QString last_failure;
};

AutoBackupSettings auto_backup_settings(const std::optional<StoreSettings>& row);
AutoBackupStatus auto_backup_status(const std::optional<StoreSettings>& row);

// Each opens its own session.
AutoBackupSettings read_auto_backup_settings();
AutoBackupStatus read_auto_backup_status();
// Writes the settings into row 1 (creating it when missing) in one commit. Refused with pos::Error when
// they are on without a folder or keep is out of range; nothing is written then.
void save_auto_backup_settings(const AutoBackupSettings& settings);

// Records a good automatic backup made at `at` (UTC).
void record_auto_backup_success(const QDateTime& at);
// Records a failed one and leaves its notice for every active user who holds "backup.manage", in one
// commit.
void record_auto_backup_failure(const QDateTime& at, const QString& reason);

// "The automatic backup of {date} failed: {reason}"; the date in local time.
QString auto_backup_failure_text(const QDateTime& at, const QString& reason);
// The notices left for the user, oldest first, as auto_backup_failure_text; they are deleted in the same
// commit, so each is shown once.
QStringList take_backup_failure_notices(qint64 user_id);

// Whether an automatic backup is due at the start of the program at local time `now`: on, with a
// folder, at the first start of a day, and none tried yet on that local day.
bool auto_backup_due_at_start(
    const AutoBackupSettings& settings, const AutoBackupStatus& status, const QDateTime& now);

} // namespace pos
