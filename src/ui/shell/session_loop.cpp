#include "ui/shell/session_loop.h"

#include "ui/shell/login_dialog.h"
#include "ui/shell/main_window.h"
#include "ui/shell/prompts.h"

#include <QApplication>
#include <optional>

namespace pos::ui {

int run_session_loop()
{
    for (;;) {
        std::optional<User> user;
        {
            // Built fresh each time, so the list shows the users as they are now.
            LoginDialog login;
            if (prompts().exec_dialog(&login) != QDialog::Accepted) return 0;
            user = login.logged_in_user();
        }
        if (!user) return 0;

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
        if (!logged_out) return 0;
    }
}

} // namespace pos::ui
