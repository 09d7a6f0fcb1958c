/*
 * Drives the product, supplier, customer, expense and user editors through their own buttons, then
 * compares the database with what was typed. Each test hands prompts().on_dialog a handler and
 * then calls the window's add or edit method; the handler runs the editor in its own event loop
 * while the test body waits inside that call. The queued steps therefore finish before the
 * database checks written below them. After a refused Save the steps call refused(), which reads
 * the latest recorded prompt, so it must follow that Save directly. The user test also opens an
 * editor itself, without a window.
 */
#include "core/db/database.h"
#include "core/db/loaders.h"
#include "core/users/permissions.h"
#include "core/users/user_admin.h"
#include "support/seed.h"
#include "support/ui_case.h"
#include "ui/admin/user_dialog.h"
#include "ui/admin/users_window.h"
#include "ui/common/table_view.h"
#include "ui/common/text_table_model.h"
#include "ui/customers/customer_dialog.h"
#include "ui/customers/customers_window.h"
#include "ui/expenses/expense_dialog.h"
#include "ui/expenses/expenses_window.h"
#include "ui/inventory/inventory_window.h"
#include "ui/inventory/product_dialog.h"
#include "ui/purchasing/supplier_dialog.h"
#include "ui/purchasing/suppliers_window.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace pos;
using namespace pos::ui;

namespace {

// Runs the editor for real (shown, modal, in its own event loop): `steps` act on it once it is on screen;
// an editor still open afterwards is cancelled, so a failing step never hangs the test.
std::function<int(QDialog*)> run_for_real(std::function<void(QDialog*)> steps)
{
    // The steps are copied into the returned function, which outlives this call. The lambdas the
    // tests pass in hold references to locals, which stay valid because the window's call does not
    // return until the dialog is done.
    return [steps](QDialog* d) {
        // A zero timer set before exec() cannot fire until exec() runs its event loop, and by then
        // the dialog is shown. With the dialog as context object, the call is dropped if the
        // dialog is destroyed first.
        QTimer::singleShot(0, d, [d, steps] {
            steps(d);
            if (d->isVisible()) d->reject();
        });
        // Blocks until Save, Cancel or the fallback reject() closes the dialog; the result code
        // becomes the answer the window gets.
        return d->exec();
    };
}

// Opens a session of its own for each query, so the value comes from the database and not from the
// editor or the window's list.
QVariant stored(const QString& sql)
{
    Session s = get_session();
    return s.scalar(sql);
}

} // namespace

// Save with a required entry missing keeps the editor open with everything typed and says what is
// missing; once put right, the same Save stores all of it.
class TestCheckedEditors : public test::UiCase {
    Q_OBJECT
    void set_up() override { admin_ = test::get_user_by_name(QStringLiteral("Admin")); }

private Q_SLOTS:
    void product_editor()
    {
        InventoryWindow w(admin_);
        const qint64 products = test::count_rows("products");
        // The cast inside has no check, so this handler must be queued just before a call that
        // opens a ProductDialog.
        prompts().on_dialog(run_for_real([&](QDialog* d) {
            auto* e = static_cast<ProductDialog*>(d);
            e->name_edit()->setText(QStringLiteral("Rice"));
            e->price_box()->setValue(120);
            // Both answers must be waiting before add_tier() asks for them. The tier they make is
            // the one row counted in volume_pricing_tiers after the save.
            prompts().answer(10.0);
            prompts().answer(100.0);
            e->add_tier();
            QTest::mouseClick(e->save_button(), Qt::LeftButton);
            refused(d, QStringLiteral("Missing Data"), QStringLiteral("SKU and Name are required."),
                e->sku_edit());
            e->sku_edit()->setText(QStringLiteral("R-1"));
            // Three blanks count as no name. The SKU is filled by now, so the message stays the
            // same but the focus must land on the name field.
            e->name_edit()->setText(QStringLiteral("   "));
            QTest::mouseClick(e->save_button(), Qt::LeftButton);
            refused(d, QStringLiteral("Missing Data"), QStringLiteral("SKU and Name are required."),
                e->name_edit());
            QCOMPARE(e->price_box()->value(), 120.0);
            e->name_edit()->setText(QStringLiteral("Rice"));
            QTest::mouseClick(e->save_button(), Qt::LeftButton);
        }));
        w.add_product();
        // Three Saves were pressed and one row was added, so neither refused Save left a product
        // behind.
        QCOMPARE(test::count_rows("products"), products + 1);
        QCOMPARE(stored("SELECT sale_price FROM products WHERE sku = 'R-1'").toDouble(), 120.0);
        QCOMPARE(test::count_rows("volume_pricing_tiers"), qint64(1));
        QCOMPARE(prompts().of_kind(QStringLiteral("warning")).size(), size_t(2));

        // Editing: emptying the name is refused the same way; Cancel then leaves the product as it was.
        for (int r = 0; r < w.products_model()->rowCount(); ++r)
            if (w.products_model()->text(r, 0) == QLatin1String("R-1")) w.products_view()->selectRow(r);
        // Stops here if the loop found no R-1 row, because edit_product() below works on the
        // selected product.
        QVERIFY(ui::current_row_id(w.products_view()));
        prompts().on_dialog(run_for_real([&](QDialog* d) {
            auto* e = static_cast<ProductDialog*>(d);
            e->name_edit()->clear();
            e->price_box()->setValue(99);
            QTest::mouseClick(e->save_button(), Qt::LeftButton);
            refused(d, QStringLiteral("Missing Data"), QStringLiteral("SKU and Name are required."),
                e->name_edit());
            // The refused 99 is still in the box, so Cancel has a real change to throw away.
            QCOMPARE(e->price_box()->value(), 99.0);
            QTest::mouseClick(e->cancel_button(), Qt::LeftButton);
        }));
        w.edit_product();
        // Joining name and price in SQL checks both at once: the stored real 120 turns into the
        // text 120.0, giving Rice/120.0. An edit that leaked through would show an empty name or
        // 99.0.
        QCOMPARE(stored("SELECT name || '/' || sale_price FROM products WHERE sku = 'R-1'").toString(),
            QStringLiteral("Rice/120.0"));
    }

