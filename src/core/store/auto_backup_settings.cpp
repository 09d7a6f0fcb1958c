/*
 * Keeps the automatic-backup options and the outcome of past runs in row 1 of store_settings, and
 * passes failures on to users. The writers create that row when needed, update it and commit in
 * one session. A failure also queues a notice for each active user holding the backup.manage
 * permission, which take_backup_failure_notices later hands over and deletes.
 * auto_backup_due_at_start decides from the options and the last recorded run whether a
 * start-of-day backup is due.
 */
#include "core/store/auto_backup_settings.h"

#include "core/db/database.h"
#include "core/db/datetime.h"
#include "core/db/loaders.h"

namespace pos {

namespace {

// An update of a missing row would change nothing, so the row is created first; the caller's
// commit covers it.
void ensure_row(Session& s)
{
    if (s.scalar(QStringLiteral("SELECT id FROM store_settings WHERE id = 1")).isNull())
        s.insert("store_settings", { { "id", qlonglong(1) } });
}

} // namespace

AutoBackupSettings auto_backup_settings(const std::optional<StoreSettings>& row)
{
    if (!row) return {};
    AutoBackupSettings a;
    a.folder = row->auto_backup_folder.value_or(QString());
    // A flag stored without a folder reads as off.
    a.enabled = row->auto_backup_enabled && !a.folder.isEmpty();
    a.keep = row->auto_backup_keep;
    a.at_logout = row->auto_backup_at_logout;
    a.at_day_start = row->auto_backup_at_day_start;
    return a;
}

AutoBackupStatus auto_backup_status(const std::optional<StoreSettings>& row)
{
    if (!row) return {};
    // The values are positional: their order must match the fields of AutoBackupStatus, and
    // swapping two of the times would still compile.
    return { row->auto_backup_last_run_at, row->auto_backup_last_ok_at, row->auto_backup_last_failed_at,
        row->auto_backup_last_failure.value_or(QString()) };
}

AutoBackupSettings read_auto_backup_settings()
{
    Session s = get_session();
    return auto_backup_settings(load_store_settings(s));
}

AutoBackupStatus read_auto_backup_status()
{
    Session s = get_session();
    return auto_backup_status(load_store_settings(s));
}

void save_auto_backup_settings(const AutoBackupSettings& a)
{
    // An empty folder is refused only while backups are enabled, but the range of keep is checked
    // even when they are off.
    if (a.enabled && a.folder.trimmed().isEmpty())
        throw Error(QStringLiteral("Choose a folder for the automatic backups first."));
    if (a.keep < 1 || a.keep > AUTO_BACKUP_MAX_KEEP)
        throw Error(QStringLiteral("Keep between 1 and %1 automatic backups.").arg(AUTO_BACKUP_MAX_KEEP));
    Session s = get_session();
    ensure_row(s);
    s.update("store_settings", 1,
        { { "auto_backup_enabled", a.enabled }, { "auto_backup_folder", opt_text(a.folder.trimmed()) },
            { "auto_backup_keep", a.keep }, { "auto_backup_at_logout", a.at_logout },
            { "auto_backup_at_day_start", a.at_day_start } });
    s.commit();
}

void record_auto_backup_success(const QDateTime& at)
{
    Session s = get_session();
    ensure_row(s);
    const QString when = to_db_datetime(at);
    // Both times are the same instant; the time and text of an earlier failure stay in the row.
    s.update(
        "store_settings", 1, { { "auto_backup_last_run_at", when }, { "auto_backup_last_ok_at", when } });
    s.commit();
}

void record_auto_backup_failure(const QDateTime& at, const QString& reason)
{
    Session s = get_session();
    ensure_row(s);
    const QString when = to_db_datetime(at);
    s.update("store_settings", 1,
        { { "auto_backup_last_run_at", when }, { "auto_backup_last_failed_at", when },
            { "auto_backup_last_failure", reason } });
    // The ids are collected before inserting, so the query is finished by then. Each user gets a
    // separate notice, so one user taking theirs does not remove another's.
    std::vector<qint64> users;
    {
        Query q = s.query(QStringLiteral("SELECT DISTINCT u.id FROM users u "
                                         "JOIN user_permissions up ON up.user_id = u.id "
                                         "JOIN permissions p ON p.id = up.permission_id "
                                         "WHERE p.code = ? AND ")
                + QLatin1String(IS_ACTIVE_CONDITION), // only users has is_active
            { QStringLiteral("backup.manage") });
        while (q.next())
            users.push_back(q.int64(0));
    }
    for (const qint64 user : users)
        s.insert(
            "backup_failure_notices", { { "user_id", user }, { "failed_at", when }, { "reason", reason } });
    s.commit();
}

QString auto_backup_failure_text(const QDateTime& at, const QString& reason)
{
    return QStringLiteral("The automatic backup of %1 failed: %2").arg(fmt_local_datetime(at), reason);
}

QStringList take_backup_failure_notices(qint64 user_id)
{
    Session s = get_session();
    QStringList out;
    {
        Query q
            = s.query(QStringLiteral("SELECT failed_at, reason FROM backup_failure_notices WHERE user_id = ? "
                                     "ORDER BY failed_at, id"),
                { user_id });
        while (q.next())
            out << auto_backup_failure_text(
                from_db_datetime(q.value(0)).value_or(QDateTime()), q.value(1).toString());
    }
    // Without notices the function returns before the delete, so nothing is written.
    if (out.isEmpty()) return out;
    s.exec(QStringLiteral("DELETE FROM backup_failure_notices WHERE user_id = ?"), { user_id });
    s.commit();
    return out;
}

bool auto_backup_due_at_start(
    const AutoBackupSettings& settings, const AutoBackupStatus& status, const QDateTime& now)
{
    if (!settings.enabled || settings.folder.isEmpty() || !settings.at_day_start) return false;
    // Compares local calendar days, not elapsed hours: after a run at 23:30 one is due at 00:10,
    // while after a run at 08:00 none is due at 17:00. A failed run sets last_run_at too, so it
    // counts as that day's run.
    return !status.last_run_at || status.last_run_at->toLocalTime().date() != now.toLocalTime().date();
}

} // namespace pos
