// The users screen and its dialog on a real pos.db, every dialog answered through the scripted prompts.

#include "core/db/database.h"
#include "core/users/auth.h"
#include "core/users/permissions.h"
#include "support/seed.h"
#include "support/ui_case.h"
#include "ui/admin/user_dialog.h"
#include "ui/admin/users_window.h"
#include "ui/common/text_table_model.h"
#include "ui/common/tones.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QtTest>

using namespace pos;
using pos::ui::UserDialog;
using pos::ui::UsersWindow;

namespace {

// Describes what a person does in the user dialog. An optional without a value leaves its field as
// the dialog showed it, while an empty string clears it: .pin = "" empties the PIN box, and no
// .pin never touches it.
struct Form {
    std::optional<QString> name;
    std::optional<QString> pin;
    std::optional<QString> role; // key, chosen as a person would (re-checks the boxes)
    std::optional<bool> active;
    QStringList tick; // codes checked after the role was chosen
    QStringList untick;
    // False fills in the form first and then cancels, so the typed values must be thrown away.
    bool accept = true;
};

// A dialog handler that fills the user dialog and presses Save (or Cancel). `seen` receives what the
// dialog showed before it was touched.
std::function<int(QDialog*)> fill(const Form& f, QStringList* seen = nullptr)
{
    // The form is captured by value because callers pass a temporary that is gone before the
    // dialog opens. `seen` is only a pointer, so its list has to live until the dialog has been
    // answered.
    return [f, seen](QDialog* d) {
        auto* dialog = qobject_cast<UserDialog*>(d);
        // Any other kind of dialog is cancelled, which shows up as a missing result in the test.
        if (!dialog) return int(QDialog::Rejected);
        // The first five entries are title, name, PIN placeholder, role and active state. The
        // checked permission codes follow from index 5 on.
        if (seen) {
            QStringList codes;
            for (QCheckBox* box : dialog->permission_boxes())
                if (box->isChecked()) codes << box->property("code").toString();
            *seen = QStringList { dialog->windowTitle(), dialog->name_edit()->text(),
                dialog->pin_edit()->placeholderText(), dialog->role_box()->currentText(),
                dialog->active_box()->isChecked() ? "active" : "inactive" }
                + codes;
        }
        if (f.name) dialog->name_edit()->setText(*f.name);
        if (f.pin) dialog->pin_edit()->setText(*f.pin);
        // Has to run before the ticks below, since choosing a role checks the boxes anew from its
        // template and would wipe them out. The key must be one the box knows: findData() gives -1
        // otherwise, which leaves no role selected.
        if (f.role) dialog->role_box()->setCurrentIndex(dialog->role_box()->findData(*f.role));
        if (f.active) dialog->active_box()->setChecked(*f.active);
        for (QCheckBox* box : dialog->permission_boxes()) {
            const QString code = box->property("code").toString();
            // Boxes named in neither list keep their state. A code in both lists ends up
            // unchecked, because untick is applied last.
            if (f.tick.contains(code)) box->setChecked(true);
            if (f.untick.contains(code)) box->setChecked(false);
        }
        if (!f.accept) return int(QDialog::Rejected);
        // Goes through the dialog's own accept() and hands back the result it left, as a press on
        // Save would, instead of assuming that the dialog agreed.
        dialog->accept();
        return dialog->result();
    };
}

// The shown cells of the row with that name, in the order name, role template, active and
// permission count, so value(2) is the active state. A name that is not listed gives an empty
// list.
QStringList row_of(UsersWindow& w, const QString& name)
{
    for (int r = 0; r < w.model()->rowCount(); ++r)
        if (w.model()->text(r, 0) == name) {
            QStringList cells;
            for (int c = 0; c < w.model()->columnCount(); ++c)
                cells << w.model()->text(r, c);
            return cells;
        }
    return {};
}

// Makes the named row current, which is what the edit and toggle buttons act on. An unknown name
// leaves the current row as it was.
void select(UsersWindow& w, const QString& name)
{
    for (int r = 0; r < w.model()->rowCount(); ++r)
        if (w.model()->text(r, 0) == name) w.table()->setCurrentIndex(w.model()->index(r, 0));
}

// Reads the user afresh from the database, so it shows what was saved and not what the window
// holds.
QString stored_hash(const QString& name)
{
    return test::get_user_by_name(name).pin_hash;
}

QSet<QString> codes_of(const QString& name)
{
    return get_user_permission_codes(test::get_user_by_name(name));
}

// Turns a list into a set for comparisons where the order of the codes does not matter.
QSet<QString> set_of(const QStringList& l)
{
    return QSet<QString>(l.begin(), l.end());
}

} // namespace