    void supplier_editor()
    {
        SuppliersWindow w(admin_);
        prompts().on_dialog(run_for_real([&](QDialog* d) {
            auto* e = static_cast<SupplierDialog*>(d);
            // The phone goes in first and the name is left out, so the refusal has something typed
            // that it could lose.
            e->phone_edit()->setText(QStringLiteral("555-1234"));
            QTest::mouseClick(e->save_button(), Qt::LeftButton);
            refused(d, QStringLiteral("Missing Data"), QStringLiteral("Name is required."), e->name_edit());
            QCOMPARE(e->phone_edit()->text(), QStringLiteral("555-1234"));
            e->name_edit()->setText(QStringLiteral("Acme"));
            QTest::mouseClick(e->save_button(), Qt::LeftButton);
        }));
        w.add_supplier();
        QCOMPARE(
            stored("SELECT phone FROM suppliers WHERE name = 'Acme'").toString(), QStringLiteral("555-1234"));
    }

    void customer_editor()
    {
        CustomersWindow w(admin_);
        prompts().on_dialog(run_for_real([&](QDialog* d) {
            auto* e = static_cast<CustomerDialog*>(d);
            e->email_field()->setText(QStringLiteral("ann@example.org"));
            e->save_button()->click();
            refused(d, QStringLiteral("Missing Data"), QStringLiteral("Name is required."), e->name_field());
            e->name_field()->setText(QStringLiteral("Ann"));
            e->save_button()->click();
        }));
        w.add_customer();
        QCOMPARE(stored("SELECT email FROM customers WHERE name = 'Ann'").toString(),
            QStringLiteral("ann@example.org"));
    }

    void expense_editor()
    {
        ExpensesWindow w(admin_);
        prompts().on_dialog(run_for_real([&](QDialog* d) {
            auto* e = static_cast<ExpenseDialog*>(d);
            e->description_field()->setText(QStringLiteral("March rent"));
            // The amount still has its starting value here, and the editor refuses it as not
            // greater than zero.
            e->save_button()->click();
            refused(d, QStringLiteral("Missing Data"), QStringLiteral("Amount must be greater than zero."),
                e->amount_box());
            e->amount_box()->setValue(900);
            e->save_button()->click();
        }));
        w.add_expense();
        QCOMPARE(stored("SELECT amount FROM expenses WHERE description = 'March rent'").toDouble(), 900.0);
    }

