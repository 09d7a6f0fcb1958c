/*
 * Exercises the main window through its public face and real mouse clicks: which sidebar entries a
 * user gets, which screen opens first, how screens replace one another, and how size, logout and
 * errors are handled. The program's own navigation table is used, but its builders are swapped for
 * small fakes that note their calls in a shared record, so no real screen is needed. Tests read
 * that record together with the recorded prompts to see what the window did. Permissions and files
 * must be prepared before a window is constructed, because the constructor already picks the
 * entries, the size and the landing screen.
 */
#include "core/db/database.h"
#include "services/theme.h"
#include "support/seed.h"
#include "support/ui_case.h"
#include "ui/shell/about_dialog.h"
#include "ui/shell/main_window.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <QtTest>
#include <cstdio>
#include <unistd.h>

using namespace pos;
using pos::ui::MainWindow;
using pos::ui::NavEntry;

namespace shop::errors {
// Sits in a nested namespace on purpose: the failure message must show the bare class name,
// "PrinterOffline", without "shop::errors::".
struct PrinterOffline : std::runtime_error {
    using std::runtime_error::runtime_error;
};
} // namespace shop::errors

namespace {

// Records what the window asked its screens for; `fail` makes one entry's builder throw.
struct Screens {
    // Finished builds per label. A builder that throws is not counted, since the count goes up
    // after the failure check.
    QMap<QString, int> builds;
    qint64 last_user_id = 0;
    // The sidebar callback the window gave to the latest screen, kept so that a test can call it
    // as that screen would.
    std::function<void()> last_toggle;
    QString fail_label;
    // Called only when it is set and the entry's label equals fail_label, so the landing screen
    // can still open normally.
    std::function<void()> fail;
};

// The real table's labels and permissions, every entry with a builder that makes a simple labelled screen
// holding a line edit ("state") to stand for what a screen keeps only in memory.
std::vector<NavEntry> test_table(Screens& screens)
{
    // Starting from the real table keeps its order and permissions under test; only the builders
    // are replaced.
    std::vector<NavEntry> table = ui::navigation_table();
    for (NavEntry& e : table) {
        // Copied because the builder runs long after this loop, when the reference to the table
        // entry is gone.
        const QString label = e.label;
        // The record is captured by reference, so it must outlive the windows that use this table.
        // The label is captured by value.
        e.builder = [&screens, label](const User& user, std::function<void()> toggle) -> QWidget* {
            // Throwing comes first, before the count and before a widget exists, so a failed build
            // leaves no trace and nothing to free.
            if (screens.fail && label == screens.fail_label) screens.fail();
            screens.builds[label] += 1;
            screens.last_user_id = user.id;
            screens.last_toggle = std::move(toggle);
            // Made without a parent: the window that asked for the screen takes it over and
            // disposes of it.
            auto* w = new QWidget;
            // The label doubles as object name, which lets tests tell which screen is current.
            w->setObjectName(label);
            auto* layout = new QVBoxLayout(w);
            layout->addWidget(new QLabel(label));
            auto* state = new QLineEdit;
            state->setObjectName(QStringLiteral("state"));
            layout->addWidget(state);
            return w;
        };
    }
    return table;
}

// Reads the "label" property, not the button text, because the text has its ampersands doubled.
QStringList labels(const MainWindow& w)
{
    QStringList out;
    for (QPushButton* b : w.nav_buttons())
        out << b->property("label").toString();
    return out;
}

// The sidebar button whose visible text reads `text` ("&&" shows as "&").
QPushButton* button(const MainWindow& w, const QString& text)
{
    // The search goes down through the scroll area as well, so it finds the entries and also
    // Logout and About Us. Without a match the result is null.
    for (QPushButton* b : w.sidebar()->findChildren<QPushButton*>())
        if (QString(b->text()).replace(QStringLiteral("&&"), QStringLiteral("&")) == text) return b;
    return nullptr;
}

// A missing button is recorded as a test failure and ends this helper only; the calling test
// carries on with its next line. The button should be visible when it is clicked, so tests that
// start on the sale screen open the sidebar first.
void click(const MainWindow& w, const QString& text)
{
    QPushButton* b = button(w, text);
    QVERIFY2(b, qPrintable(text));
    QTest::mouseClick(b, Qt::LeftButton);
}

// Returns a list, not one label, so that two buttons highlighted at the same time would show up in
// a comparison.
QStringList active_labels(const MainWindow& w)
{
    QStringList out;
    for (QPushButton* b : w.nav_buttons())
        if (b->property("active").toBool()) out << b->property("label").toString();
    return out;
}

// Takes permissions away in the database. It must run before the window is constructed, as the
// sidebar is filled then. A code that does not exist makes the subquery NULL, which matches no
// row, so a misspelt code removes nothing and raises no error.
void revoke(const User& user, const QStringList& codes)
{
    Session s = get_session();
    for (const QString& code : codes)
        s.exec(QStringLiteral("DELETE FROM user_permissions WHERE user_id = ? AND permission_id = "
                              "(SELECT id FROM permissions WHERE code = ?)"),
            { user.id, code });
    // One commit after the loop, so the listed permissions go together.
    s.commit();
}

// Runs fn with the error output going to a file; returns what was written.
QString capture_stderr(const std::function<void()>& fn)
{
    QTemporaryFile file;
    // Without a temporary file fn is not run at all, and the caller gets an empty string.
    if (!file.open()) return {};
    // Pushes out text buffered earlier, so that it reaches the real error output and not the file.
    std::fflush(stderr);
    // Keeps a second descriptor on the real error output; it is the only way back after the next
    // line redirects it.
    const int saved = dup(STDERR_FILENO);
    // Redirecting the descriptor itself, not a C++ stream, catches whatever way the text is
    // written to standard error.
    dup2(file.handle(), STDERR_FILENO);
    fn();
    // Must come before the descriptor is put back, or text still in the buffer would go to the
    // console and be lacking in the result.
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    // Opened afresh by name to read from the start: the descriptor used for writing shares its
    // position with the temporary file's handle, which now stands at the end.
    QFile read(file.fileName());
    read.open(QIODevice::ReadOnly);
    return QString::fromUtf8(read.readAll());
}

// In sidebar order, with single ampersands as the user sees them. The landing rows cut this list
// by position, so inserting or moving an entry means checking the mid() and removeLast() calls
// there.
const QStringList ALL_LABELS = { "Sale (POS)", "Returns", "Inventory", "Barcode Stickers", "Suppliers",
    "Customers", "Purchase Orders", "Purchase Returns", "Expenses", "Reports", "Store Setup",
    "Backup & Restore", "Users & Permissions" };

} // namespace