// Each test starts from three users: the seeded Admin and Cashier, and Zara, added in set_up(). A
// dialog handler made by fill() is registered first, then a button of the window is clicked; the
// click opens the dialog, the handler fills and answers it, and control returns with the save done
// or refused. Results are read from the window's table through row_of() and from the database
// through stored_hash(), codes_of() and row counts.
class TestUsersWindow : public test::UiCase {
    Q_OBJECT
    void set_up() override
    {
        admin_ = test::get_user_by_name(QStringLiteral("Admin"));
        // Zara is inactive and holds PIN 4444. The tests use her for the "No" state, for a PIN
        // held by an inactive user, and as the account to edit.
        test::add_user(QStringLiteral("Zara"), QStringLiteral("manager"), QStringLiteral("4444"), false);
    }

private Q_SLOTS:
    void lists_every_user_by_name()
    {
        UsersWindow w(admin_);
        QCOMPARE(
            w.model()->headers(), (QStringList { "Name", "Role Template", "Active", "Permission Count" }));
        QCOMPARE(w.table()->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
        QCOMPARE(w.table()->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(w.model()->rowCount(), 3);
        QCOMPARE(w.model()->text(0, 0), QStringLiteral("Admin"));
        QCOMPARE(w.model()->text(1, 0), QStringLiteral("Cashier"));
        // The counts are the sizes of the role templates: 16 codes for Admin, 14 for Manager and 3
        // for Cashier. A new permission changes these numbers here and in the tests below.
        QCOMPARE(row_of(w, "Admin"), (QStringList { "Admin", "Admin", "Yes", "16" }));
        QCOMPARE(row_of(w, "Cashier"), (QStringList { "Cashier", "Cashier", "Yes", "3" }));
        QCOMPARE(row_of(w, "Zara"), (QStringList { "Zara", "Manager", "No", "14" }));
        QCOMPARE(w.model()->row_id(0), admin_.id);
        // Without a current row the actions do nothing.
        w.edit_button()->click();
        w.toggle_button()->click();
        QVERIFY(prompts().calls.empty());
    }

    void add_form_and_template_switch()
    {
        // Without a user the dialog is the add form; given one, as in the stored role test, it is
        // the edit form.
        UserDialog d(nullptr);
        QCOMPARE(d.windowTitle(), QStringLiteral("Add User"));
        QCOMPARE(d.size(), QSize(450, 550));
        QCOMPARE(d.pin_edit()->echoMode(), QLineEdit::Password);
        QCOMPARE(d.pin_edit()->placeholderText(), QStringLiteral("4-6 digit PIN"));
        QStringList roles;
        for (int i = 0; i < d.role_box()->count(); ++i)
            roles << d.role_box()->itemText(i) + "=" + d.role_box()->itemData(i).toString();
        QCOMPARE(roles, (QStringList { "Admin=admin", "Manager=manager", "Cashier=cashier" }));
        QCOMPARE(d.role_box()->currentData().toString(), QStringLiteral("cashier"));
        QVERIFY(d.active_box()->isChecked());
        // One box per catalogue entry, in order, with the description as tooltip, inside a scroll area.
        QCOMPARE(int(d.permission_boxes().size()), int(PERMISSIONS.size()));
        for (size_t i = 0; i < PERMISSIONS.size(); ++i) {
            // "&" shows as written, not as a shortcut.
            QCOMPARE(
                d.permission_boxes()[i]->text(), ui::escape_mnemonic(QString::fromUtf8(PERMISSIONS[i].name)));
            QCOMPARE(d.permission_boxes()[i]->toolTip(), QString::fromUtf8(PERMISSIONS[i].description));
        }
        auto* scroll = d.findChild<QScrollArea*>();
        QVERIFY(scroll && scroll->widgetResizable());
        QVERIFY(scroll->widget()->isAncestorOf(d.permission_boxes()[0]));
        // The boxes already match the preselected cashier role, before anything was chosen by
        // hand.
        QCOMPARE(d.get_data().permission_codes, set_of(role_template_codes("cashier")));

        // The manager template: its 14 codes, "users.manage" and "backup.manage" cleared.
        d.permission_boxes()[13]->setChecked(true);
        d.role_box()->setCurrentIndex(d.role_box()->findData("manager"));
        QCOMPARE(d.get_data().permission_codes.size(), 14);
        QCOMPARE(d.get_data().permission_codes, set_of(role_template_codes("manager")));
        QVERIFY(!d.get_data().permission_codes.contains("users.manage"));
        QVERIFY(!d.get_data().permission_codes.contains("backup.manage"));
    }

    // A stored role written elsewhere: matched without regard to case, or kept as it is when the box does
    // not know it. Saving the edit form untouched never makes anyone an administrator.
    void edit_form_keeps_an_unexpected_stored_role_data()
    {
        // The stored text, the label the role box shows for it, and the key the form gives back
        // when nothing is touched.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("saved");
        // Found despite the capital, and handed back as the lower case key, so an untouched save
        // also tidies the stored spelling.
        QTest::newRow("capital C") << "Cashier"
                                   << "Cashier"
                                   << "cashier";
        QTest::newRow("upper case") << "MANAGER"
                                    << "Manager"
                                    << "manager";
        // No known role matches, so the box shows the text with a capital first letter but still
        // returns "supervisor" as stored.
        QTest::newRow("unknown") << "supervisor"
                                 << "Supervisor"
                                 << "supervisor";
    }
    void edit_form_keeps_an_unexpected_stored_role()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, saved);
        // Written straight to the database, past the dialog, which offers only the three known
        // roles for a new user.
        const User u = test::add_user(QStringLiteral("Odd"), stored, QStringLiteral("7777"));
        UserDialog d(nullptr, u);
        QCOMPARE(d.role_box()->currentText(), shown);
        QCOMPARE(d.get_data().role, saved);
        // The boxes are the user's own, not a template's.
        QCOMPARE(d.get_data().permission_codes, get_user_permission_codes(u));
        // Another role picked is stored as picked.
        d.role_box()->setCurrentIndex(d.role_box()->findData("cashier"));
        QCOMPARE(d.get_data().role, QStringLiteral("cashier"));
    }