    // A new user needs a name and a PIN, and a PIN nobody else has (an inactive user's counts too); the
    // permissions ticked stay ticked through the refusals. Editing refuses another user's PIN only.
    void user_editor()
    {
        // Takes PIN 4321 before any editor opens; both duplicate checks below collide with this
        // user.
        QCOMPARE(add_user({ .name = QStringLiteral("Old Hand"),
                     .pin = QStringLiteral("4321"),
                     .role = QStringLiteral("cashier"),
                     .is_active = false }),
            UserSaveResult::Saved);
        UsersWindow w(admin_);
        // Lives outside the handler because the boxes are counted while the dialog is open and the
        // sum is compared after it has closed.
        int ticked = 0;
        prompts().on_dialog(run_for_real([&](QDialog* d) {
            auto* e = static_cast<UserDialog*>(d);
            QPushButton* save = e->save_button();
            e->name_edit()->setText(QStringLiteral("Bea"));
            for (QCheckBox* box : e->permission_boxes())
                box->setChecked(true);
            save->click();
            refused(d, QStringLiteral("Missing Data"),
                QStringLiteral("Name and PIN are required for a new user."), e->pin_edit());
            // The blanks around 4321 must not hide the match, so the PIN has to be compared
            // without them.
            e->pin_edit()->setText(QStringLiteral(" 4321 "));
            save->click();
            refused(d, QStringLiteral("Duplicate PIN"),
                QStringLiteral("That PIN is already in use by another user."), e->pin_edit());
            QCOMPARE(e->name_edit()->text(), QStringLiteral("Bea"));
            // Each ticked box adds 1. Counting after two refusals and before the last Save shows
            // that neither refusal reset a box; the same number must then match the rows in
            // user_permissions.
            for (QCheckBox* box : e->permission_boxes())
                ticked += box->isChecked();
            e->pin_edit()->setText(QStringLiteral("2468"));
            save->click();
        }));
        w.add_user();
        QCOMPARE(ticked, int(PERMISSIONS.size()));
        const qint64 bea = stored("SELECT id FROM users WHERE name = 'Bea'").toLongLong();
        // A missing row would convert to 0, so a non-zero id proves that Bea was stored.
        QVERIFY(bea);
        QCOMPARE(stored(QStringLiteral("SELECT COUNT(*) FROM user_permissions WHERE user_id = %1").arg(bea))
                     .toInt(),
            ticked);

        std::optional<User> user;
        {
            // The inner block ends this session before the editor opens, so the test holds no
            // session of its own while the editor saves.
            Session s = get_session();
            user = load_user(s, bea);
        }
        UserDialog edit(nullptr, *user);
        // Shown with show() instead of exec(), so the test body goes on and acts on the editor
        // itself. Waiting for exposure matters because refused() checks visibility and keyboard
        // focus.
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QPushButton* save = edit.save_button();
        edit.pin_edit()->setText(QStringLiteral("4321"));
        save->click();
        // The text for an edit is shorter than the one for a new user, which ends in "by another
        // user".
        refused(&edit, QStringLiteral("Duplicate PIN"), QStringLiteral("That PIN is already in use."),
            edit.pin_edit());
        edit.name_edit()->clear();
        save->click();
        refused(&edit, QStringLiteral("Missing Data"), QStringLiteral("Name is required."), edit.name_edit());
        edit.name_edit()->setText(QStringLiteral("Bea"));
        edit.pin_edit()->setText(QStringLiteral("2468")); // her own
        save->click();
        QCOMPARE(edit.result(), int(QDialog::Accepted));
    }

private:
    // Checked after every refused Save: still open, the editor's warning, the field at fault focused.
    void refused(QDialog* d, const QString& title, const QString& text, QWidget* field)
    {
        // By default a failed check returns from this helper alone: the test is marked as failed,
        // but the caller's next steps still run.
        QVERIFY(d->isVisible());
        QCOMPARE(prompts().last().kind, QStringLiteral("warning"));
        QCOMPARE(prompts().last().title, title);
        QCOMPARE(prompts().last().text, text);
        // Focus may settle after the click has returned, so this check is retried while events are
        // processed.
        QTRY_COMPARE(QApplication::focusWidget(), field);
    }

    User admin_;
};

// Supplies main() with a QApplication. The .moc file is included below because the Q_OBJECT class
// is declared in a .cpp file.
QTEST_MAIN(TestCheckedEditors)
#include "test_checked_editors.moc"
