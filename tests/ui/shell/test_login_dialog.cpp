/*
 * Exercises the login dialog against a real users table: which users it lists, how its keypad
 * fills the PIN field, which logins it refuses and which user it hands back. The dialog reads the
 * list while it is being constructed, so a test that needs other users changes the table first,
 * and one that needs a stale list changes it afterwards. Input goes through simulated clicks on
 * the keypad, found by button text, and notices are read from prompts(). Two further tests compare
 * grabbed pixels to keep the dialog's colours apart from the application's style sheet.
 */
#include "core/db/database.h"
#include "core/users/auth.h"
#include "services/theme.h"
#include "support/seed.h"
#include "support/ui_case.h"
#include "ui/shell/login_dialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

using namespace pos;
using pos::ui::LoginDialog;

namespace {

// Finds a button by its exact text, which covers the digits as well as "Clear" and "Enter". Gives
// null when there is none, so callers check before clicking.
QPushButton* key(const LoginDialog& d, const QString& text)
{
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

void click_keys(const LoginDialog& d, const QString& keys)
{
    for (const QChar c : keys) {
        QPushButton* b = key(d, QString(c));
        // A failed check returns from this helper only. The test is marked as failed, but its
        // caller carries on with the next statement.
        QVERIFY2(b, qPrintable(QStringLiteral("no key ") + c));
        QTest::mouseClick(b, Qt::LeftButton);
    }
}

void click(const LoginDialog& d, const QString& text)
{
    QPushButton* b = key(d, text);
    QVERIFY2(b, qPrintable(text));
    QTest::mouseClick(b, Qt::LeftButton);
}

// Gives the names in the order shown, so that sorting can be compared along with content.
QStringList listed_names(const LoginDialog& d)
{
    QStringList names;
    for (int i = 0; i < d.user_list()->count(); ++i)
        names << d.user_list()->itemText(i);
    return names;
}

void select_user(const LoginDialog& d, const QString& name)
{
    // findText() matches the whole text by default and gives -1 when the name is absent, for
    // example because the user is inactive.
    const int index = d.user_list()->findText(name);
    QVERIFY2(index >= 0, qPrintable(name));
    d.user_list()->setCurrentIndex(index);
}

// Writes to the table directly and commits, so that a dialog built afterwards finds nobody to
// list.
void deactivate_all_users()
{
    Session s = get_session();
    s.exec(QStringLiteral("UPDATE users SET is_active = 0"));
    s.commit();
}

} // namespace

// The tests count on a fresh fixture for each run, data rows included: they expect the Admin and
// Cashier users to be there, add users of the same names again, and count prompts from zero.
class TestLoginDialog : public test::UiCase {
    Q_OBJECT
private Q_SLOTS:
    void layout_and_user_list()
    {
        // Added before the dialog is built, because the list is filled in its constructor. "Gone"
        // is created inactive and must not be listed.
        test::add_user(QStringLiteral("bob"), QStringLiteral("cashier"), QStringLiteral("1111"));
        test::add_user(QStringLiteral("Zara"), QStringLiteral("manager"), QStringLiteral("2222"));
        test::add_user(QStringLiteral("Gone"), QStringLiteral("cashier"), QStringLiteral("3333"), false);

        LoginDialog d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Ulvio POS Login"));
        // Equal minimum and maximum sizes mean the dialog cannot be resized.
        QCOMPARE(d.minimumSize(), QSize(340, 560));
        QCOMPARE(d.maximumSize(), QSize(340, 560));
        // Active users only, by name in the database's text order (upper case before lower case).
        QCOMPARE(listed_names(d), (QStringList { "Admin", "Cashier", "Zara", "bob" }));
        QCOMPARE(d.user_list()->currentIndex(), 0);
        // Each entry's data carries the user's id; here the first entry has to hold the Admin's.
        QCOMPARE(
            d.user_list()->currentData().toLongLong(), test::get_user_by_name(QStringLiteral("Admin")).id);
        QVERIFY(d.pin_field()->isReadOnly());
        QCOMPARE(d.pin_field()->echoMode(), QLineEdit::Password);

        // The keypad: three columns, "Clear" "0" "Enter" at the bottom, every key 52 px high.
        auto* grid = d.findChild<QGridLayout*>();
        QVERIFY(grid);
        QCOMPARE(grid->columnCount(), 3);
        QCOMPARE(grid->rowCount(), 4);
        const QStringList expected = { "1", "2", "3", "4", "5", "6", "7", "8", "9", "Clear", "0", "Enter" };
        for (int i = 0; i < expected.size(); ++i) {
            // Maps the flat list onto the grid row by row: index 9, "Clear", is at row 3, column
            // 0, and index 11, "Enter", at row 3, column 2.
            auto* b = qobject_cast<QPushButton*>(grid->itemAtPosition(i / 3, i % 3)->widget());
            QVERIFY(b);
            QCOMPARE(b->text(), expected.at(i));
            QCOMPARE(b->height(), 52);
        }
    }