    void adds_user_with_trimmed_pin_and_boxes()
    {
        UsersWindow w(admin_);
        // The manager template, then the two boxes it clears ticked again: stored as ticked.
        prompts().on_dialog(fill({ .name = "  Mona  ",
            .pin = "  1234 ",
            .role = "manager",
            .tick = { "users.manage", "backup.manage" } }));
        w.add_button()->click();
        QVERIFY(prompts().of_kind("warning").empty());
        // The manager template has 14 codes, and the two ticked afterwards bring the count to 16.
        // The role stays Manager: it names the template and does not limit the codes.
        QCOMPARE(row_of(w, "Mona"), (QStringList { "Mona", "Manager", "Yes", "16" }));
        // The spaces around the PIN are cut before hashing. Otherwise the stored hash would belong
        // to "  1234 ", not to the PIN as typed at sign-in.
        QCOMPARE(stored_hash("Mona"), hash_pin("1234"));
        QCOMPARE(codes_of("Mona").size(), 16);

        // The same PIN again, as held by an inactive user too: refused, nothing written.
        for (const QString& pin : { QStringLiteral("1234"), QStringLiteral("4444") }) {
            // Drops the earlier calls so that last() can only be the answer to this attempt.
            prompts().clear();
            prompts().on_dialog(fill({ .name = "Other", .pin = pin }));
            w.add_button()->click();
            QCOMPARE(prompts().last().kind, QStringLiteral("warning"));
            QCOMPARE(prompts().last().title, QStringLiteral("Duplicate PIN"));
            QCOMPARE(prompts().last().text, QStringLiteral("That PIN is already in use by another user."));
        }
        // Three users at the start plus Mona; neither refused attempt left a row.
        QCOMPARE(test::count_rows("users"), 4);

        // A PIN with letters (which the keypad cannot type) is saved.
        prompts().on_dialog(fill({ .name = "Lex", .pin = "ab12" }));
        w.add_button()->click();
        QCOMPARE(stored_hash("Lex"), hash_pin("ab12"));
        // No role was given, so the form's preselected cashier template is what gets stored.
        QCOMPARE(codes_of("Lex"), set_of(role_template_codes("cashier")));
    }