// The record is replaced in set_up so that counts do not carry over. The landing test relies on
// that, as it expects exactly one label in builds.
class TestMainWindow : public test::UiCase {
    Q_OBJECT
    void set_up() override { screens_ = Screens {}; }

private Q_SLOTS:
    // Walks the sidebar by layout position, so an item added near the top shifts the indexes used
    // below it.
    void sidebar_structure()
    {
        const User admin = test::get_user_by_name(QStringLiteral("Admin"));
        MainWindow w(
            admin, [] {}, test_table(screens_));
        QCOMPARE(w.windowTitle(), QStringLiteral("My Store — POS — Admin (Admin)"));
        // Worked out from the actual screen instead of a fixed number, since the test may run on a
        // display smaller than the preferred size.
        QCOMPARE(w.size(), ui::initial_window_size(w.screen()->availableGeometry().size()));

        QFrame* bar = w.sidebar();
        QCOMPARE(bar->objectName(), QStringLiteral("sidebar"));
        // Equal minimum and maximum make the width fixed.
        QCOMPARE(bar->minimumWidth(), 230);
        QCOMPARE(bar->maximumWidth(), 230);
        auto* column = qobject_cast<QVBoxLayout*>(bar->layout());
        QVERIFY(column);
        QCOMPARE(column->contentsMargins(), QMargins(0, 24, 0, 20));
        QCOMPARE(column->spacing(), 2);
        // Name, role, 8 px, the scroll area (taking the spare height), Logout, About Us.
        QCOMPARE(column->count(), 6);
        auto* header = qobject_cast<QLabel*>(column->itemAt(0)->widget());
        auto* sub = qobject_cast<QLabel*>(column->itemAt(1)->widget());
        QVERIFY(header && sub);
        QCOMPARE(header->objectName(), QStringLiteral("sidebarHeader"));
        QCOMPARE(header->text(), QStringLiteral("Admin"));
        QCOMPARE(sub->objectName(), QStringLiteral("sidebarSub"));
        QCOMPARE(sub->text(), QStringLiteral("Admin"));
        QVERIFY(column->itemAt(2)->spacerItem());
        QCOMPARE(column->itemAt(2)->sizeHint().height(), 8);
        auto* scroll = qobject_cast<QScrollArea*>(column->itemAt(3)->widget());
        QVERIFY(scroll);
        QCOMPARE(column->stretch(3), 1);
        QCOMPARE(scroll->objectName(), QStringLiteral("sidebarNavScroll"));
        QCOMPARE(scroll->viewport()->objectName(), QStringLiteral("sidebarNavViewport"));
        QCOMPARE(scroll->widget()->objectName(), QStringLiteral("sidebarNav"));
        QCOMPARE(scroll->frameShape(), QFrame::NoFrame);
        QCOMPARE(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(scroll->widgetResizable());
        // The rules select by the three object names checked just above; renaming one of those
        // widgets would leave it without its transparent background.
        QCOMPARE(scroll->styleSheet(),
            QStringLiteral("QScrollArea#sidebarNavScroll { background: transparent; border: none; }"
                           "QWidget#sidebarNavViewport { background: transparent; }"
                           "QWidget#sidebarNav { background: transparent; }"));
        QCOMPARE(qobject_cast<QPushButton*>(column->itemAt(4)->widget())->text(), QStringLiteral("Logout"));
        QCOMPARE(qobject_cast<QPushButton*>(column->itemAt(5)->widget())->text(), QStringLiteral("About Us"));

        // One button per entry in table order inside the scroll area, then the stretch.
        auto* nav = qobject_cast<QVBoxLayout*>(scroll->widget()->layout());
        QCOMPARE(nav->spacing(), 2);
        QCOMPARE(nav->contentsMargins(), QMargins(0, 0, 0, 0));
        // The extra item is the closing stretch: 13 entries give a count of 14.
        QCOMPARE(nav->count(), ALL_LABELS.size() + 1);
        QVERIFY(nav->itemAt(nav->count() - 1)->spacerItem());
        QCOMPARE(labels(w), ALL_LABELS);
        // Logout and About Us are found here too: they share the entries' object name, and with it
        // the style rules that select by that name.
        for (QPushButton* b : w.sidebar()->findChildren<QPushButton*>())
            QCOMPARE(b->objectName(), QStringLiteral("navButton"));
        // The ampersand is shown, not taken for a shortcut mark.
        QCOMPARE(button(w, QStringLiteral("Backup & Restore"))->text(), QStringLiteral("Backup && Restore"));
        // An unset property, not a false one: Logout is no entry and takes no part in the
        // highlighting.
        QVERIFY(!w.logout_button()->property("active").isValid());
        QCOMPARE(w.content()->parentWidget()->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
        QCOMPARE(w.content()->parentWidget()->layout()->spacing(), 0);
    }

    // An empty landing means that no screen may open. The "who" value is a key that the test turns
    // into a user and a set of removed permissions.
    void landing_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("landing");
        QTest::addColumn<QString>("title_role");

        // The first eleven labels, up to and including Store Setup; Backup & Restore and Users &
        // Permissions are left out.
        const QStringList manager = ALL_LABELS.mid(0, 11);
        QTest::newRow("cashier") << "cashier" << QStringList { "Sale (POS)", "Returns", "Inventory" }
                                 << "Sale (POS)"
                                 << "Cashier";
        QTest::newRow("admin") << "admin" << ALL_LABELS << "Users & Permissions"
                               << "Admin";
        QStringList no_users = ALL_LABELS;
        no_users.removeLast();
        // Backup & Restore is still in this list, yet Store Setup opens, so an admin does not
        // simply land on the last entry.
        QTest::newRow("admin without users.manage") << "admin-no-users" << no_users << "Store Setup"
                                                    << "Admin";
        // The first nine labels, up to Expenses. With none of the four later screens left, an
        // admin lands on the first entry like other roles.
        QStringList none_of_four = ALL_LABELS.mid(0, 9);
        QTest::newRow("admin without the admin screens") << "admin-none" << none_of_four << "Sale (POS)"
                                                         << "Admin";
        // A manager may open Reports and Store Setup as well but still lands on the sale screen:
        // the preference for those screens belongs to the admin role.
        QTest::newRow("manager") << "manager" << manager << "Sale (POS)"
                                 << "Manager";
        // Dropping the first label leaves Returns in front, so the landing falls to the first
        // entry still allowed.
        QTest::newRow("manager without sales") << "manager-no-sales" << manager.mid(1) << "Returns"
                                               << "Manager";
        QTest::newRow("no permission at all") << "nobody" << QStringList {} << ""
                                              << "Clerk";
    }
    void landing()
    {
        QFETCH(QString, who);
        QFETCH(QStringList, buttons);
        QFETCH(QString, landing);
        QFETCH(QString, title_role);

        User user;
        if (who == "cashier") user = test::get_user_by_name(QStringLiteral("Cashier"));
        if (who.startsWith("admin")) user = test::get_user_by_name(QStringLiteral("Admin"));
        if (who.startsWith("manager")) {
            // Only this copy of the user gets the upper-case role below; the stored user keeps the
            // role given here.
            user = test::add_user(QStringLiteral("Mia"), QStringLiteral("manager"), QStringLiteral("1"));
            // The role is shown capitalised however it is written.
            user.role = QStringLiteral("MANAGER");
        }
        if (who == "manager-no-sales") revoke(user, { "sales.create" });
        if (who == "nobody")
            user = test::add_user(QStringLiteral("Nobody"), QStringLiteral("clerk"), QStringLiteral("1"));
        if (who == "admin-no-users") revoke(user, { "users.manage" });
        if (who == "admin-none")
            revoke(user, { "users.manage", "store.manage", "backup.manage", "reports.view" });

        MainWindow w(
            user, [] {}, test_table(screens_));
        w.show();
        // For the manager rows the role "MANAGER" must come out as "Manager".
        QCOMPARE(w.windowTitle(), QStringLiteral("My Store — POS — %1 (%2)").arg(user.name, title_role));
        QCOMPARE(labels(w), buttons);
        QCOMPARE(w.current_label(), landing);
        // Asks whether the button itself was hidden, not whether it is visible. On the sale screen
        // the whole sidebar is hidden, and isVisible() would be false for its buttons too.
        QVERIFY(!w.logout_button()->isHidden());
        QVERIFY(!w.about_button()->isHidden());
        if (landing.isEmpty()) {
            QCOMPARE(w.content()->count(), 0);
            QVERIFY(!w.current_screen());
            // With no screen to show, the sidebar is the only place from which the user can still
            // log out.
            QVERIFY(w.sidebar()->isVisible());
            QVERIFY(screens_.builds.isEmpty());
            return;
        }
        QCOMPARE(w.content()->count(), 1);
        QCOMPARE(w.current_screen()->objectName(), landing);
        QCOMPARE(screens_.builds.value(landing), 1);
        // One label in the record means that the other screens are not built ahead of time.
        QCOMPARE(screens_.builds.size(), 1);
        QCOMPARE(screens_.last_user_id, user.id);
        QCOMPARE(active_labels(w), QStringList { landing });
        // The sale screen is the only landing that starts with the sidebar hidden.
        QCOMPARE(w.sidebar()->isVisible(), landing != QStringLiteral("Sale (POS)"));
    }

    // An entry whose builder is empty gets no button, even for a user with the permission.
    // Inventory comes first in the table, yet Reports opens, because it is one of the screens an
    // admin prefers.
    void entries_without_a_screen_are_left_out()
    {
        std::vector<NavEntry> table = ui::navigation_table();
        const std::vector<NavEntry> full = test_table(screens_);
        for (size_t i = 0; i < table.size(); ++i) {
            const bool built = table[i].label == "Inventory" || table[i].label == "Reports";
            // A default-made builder holds no function, which is how the table marks an entry
            // without a screen.
            table[i].builder = built ? full[i].builder : ui::ScreenBuilder {};
        }

        MainWindow w(
            test::get_user_by_name(QStringLiteral("Admin")), [] {}, table);
        QCOMPARE(labels(w), (QStringList { "Inventory", "Reports" }));
        QCOMPARE(w.current_label(), QStringLiteral("Reports"));
    }

    // Permissions that cannot be read are reported; the window opens with no screen instead of ending.
    void unreadable_permissions_are_reported()
    {
        const User admin = test::get_user_by_name(QStringLiteral("Admin"));
        {
            // The inner block ends this session before the window reads the permissions for
            // itself.
            Session s = get_session();
            s.exec(QStringLiteral("DROP TABLE user_permissions"));
            s.commit();
        }
        MainWindow w(
            admin, [] {}, test_table(screens_));
        QCOMPARE(labels(w), QStringList());
        QVERIFY(!w.current_screen());
        QCOMPARE(prompts().last().kind, QStringLiteral("critical"));
        QCOMPARE(prompts().last().text,
            QStringLiteral("Could not read your permissions: no such table: user_permissions"));
    }

    // Each side is capped on its own at 1280 x 760. On 1366 x 728 the width stays 1280 and the
    // height drops to 728.
    void first_size_fits_the_screen_data()
    {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("large screen") << QSize(1920, 1040) << QSize(1280, 760);
        QTest::newRow("1366 x 768 laptop") << QSize(1366, 728) << QSize(1280, 728);
        QTest::newRow("1024 x 768 till") << QSize(1024, 738) << QSize(1024, 738);
        // A default QSize is invalid, with both sides at -1. Capping by it would give a negative
        // size, so the preferred size must be used whole.
        QTest::newRow("unknown screen") << QSize() << QSize(1280, 760);
    }
    void first_size_fits_the_screen()
    {
        QFETCH(QSize, available);
        QFETCH(QSize, expected);
        QCOMPARE(ui::initial_window_size(available), expected);
    }

    // The frame, title bar included, lies inside the available area: moved in first, then shrunk.
    void frame_fits_the_screen_data()
    {
        QTest::addColumn<QRect>("client");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");
        // Left 1, top 30, right 1, bottom 1: the frame adds 2 px to the width and 31 px to the
        // height of the client area.
        const QMargins frame(1, 30, 1, 1);
        // The frame would start at (-1, -30), so the client moves to (1, 30). Its width fits, as
        // 1280 + 2 is below 1366, but the height shrinks to 728 - 31 = 697.
        QTest::newRow("first window on a 768 px screen")
            << QRect(0, 0, 1280, 760) << frame << QRect(0, 0, 1366, 728) << QRect(1, 30, 1280, 697);
        QTest::newRow("fits already")
            << QRect(50, 60, 1280, 760) << frame << QRect(0, 0, 1920, 1040) << QRect(50, 60, 1280, 760);
        // Only the position changes: the right edge allows x = 1366 - 1 - 800 = 565, and the size
        // is kept because it fits.
        QTest::newRow("off to the right")
            << QRect(900, 100, 800, 600) << frame << QRect(0, 0, 1366, 728) << QRect(565, 100, 800, 600);
        // The available area starts at y = 40, so the client starts at 40 + 30 = 70. Both sides
        // shrink, to 1024 - 2 = 1022 and 728 - 31 = 697.
        QTest::newRow("task bar at the top")
            << QRect(0, 0, 1024, 768) << frame << QRect(0, 40, 1024, 728) << QRect(1, 70, 1022, 697);
        QTest::newRow("no frame") << QRect(0, 0, 1280, 760) << QMargins() << QRect(0, 0, 1024, 738)
                                  << QRect(0, 0, 1024, 738);
    }
    void frame_fits_the_screen()
    {
        QFETCH(QRect, client);
        QFETCH(QMargins, frame);
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        const QRect fitted = ui::fit_frame_into(client, frame, available);
        QCOMPARE(fitted, expected);
        // Holds for each row whatever its expected value: the client with its frame added back
        // must not stick out. Touching the edge is allowed.
        QVERIFY(available.contains(fitted.marginsAdded(frame)));
    }

    // The window opens at the size it was closed with, maximised when it was, from a file in the
    // application folder; a damaged file opens it as the first time.
    void size_and_state_are_remembered()
    {
        const User admin = test::get_user_by_name(QStringLiteral("Admin"));
        const QSize first = ui::initial_window_size(qApp->primaryScreen()->availableGeometry().size());
        {
            MainWindow w(
                admin, [] {}, test_table(screens_));
            // No window.ini has been written yet, so this is the first-time size.
            QCOMPARE(w.size(), first);
            w.show_as_remembered();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QVERIFY(!w.isMaximized());
            w.resize(700, 500);
            w.close();
        }
        QVERIFY(QFile::exists(app().path(QStringLiteral("window.ini"))));
        {
            MainWindow w(
                admin, [] {}, test_table(screens_));
            // The remembered size is already set by the constructor, before the window is shown.
            QCOMPARE(w.size(), QSize(700, 500));
            w.show_as_remembered();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.showMaximized();
            // Waits, because the window system may apply the maximised state a little later.
            QTRY_VERIFY(w.isMaximized());
            // Logging out has to store the state just as closing does; the next window depends on
            // it.
            w.logout();
        }
        {
            MainWindow w(
                admin, [] {}, test_table(screens_));
            w.show_as_remembered();
            QTRY_VERIFY(w.isMaximized());
            // The size kept beneath the maximised state must be the earlier 700 x 500, not that of
            // the full screen, or leaving the maximised state would not shrink the window.
            QCOMPARE(w.normalGeometry().size(), QSize(700, 500));
            // Back to normal before closing, so the stored maximised state must be cleared again
            // for the next window.
            w.showNormal();
            QTRY_VERIFY(!w.isMaximized());
            w.close();
        }
        {
            MainWindow w(
                admin, [] {}, test_table(screens_));
            w.show_as_remembered();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QVERIFY(!w.isMaximized());
            QCOMPARE(w.size(), QSize(700, 500));
        }
        {
            QFile ini(app().path(QStringLiteral("window.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            // One negative and one non-numeric value: neither may be used, and the window falls
            // back to its first-time size.
            ini.write("[main_window]\nwidth=-5\nheight=abc\n");
        }
        MainWindow w(
            admin, [] {}, test_table(screens_));
        QCOMPARE(w.size(), first);
    }

    void choosing_an_entry_builds_it_anew()
    {
        // The font weights checked below come from this sheet, so it must be set for the
        // comparison to mean anything.
        qApp->setStyleSheet(get_stylesheet(QStringLiteral("dark")));
        MainWindow w(
            test::get_user_by_name(QStringLiteral("Admin")), [] {}, test_table(screens_));
        w.show();
        // A QPointer turns null when its widget is deleted, so the test can see the disposal
        // without touching a dead object.
        QPointer<QWidget> landing = w.current_screen();

        click(w, QStringLiteral("Inventory"));
        QVERIFY(landing.isNull()); // the previous screen is disposed of at once
        QPointer<QWidget> first = w.current_screen();
        QCOMPARE(first->objectName(), QStringLiteral("Inventory"));
        first->findChild<QLineEdit*>(QStringLiteral("state"))->setText(QStringLiteral("unsaved"));

        // Choosing the entry that is already open also builds a new screen, and the typed
        // "unsaved" is gone with the old one.
        click(w, QStringLiteral("Inventory"));
        QVERIFY(first.isNull());
        QCOMPARE(w.content()->count(), 1);
        QCOMPARE(screens_.builds.value(QStringLiteral("Inventory")), 2);
        QCOMPARE(w.current_screen()->findChild<QLineEdit*>(QStringLiteral("state"))->text(), QString());

        // The highlight follows at once, and the sheet's active rule is applied without waiting for a
        // later repolish (active buttons are weight 600, the rest 500).
        QCOMPARE(active_labels(w), QStringList { "Inventory" });
        QCOMPARE(button(w, QStringLiteral("Inventory"))->font().weight(), QFont::DemiBold);
        QCOMPARE(button(w, QStringLiteral("Users & Permissions"))->font().weight(), QFont::Medium);
        // Moving the highlight has to restyle two buttons: the old one goes back to the medium
        // weight and the new one becomes heavier.
        click(w, QStringLiteral("Backup & Restore"));
        QCOMPARE(active_labels(w), QStringList { "Backup & Restore" });
        QCOMPARE(button(w, QStringLiteral("Inventory"))->font().weight(), QFont::Medium);
        QCOMPARE(button(w, QStringLiteral("Backup & Restore"))->font().weight(), QFont::DemiBold);
    }

    // The expected text is the class name without its namespace, a colon, then the message. So
    // std::runtime_error is shown as "runtime_error".
    void failing_screen_keeps_the_previous_one_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("error");
        QTest::newRow("database failure") << 0 << "DbError: no such table: returns";
        QTest::newRow("standard exception") << 1 << "runtime_error: printer queue missing";
        QTest::newRow("namespaced class") << 2 << "PrinterOffline: the receipt printer is offline";
        // A thrown int carries no message, so a general text stands after the type name.
        QTest::newRow("not an exception class") << 3 << "int: unknown error";
    }
    void failing_screen_keeps_the_previous_one()
    {
        QFETCH(int, kind);
        QFETCH(QString, error);
        screens_.fail_label = QStringLiteral("Returns");
        // The kind is captured by value, as the builder calls this later from inside the window.
        screens_.fail = [kind] {
            if (kind == 0) throw DbError("no such table: returns");
            if (kind == 1) throw std::runtime_error("printer queue missing");
            if (kind == 2) throw shop::errors::PrinterOffline("the receipt printer is offline");
            throw 42;
        };
        MainWindow w(
            test::get_user_by_name(QStringLiteral("Admin")), [] {}, test_table(screens_));
        w.show();
        // A plain pointer is enough here because the old screen must survive the failed build; the
        // typed text shows that it is the same screen with its contents untouched.
        QWidget* before = w.current_screen();
        before->findChild<QLineEdit*>(QStringLiteral("state"))->setText(QStringLiteral("kept"));

        // Only the click is captured, so the console text belongs to this one failure.
        const QString console = capture_stderr([&] { click(w, QStringLiteral("Returns")); });

        QCOMPARE(prompts().calls.size(), size_t(1));
        QCOMPARE(prompts().last().kind, QStringLiteral("critical"));
        QCOMPARE(prompts().last().title, QStringLiteral("Screen Failed to Load"));
        QCOMPARE(prompts().last().text,
            QStringLiteral("Couldn't open 'Returns':\n\n") + error
                + QStringLiteral("\n\nDetails were also printed to the console/terminal."));
        QVERIFY2(console.contains(error), qPrintable(console));
        QVERIFY(console.contains(QStringLiteral("Returns")));
        QCOMPARE(w.current_screen(), before);
        QCOMPARE(w.content()->count(), 1);
        QCOMPARE(before->findChild<QLineEdit*>(QStringLiteral("state"))->text(), QStringLiteral("kept"));
        // The label and the highlight must stay with the screen still shown, not move to the entry
        // that failed.
        QCOMPARE(w.current_label(), QStringLiteral("Users & Permissions"));
        QCOMPARE(active_labels(w), QStringList { "Users & Permissions" });

        // The window stays usable.
        click(w, QStringLiteral("Inventory"));
        QCOMPARE(w.current_screen()->objectName(), QStringLiteral("Inventory"));
    }

    void sale_screen_hides_the_sidebar()
    {
        MainWindow w(
            test::get_user_by_name(QStringLiteral("Cashier")), [] {}, test_table(screens_));
        w.show();
        QVERIFY(!w.sidebar()->isVisible());
        // The screen can only open the sidebar through this callback, so the window must have
        // handed it over.
        QVERIFY(screens_.last_toggle);
        screens_.last_toggle(); // the sale screen's menu button
        QVERIFY(w.sidebar()->isVisible());
        screens_.last_toggle();
        QVERIFY(!w.sidebar()->isVisible());
        // Opens the sidebar so that Returns can be clicked. Leaving the sale screen must then keep
        // it open, not toggle it shut.
        w.toggle_sidebar();
        click(w, QStringLiteral("Returns"));
        QVERIFY(w.sidebar()->isVisible());
        click(w, QStringLiteral("Sale (POS)"));
        QVERIFY(!w.sidebar()->isVisible());
    }

    // The order matters: the window must already be closed when the callback runs.
    void logout_closes_then_reports()
    {
        int calls = 0;
        // Starts as true so that the check below fails unless the callback has really run and seen
        // a hidden window.
        bool visible_at_call = true;
        // The callback is handed to the constructor before the window can be referred to, so it
        // reaches the window through this pointer, filled in right afterwards.
        MainWindow* window = nullptr;
        MainWindow w(
            test::get_user_by_name(QStringLiteral("Cashier")),
            [&] {
                ++calls;
                visible_at_call = window->isVisible();
            },
            test_table(screens_));
        window = &w;
        w.show();
        // A cashier starts on the sale screen with the sidebar hidden, so it is opened to reach
        // Logout.
        w.toggle_sidebar();
        click(w, QStringLiteral("Logout"));
        QCOMPARE(calls, 1);
        QVERIFY(!visible_at_call);
        QVERIFY(!w.isVisible());
    }

    // Another copy of the program restored a backup on this folder: the next database work says so, and
    // once the screen's own message is closed the window ends the session; the next login reads the
    // restored file.
    void a_replaced_database_ends_the_session()
    {
        int logouts = 0;
        MainWindow w(
            test::get_user_by_name(QStringLiteral("Admin")), [&] { ++logouts; }, test_table(screens_));
        w.show();
        {
            // This connection has to exist before the swap, as the replacement shows against a
            // file opened earlier.
            Session s = get_session(); // a pooled connection on the file as it is now
            s.scalar(QStringLiteral("SELECT COUNT(*) FROM products"));
        }
        const QString restored = app().path(QStringLiteral("restored.db"));
        QVERIFY(QFile::copy(DB_PATH(), restored));
        // Renaming puts a different file at the database path in one step, while connections
        // already open still refer to the old one. Writing over the old file in place would not
        // give that situation.
        QCOMPARE(::rename(restored.toUtf8().constData(), DB_PATH().toUtf8().constData()), 0);

        QString failure;
        // The error may come from opening, writing or committing; the test accepts any of the
        // three. Setting the name to itself makes this a write that changes no value.
        try {
            Session s = get_session();
            s.exec(QStringLiteral("UPDATE products SET name = name"));
            s.commit();
        } catch (const DatabaseReplacedError& e) {
            failure = e.message();
        }
        QCOMPARE(failure, QString::fromLatin1(DATABASE_REPLACED_MESSAGE));
        // Waits, because the logout comes from the event loop after the failing call has returned,
        // which gives a screen time to show its own message first.
        QTRY_COMPARE(logouts, 1);
        QCOMPARE(prompts().last().kind, QStringLiteral("information"));
        QCOMPARE(prompts().last().title, QStringLiteral("Database Restored"));
        QCOMPARE(prompts().last().text,
            QStringLiteral("The database was restored by another copy of the program: please log in again"));
        QVERIFY(!w.isVisible());
        // Logging in again works on the restored file.
        Session s = get_session();
        // Reading and writing must both work again without a restart of the program.
        QVERIFY(s.scalar(QStringLiteral("SELECT COUNT(*) FROM users")).toInt() > 0);
        s.exec(QStringLiteral("UPDATE products SET name = name"));
        s.commit();
    }

    void about_dialog()
    {
        MainWindow w(
            test::get_user_by_name(QStringLiteral("Admin")), [] {}, test_table(screens_));
        w.show();
        // Becomes true only after the last check inside the dialog, so a check that fails there,
        // or a dialog that never opens, fails the test.
        bool checked = false;
        prompts().on_dialog([&](QDialog* d) {
            auto* about = qobject_cast<ui::AboutDialog*>(d);
            // Another kind of dialog is turned away. The cast to int gives both return statements
            // the same type, which the lambda needs.
            if (!about) return int(QDialog::Rejected);
            about->show();
            // The check macros return without a value when they fail, which a lambda returning int
            // does not allow. This inner lambda returns nothing, and after a failure the dialog is
            // still closed below.
            [&] {
                QCOMPARE(about->windowTitle(), QStringLiteral("About Us"));
                QCOMPARE(about->minimumSize(), QSize(360, 300));
                QCOMPARE(about->maximumSize(), QSize(360, 300));
                QCOMPARE(about->layout()->contentsMargins(), QMargins(28, 28, 28, 28));
                QCOMPARE(about->layout()->spacing(), 10);
                auto* heading = qobject_cast<QLabel*>(about->layout()->itemAt(0)->widget());
                QVERIFY(heading);
                QCOMPARE(heading->text(), QStringLiteral("Ulvio POS"));
                QCOMPARE(heading->alignment(), Qt::AlignCenter);
                QLabel* credit = about->credit_label();
                QCOMPARE(credit->textFormat(), Qt::RichText);
                QVERIFY(credit->openExternalLinks());
                QVERIFY(credit->text().contains(QStringLiteral("Ulvio POS")));
                QVERIFY(credit->text().contains(QStringLiteral("href=\"mailto:hello@ulvio-pos.example\"")));
                QVERIFY(credit->text().contains(QStringLiteral("href=\"https://ulvio-pos.example\"")));
                QVERIFY(credit->text().contains(QStringLiteral("#3b82f6")));
                QVERIFY(credit->styleSheet().contains(QStringLiteral("10pt")));
                checked = true;
            }();
            QPushButton* ok = nullptr;
            for (QPushButton* b : about->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("OK")) ok = b;
            // Closes the dialog as a user would. If no OK button is found, the click is skipped
            // and the dialog's current result is returned.
            if (ok) QTest::mouseClick(ok, Qt::LeftButton);
            return about->result();
        });
        click(w, QStringLiteral("About Us"));
        QVERIFY(checked);
        QCOMPARE(prompts().of_kind(QStringLiteral("dialog")).size(), size_t(1));
        QCOMPARE(prompts().last().title, QStringLiteral("About Us"));
        QVERIFY(w.isVisible());
    }

private:
    // The builders keep a reference to this member; the windows are local to the tests, so it
    // outlives them.
    Screens screens_;
};

// Supplies main() with a QApplication, which widgets need. The .moc file is included below because
// the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