    void own_colours_stay_inside_the_dialog_data()
    {
        QTest::addColumn<QString>("look");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }
    // The dialog keeps its dark colours in either look, but its warnings are message boxes over it and
    // must look like every other message box, or dark text lands on the dialog's dark background.
    void own_colours_stay_inside_the_dialog()
    {
        QFETCH(QString, look);
        // The style sheet belongs to the whole application and is in place before the dialog is
        // built, as it would be with that look in use.
        qApp->setStyleSheet(get_stylesheet(look));
        LoginDialog d;
        d.show();
        // A point close to the corner shows the dialog's plain background, clear of its controls.
        QCOMPARE(d.grab().toImage().pixelColor(3, 3), QColor(0x16, 0x1f, 0x2b));
        // The user list's pop-up, the frame around its entries included, keeps the dialog's colours.
        d.user_list()->showPopup();
        QAbstractItemView* list = d.user_list()->view();
        // The view sits inside a separate top-level pop-up, so its window is grabbed to include
        // the frame around the entries.
        QWidget* popup = list->window();
        QTRY_VERIFY(popup->isVisible());
        const QImage shown = popup->grab().toImage();
        // Samples the middle of the top and bottom edges, one pixel in, where the frame is.
        // Lightness runs from 0 to 255, so below 80 means dark.
        for (const QPoint& p :
            { QPoint(popup->width() / 2, 1), QPoint(popup->width() / 2, popup->height() - 2) })
            QVERIFY2(shown.pixelColor(p).lightness() < 80, qPrintable(shown.pixelColor(p).name()));
        // The entries are drawn with the list's selection colours, not the look's.
        QCOMPARE(d.user_list()->palette().color(QPalette::Highlight), QColor(0x2f, 0x6f, 0xed));
        QCOMPARE(d.user_list()->palette().color(QPalette::HighlightedText), QColor(Qt::white));
        d.user_list()->hidePopup();

        // A child widget also takes on its parent's style sheet, and this box has the dialog as
        // parent. The second box has no parent and gets only the application's look, which makes
        // it the reference.
        QMessageBox over_dialog(QMessageBox::Warning, QStringLiteral("Login Failed"),
            QStringLiteral("Incorrect PIN for this user. Try again."), QMessageBox::Ok, &d);
        QMessageBox elsewhere(QMessageBox::Warning, QStringLiteral("Login Failed"),
            QStringLiteral("Incorrect PIN for this user. Try again."), QMessageBox::Ok);
        over_dialog.show();
        elsewhere.show();
        QCOMPARE(over_dialog.grab().toImage().pixelColor(3, 3), elsewhere.grab().toImage().pixelColor(3, 3));
        // Background and text colour are compared separately, since either one alone could leak
        // from the dialog and make the text unreadable. The name is the one QMessageBox gives its
        // text label.
        QCOMPARE(over_dialog.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))
                     ->palette()
                     .color(QPalette::WindowText),
            elsewhere.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))
                ->palette()
                .color(QPalette::WindowText));
    }

    // The dialog keeps its own look: it is drawn the same, pixel for pixel, under either application look
    // (the user list's drop-down arrow included).
    void same_in_both_looks()
    {
        QImage shown[2];
        int i = 0;
        for (const QString& look : { QStringLiteral("dark"), QStringLiteral("light") }) {
            qApp->setStyleSheet(get_stylesheet(look));
            LoginDialog d;
            d.show();
            // Waits until the window is really on screen, so that both grabs show a finished
            // dialog.
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            shown[i++] = d.grab().toImage();
        }
        // Checking the size first makes sure that the comparison below is not between two empty
        // images.
        QCOMPARE(shown[0].size(), QSize(340, 560));
        QVERIFY(shown[0] == shown[1]);
    }

    void keypad_enters_at_most_eight_digits()
    {
        LoginDialog d;
        d.show();
        // Nine digits are clicked and the ninth is dropped. The field keeps the first eight and
        // does not shift them along.
        click_keys(d, QStringLiteral("123456789"));
        QCOMPARE(d.pin_field()->text(), QStringLiteral("12345678"));
        click_keys(d, QStringLiteral("0"));
        QCOMPARE(d.pin_field()->text(), QStringLiteral("12345678"));
        click(d, QStringLiteral("Clear"));
        QCOMPARE(d.pin_field()->text(), QString());
        // The leading zero has to survive, so the PIN is handled as text and not as a number.
        click_keys(d, QStringLiteral("07"));
        QCOMPARE(d.pin_field()->text(), QStringLiteral("07"));

        // The physical keyboard types nothing into the field.
        d.pin_field()->setFocus();
        QTest::keyClicks(d.pin_field(), QStringLiteral("99a"));
        QCOMPARE(d.pin_field()->text(), QStringLiteral("07"));
        QVERIFY(prompts().calls.empty());
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("no_users");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pin_after");

        // Together the rows fix the order of the checks: an empty user list is reported first,
        // then an empty PIN, then a PIN that does not match. Only the failed match clears the
        // field; with no users the typed digits stay.
        QTest::newRow("empty list beats a typed PIN") << true << "5926"
                                                      << "No Users"
                                                      << "No active user accounts exist yet."
                                                      << "5926";
        QTest::newRow("empty list, empty PIN") << true << ""
                                               << "No Users"
                                               << "No active user accounts exist yet."
                                               << "";
        QTest::newRow("empty PIN") << false << ""
                                   << "Enter PIN"
                                   << "Enter your PIN."
                                   << "";
        QTest::newRow("wrong PIN clears the field") << false << "1234"
                                                    << "Login Failed"
                                                    << "Incorrect PIN for this user. Try again."
                                                    << "";
        // The PIN is valid for the Admin but the Cashier is selected, so it must be checked
        // against the chosen user and not against everyone.
        QTest::newRow("another user's PIN") << false << "5926"
                                            << "Login Failed"
                                            << "Incorrect PIN for this user. Try again."
                                            << "";
    }
    void refusals()
    {
        QFETCH(bool, no_users);
        QFETCH(QString, typed);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, pin_after);
        // Has to come before the dialog is built, or the list would already hold the active users.
        if (no_users) deactivate_all_users();

        LoginDialog d;
        d.show();
        if (!no_users) select_user(d, QStringLiteral("Cashier")); // 5926 is the Admin's PIN
        click_keys(d, typed);
        click(d, QStringLiteral("Enter"));

        // Exactly one box: the first failed check ends the attempt, so "No Users" is not followed
        // by "Enter PIN".
        QCOMPARE(prompts().calls.size(), size_t(1));
        QCOMPARE(prompts().last().kind, QStringLiteral("warning"));
        QCOMPARE(prompts().last().title, title);
        QCOMPARE(prompts().last().text, text);
        QVERIFY(d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(!d.logged_in_user());
        QCOMPARE(d.pin_field()->text(), pin_after);
        // A refusal keeps the selection, so the user can simply type the PIN again.
        if (!no_users) QCOMPARE(d.user_list()->currentText(), QStringLiteral("Cashier"));
    }

    void each_user_logs_in_only_as_themselves_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("accepted");
        // Lena and Mo share PIN 4455; Nia has 7788.
        QTest::newRow("Lena with the shared PIN") << "Lena"
                                                  << "4455" << true;
        QTest::newRow("Mo with the shared PIN") << "Mo"
                                                << "4455" << true;
        QTest::newRow("Nia with her own PIN") << "Nia"
                                              << "7788" << true;
        QTest::newRow("Nia with the shared PIN") << "Nia"
                                                 << "4455" << false;
        QTest::newRow("Mo with Nia's PIN") << "Mo"
                                           << "7788" << false;
        // The first four digits are right, but the whole entry counts, so the extra 0 makes it
        // wrong.
        QTest::newRow("Lena with a longer PIN") << "Lena"
                                                << "44550" << false;
    }
    void each_user_logs_in_only_as_themselves()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, pin);
        QFETCH(bool, accepted);
        test::add_user(QStringLiteral("Lena"), QStringLiteral("cashier"), QStringLiteral("4455"));
        test::add_user(QStringLiteral("Mo"), QStringLiteral("manager"), QStringLiteral("4455"));
        test::add_user(QStringLiteral("Nia"), QStringLiteral("cashier"), QStringLiteral("7788"));
        // Read before the login, to compare with the record the dialog hands back.
        const User expected = test::get_user_by_name(chosen);

        LoginDialog d;
        d.show();
        select_user(d, chosen);
        click_keys(d, pin);
        click(d, QStringLiteral("Enter"));

        if (!accepted) {
            QVERIFY(!d.logged_in_user());
            QCOMPARE(prompts().last().title, QStringLiteral("Login Failed"));
            QCOMPARE(d.user_list()->currentText(), chosen);
            return;
        }
        QVERIFY(prompts().calls.empty());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(!d.isVisible());
        QVERIFY(d.logged_in_user());
        const User& u = *d.logged_in_user();
        // Lena and Mo share a PIN and so have the same hash. The id, name and role are what show
        // that the chosen user was returned and not the other one.
        QCOMPARE(u.id, expected.id);
        QCOMPARE(u.name, chosen);
        QCOMPARE(u.role, expected.role);
        QCOMPARE(u.pin_hash, hash_pin(pin));
        QVERIFY(u.is_active);
    }

    void deactivated_after_listing_cannot_log_in()
    {
        LoginDialog d;
        d.show();
        select_user(d, QStringLiteral("Cashier"));
        {
            // The dialog has already listed the Cashier, so the refusal below shows that Enter
            // looks at the current table and not only at the list. The inner block ends this
            // session before the dialog is used again.
            Session s = get_session();
            s.exec(QStringLiteral("UPDATE users SET is_active = 0 WHERE name = 'Cashier'"));
            s.commit();
        }
        click_keys(d, QStringLiteral("3807"));
        click(d, QStringLiteral("Enter"));
        QVERIFY(!d.logged_in_user());
        QCOMPARE(prompts().last().title, QStringLiteral("Login Failed"));
    }

    // A database failure while listing or checking is reported in a box; the dialog stays usable.
    void database_failures_are_reported_not_thrown()
    {
        {
            LoginDialog d;
            d.show();
            select_user(d, QStringLiteral("Cashier"));
            {
                Session s = get_session();
                // With the table renamed, the next query on users fails inside the dialog. The
                // name is not put back, so later tests rely on getting a new database.
                s.exec(QStringLiteral("ALTER TABLE users RENAME TO users_gone"));
                s.commit();
            }
            click_keys(d, QStringLiteral("3807"));
            click(d, QStringLiteral("Enter"));
            QVERIFY(!d.logged_in_user());
            QVERIFY(d.isVisible());
            // A failing database is reported as critical, unlike a wrong PIN, which is only a
            // warning.
            QCOMPARE(prompts().last().kind, QStringLiteral("critical"));
            QCOMPARE(prompts().last().text, QStringLiteral("Could not log in: no such table: users"));
        }
        // Without this, last() could still return the login failure from the block above.
        prompts().clear();
        // The table is missing from the start this time, so the error arises in the constructor,
        // which must still finish and leave an empty list.
        LoginDialog d;
        QCOMPARE(d.user_list()->count(), 0);
        QCOMPARE(prompts().last().text, QStringLiteral("Could not load the users: no such table: users"));
    }

    void escape_rejects()
    {
        LoginDialog d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Some digits are typed first, to show that Escape closes the dialog even with a
        // half-entered PIN instead of just clearing it.
        click_keys(d, QStringLiteral("59"));
        QTest::keyClick(&d, Qt::Key_Escape);
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(!d.isVisible());
        QVERIFY(!d.logged_in_user());
        QVERIFY(prompts().calls.empty());
    }
};

QTEST_MAIN(TestLoginDialog)
#include "test_login_dialog.moc"