    void add_requires_name_and_pin_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pin");
        // Each row leaves one field with spaces only. These count as missing, as the check is made
        // on the trimmed text.
        QTest::newRow("no name") << "   "
                                 << "9999";
        QTest::newRow("no pin") << "Nia"
                                << "  ";
    }
    void add_requires_name_and_pin()
    {
        QFETCH(QString, name);
        QFETCH(QString, pin);
        UsersWindow w(admin_);
        prompts().on_dialog(fill({ .name = name, .pin = pin }));
        w.add_button()->click();
        QCOMPARE(prompts().last().title, QStringLiteral("Missing Data"));
        QCOMPARE(prompts().last().text, QStringLiteral("Name and PIN are required for a new user."));
        QCOMPARE(test::count_rows("users"), 3);
        // Cancelling asks nothing and adds nothing.
        prompts().clear();
        prompts().on_dialog(fill({ .name = "Nia", .pin = "9999", .accept = false }));
        w.add_button()->click();
        // The one call is the dialog itself, so no message came after it.
        QCOMPARE(int(prompts().calls.size()), 1);
        QCOMPARE(test::count_rows("users"), 3);
    }

    void edits_user()
    {
        UsersWindow w(admin_);
        // Taken before the edit, to compare with the hash after a save with an empty PIN.
        const QString old_hash = stored_hash("Zara");
        select(w, "Zara");
        // Empty PIN keeps the hash; the boxes start from the user's own codes; permissions replaced.
        QStringList seen;
        // No role is given, so no template is applied again and the two boxes are taken off Zara's
        // own 14 codes, which leaves the 12 in the row below.
        prompts().on_dialog(fill({ .name = " Zara K ",
                                     .pin = "",
                                     .active = true,
                                     .untick = { "reports.view", "expenses.manage" } },
            &seen));
        w.edit_button()->click();
        QVERIFY2(prompts().of_kind("warning").empty(), qPrintable(prompts().last().text));
        QCOMPARE(seen.mid(0, 5),
            (QStringList { "Edit User", "Zara", "Leave blank to keep current PIN", "Manager", "inactive" }));
        // The form opened with the codes stored for Zara, which are those of the manager template
        // she was created with.
        QCOMPARE(set_of(seen.mid(5)), set_of(role_template_codes("manager")));
        QCOMPARE(row_of(w, "Zara K"), (QStringList { "Zara K", "Manager", "Yes", "12" }));
        QCOMPARE(stored_hash("Zara K"), old_hash);

        // One's own current PIN again is accepted; another user's is refused and nothing changes.
        select(w, "Zara K");
        // The duplicate check has to leave out the user being edited, or nobody could save a form
        // with their own PIN typed in. The new role also replaces the 12 codes with the cashier's
        // 3.
        prompts().on_dialog(fill({ .pin = "4444", .role = "cashier" }));
        w.edit_button()->click();
        QVERIFY(prompts().of_kind("warning").empty());
        QCOMPARE(row_of(w, "Zara K"), (QStringList { "Zara K", "Cashier", "Yes", "3" }));
        select(w, "Zara K");
        prompts().on_dialog(fill({ .name = "Renamed", .pin = "3807" }));
        w.edit_button()->click();
        QCOMPARE(prompts().last().title, QStringLiteral("Duplicate PIN"));
        // The wording is shorter than in the add form, which ends with "by another user", so the
        // two texts are checked separately.
        QCOMPARE(prompts().last().text, QStringLiteral("That PIN is already in use."));
        // The name was valid but is not saved either: a refused PIN stops the whole edit.
        QVERIFY(!row_of(w, "Zara K").isEmpty());
        QCOMPARE(stored_hash("Zara K"), hash_pin("4444"));

        // A new PIN is stored as its hash; an empty name is refused.
        select(w, "Zara K");
        prompts().on_dialog(fill({ .pin = " 7777 " }));
        w.edit_button()->click();
        QCOMPARE(stored_hash("Zara K"), hash_pin("7777"));
        select(w, "Zara K");
        prompts().on_dialog(fill({ .name = "" }));
        w.edit_button()->click();
        QCOMPARE(prompts().last().title, QStringLiteral("Missing Data"));
        // Only the name is named here, because a blank PIN is allowed when editing.
        QCOMPARE(prompts().last().text, QStringLiteral("Name is required."));
    }

    void own_account()
    {
        UsersWindow w(admin_);
        select(w, "Admin");
        // Edit: the question first; No stops before any dialog.
        prompts().answer(false);
        w.edit_button()->click();
        // The single call is the question, so the edit dialog was never opened.
        QCOMPARE(int(prompts().calls.size()), 1);
        QCOMPARE(prompts().last().kind, QStringLiteral("question"));
        QCOMPARE(prompts().last().title, QStringLiteral("Edit Own Account"));
        QCOMPARE(prompts().last().text, QStringLiteral("You're editing your own account. Continue?"));
        prompts().answer(true);
        prompts().on_dialog(fill({ .name = "Boss" }));
        w.edit_button()->click();
        // Being the last call, the dialog was followed by no warning or error.
        QCOMPARE(prompts().last().kind, QStringLiteral("dialog"));
        QCOMPARE(row_of(w, "Boss").value(0), QStringLiteral("Boss"));

        // Toggle: refused for oneself; another user flips at once, without a question.
        select(w, "Boss");
        prompts().clear();
        // The account was renamed after admin_ was loaded and is still taken as one's own.
        w.toggle_button()->click();
        QCOMPARE(prompts().last().title, QStringLiteral("Not Allowed"));
        QCOMPARE(prompts().last().text, QStringLiteral("You cannot deactivate your own account."));
        QCOMPARE(row_of(w, "Boss").value(2), QStringLiteral("Yes"));
        prompts().clear();
        select(w, "Zara");
        w.toggle_button()->click();
        // Zara starts inactive, so the first click turns "No" into "Yes" and the second turns it
        // back.
        QCOMPARE(row_of(w, "Zara").value(2), QStringLiteral("Yes"));
        select(w, "Zara");
        w.toggle_button()->click();
        QCOMPARE(row_of(w, "Zara").value(2), QStringLiteral("No"));
        QVERIFY(prompts().calls.empty());
    }

    void database_failure_writes_nothing()
    {
        {
            Session s = get_session();
            // Blocks the permission rows and not the user row, so the save fails partway and has
            // to undo both. The trigger is added after set_up(), which still needs to store
            // permissions for Zara.
            s.exec("CREATE TRIGGER no_grants BEFORE INSERT ON user_permissions "
                   "BEGIN SELECT RAISE(ABORT, 'grants are locked'); END");
            s.commit();
        }
        UsersWindow w(admin_);
        prompts().on_dialog(fill({ .name = "Half", .pin = "5555" }));
        w.add_button()->click();
        QCOMPARE(prompts().last().kind, QStringLiteral("critical"));
        QCOMPARE(prompts().last().title, QStringLiteral("Error"));
        QCOMPARE(prompts().last().text, QStringLiteral("Could not save user: grants are locked"));
        // Still the three users from the start: "Half" was not kept without permissions.
        QCOMPARE(test::count_rows("users"), 3);
        // An edit that fails keeps the old permissions and name.
        select(w, "Cashier");
        prompts().on_dialog(fill({ .name = "Renamed", .role = "manager" }));
        w.edit_button()->click();
        QCOMPARE(prompts().last().text, QStringLiteral("Could not save user: grants are locked"));
        // Name, role and the 3 codes are all as before, so whatever the edit had already changed
        // was rolled back.
        QCOMPARE(row_of(w, "Cashier"), (QStringList { "Cashier", "Cashier", "Yes", "3" }));
        // After a failed save the window can still be used.
        QVERIFY(w.isEnabled());
    }

private:
    User admin_;
};

// Supplies main() with an application object. The .moc file is included below because a Q_OBJECT
// class defined in a .cpp file needs its generated code in the same unit.
QTEST_MAIN(TestUsersWindow)
#include "test_users_window.moc"
