#include "ui/shell/session_loop.h"

#include "ui/admin/auto_backup_runner.h"
#include "ui/admin/backup_window.h"
#include "ui/common/prompts.h"
#include "ui/shell/login_dialog.h"
#include "ui/shell/main_window.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace pos::ui {

bool exit_at_login_requested()
{
    const char* v = std::getenv("POS_EXIT_AT_LOGIN");
    return v && v[0] == '1' && v[1] == '\0';
}

int run_session_loop()
{
    run_automatic_backup_if_due(AutoBackupMoment::ProgramStart);
    for (;;) {
        std::optional<User> user;
        {
            // Built fresh each time, so the list shows the users as they are now.
            LoginDialog login;
            if (exit_at_login_requested())
                QTimer::singleShot(0, &login, [&login] {
                    if (login.isVisible()) std::puts("login dialog shown");
                    std::fflush(stdout);
                    login.reject();
                });
            if (prompts().exec_dialog(&login) != QDialog::Accepted) return 0;
            user = login.logged_in_user();
        }
        if (!user) return 0;
        show_backup_failure_notices(nullptr, *user);

        bool logged_out = false;
        {
            MainWindow window(*user, [&logged_out] {
                logged_out = true;
                QCoreApplication::quit();
            });
            window.show_as_remembered();
            QApplication::exec();
        }
        // Closing the last window may also have posted a quit request; one left in the queue would end
        // the next login dialog at once.
        QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
        // The screens are gone, and with them any unfinished sale. After a restore the program must not
        // touch the replaced files again.
        if (!restored_in_this_run()) run_automatic_backup_if_due(AutoBackupMoment::SessionEnd);
        if (!logged_out) return 0;
    }
}

} // namespace pos::ui
