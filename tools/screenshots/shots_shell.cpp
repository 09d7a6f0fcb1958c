// The application shell: login dialog, main window for each role (landing screen as the user gets it),
// About dialog.
#include "registry.h"

#include "ui/shell/about_dialog.h"
#include "ui/shell/login_dialog.h"
#include "ui/shell/main_window.h"

#include <QComboBox>
#include <QFrame>

namespace pos::shots {

namespace {

// Runs on the finished window, whatever the user's role. The sidebar is toggled only when hidden,
// since toggling an open one would close it.
void show_sidebar(QWidget* w, const DemoData&)
{
    auto* window = static_cast<ui::MainWindow*>(w);
    if (window->sidebar()->isHidden()) window->toggle_sidebar();
}

// The empty function given to each MainWindow is a callback that does nothing, as a shot has
// nothing to follow up on.
const Registration shell_shots {
    { QStringLiteral("login_dialog"), { 340, 560 }, [](const DemoData&) { return new ui::LoginDialog; } },
    { QStringLiteral("login_dialog_pin"), { 340, 560 },
        [](const DemoData&) {
            auto* d = new ui::LoginDialog;
            // findText looks for the exact text and gives -1 if it isn't in the list, which would
            // leave no user selected. The name therefore has to match the demo user's entry in
            // full.
            d->user_list()->setCurrentIndex(d->user_list()->findText(QStringLiteral("Sara Malik")));
            // Digits go in one at a time through the dialog's own handler, after the user is
            // chosen, so the shot shows a partly entered state that typing would give.
            for (const char* digit : { "2", "4", "6" })
                d->press_digit(QString::fromLatin1(digit));
            return d;
        } },
    { QStringLiteral("main_window_admin"), { 1280, 760 },
        [](const DemoData& demo) { return new ui::MainWindow(demo.admin, [] {}); } },
    { QStringLiteral("main_window_manager"), { 1280, 760 },
        [](const DemoData& demo) { return new ui::MainWindow(demo.manager, [] {}); } },
    { QStringLiteral("main_window_cashier"), { 1280, 760 },
        [](const DemoData& demo) { return new ui::MainWindow(demo.cashier, [] {}); } },
    // The sale screen hides the sidebar; these show it as its menu button does.
    { QStringLiteral("main_window_sidebar_admin"), { 1280, 760 },
        [](const DemoData& demo) { return new ui::MainWindow(demo.admin, [] {}); }, show_sidebar },
    { QStringLiteral("main_window_sidebar_cashier"), { 1280, 760 },
        [](const DemoData& demo) { return new ui::MainWindow(demo.cashier, [] {}); }, show_sidebar },
    { QStringLiteral("main_window_no_screens"), { 1280, 760 },
        [](const DemoData& demo) {
            // A copy, so the changes below don't reach the demo cashier used by the other shots.
            // Fields not set here keep the cashier's values.
            User nobody = demo.cashier;
            nobody.id = -1; // holds no permission at all
            nobody.name = QStringLiteral("Guest");
            return new ui::MainWindow(nobody, [] {});
        } },
    { QStringLiteral("about_dialog"), { 360, 300 }, [](const DemoData&) { return new ui::AboutDialog; } },
};

} // namespace

} // namespace pos::shots
