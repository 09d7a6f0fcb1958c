#pragma once

#include "core/db/records.h"

class QWidget;

namespace pos::ui {

enum class AutoBackupMoment {
    ProgramStart, // before the first login dialog
    SessionEnd, // after a logout, and when the program ends after a session
};

// Makes the automatic backup when it is on and due at this moment, under the progress dialog. Runs only
// where no screen exists (so no sale can be unfinished). A failure is recorded and left for the users
// who hold "backup.manage"; it is never shown here and never thrown: the program goes on.
void run_automatic_backup_if_due(AutoBackupMoment moment);

// At a login: the failures of automatic backups not yet shown to this user, in one warning, when the
// user holds "backup.manage". Each is shown once.
void show_backup_failure_notices(QWidget* parent, const User& user);

} // namespace pos::ui
