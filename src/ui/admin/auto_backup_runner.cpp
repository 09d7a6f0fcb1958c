/*
 * Decides whether an automatic backup is due at the given moment, makes it under a progress dialog
 * and has the outcome recorded. A failure becomes text that is stored, and the login path later
 * collects the stored texts into one warning. The two functions meet only through that stored
 * state, so a result that cannot be recorded reaches the console alone.
 */
#include "ui/admin/auto_backup_runner.h"

#include "core/app/clock.h"
#include "core/db/database.h"
#include "core/store/auto_backup_settings.h"
#include "core/users/permissions.h"
#include "services/auto_backup.h"
#include "ui/common/progress_dialog.h"
#include "ui/common/prompts.h"
#include "ui/common/run_action.h"

#include <QDir>
#include <cstdio>

namespace pos::ui {

namespace {

void print_line(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    std::fflush(stderr);
}

} // namespace

void run_automatic_backup_if_due(AutoBackupMoment moment)
{
    AutoBackupSettings settings;
    AutoBackupStatus status;
    try {
        settings = read_auto_backup_settings();
        status = read_auto_backup_status();
    } catch (...) {
        print_line(QStringLiteral("Automatic backup skipped: ") + current_error_text());
        return;
    }
    // Program start weighs the stored status against the local time; the other moment needs only
    // the two switches to be on.
    const bool due = moment == AutoBackupMoment::ProgramStart
        ? auto_backup_due_at_start(settings, status, Clock::now_local())
        : settings.enabled && settings.at_logout;
    if (!due) return;

    // Taken before the work, so success and failure are both recorded under the time the attempt
    // began.
    const QDateTime at = Clock::now_utc();
    QString failure;
    try {
        WorkProgress work(nullptr, QStringLiteral("Automatic Backup"),
            QStringLiteral("Backing up to %1…").arg(QDir::toNativeSeparators(settings.folder)));
        run_automatic_backup(settings.folder, settings.keep, work.callback());
    } catch (...) {
        failure = current_error_text();
    }
    try {
        if (failure.isEmpty())
            record_auto_backup_success(at);
        else
            record_auto_backup_failure(at, failure);
    } catch (...) {
        // Nowhere left to keep it: the console at least says so.
        print_line(QStringLiteral("Automatic backup result not recorded: ") + current_error_text());
    }
}

void show_backup_failure_notices(QWidget* parent, const User& user)
{
    QStringList notices;
    try {
        Session s = get_session();
        // Checked before the notices are taken, so a user without the permission does not use them
        // up.
        if (!user_has_permission(user, QStringLiteral("backup.manage"), &s)) return;
        s.close();
        notices = take_backup_failure_notices(user.id);
    } catch (...) {
        return; // the notice waits for the next login
    }
    if (!notices.isEmpty())
        prompts().warning(parent, QStringLiteral("Automatic Backup Failed"), notices.join(QLatin1Char('\n')));
}

} // namespace pos::ui
