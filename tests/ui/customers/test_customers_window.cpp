/*
 * Tests the customers window through its add, edit and deactivate buttons and checks the results
 * in its list, in the database and in the customer box of a sale screen's payment panel. fill()
 * builds a handler that types into the editor and presses a button; it is queued with
 * prompts().on_dialog before the click that opens the editor. The handler does not run an event
 * loop: it presses the button on the dialog it is given and returns the result. Rows are looked up
 * by name with row_of(), since an edit can move them.
 */
#include "core/db/database.h"
#include "support/seed.h"
#include "support/seed_returns.h"
#include "support/ui_case.h"
#include "ui/common/text_table_model.h"
#include "ui/customers/customer_dialog.h"
#include "ui/customers/customers_window.h"
#include "ui/sale/payment_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <memory>

using namespace pos;
using pos::ui::CustomerDialog;
using pos::ui::CustomersWindow;

namespace {

// What fill() types into the editor. The tests fill it by position, so the order of the fields
// matters; leaving out the last value means an active customer.
struct Typed {
    QString name, phone, email, address;
    bool active = true;
};

// Answers the next customer dialog by typing into it and pressing Save (or Cancel).
std::function<int(QDialog*)> fill(const Typed& t, bool save = true, std::vector<QStringList>* seen = nullptr)
{
    // The typed values are copied, but seen is kept as a pointer, so the caller's vector must
    // still exist when the dialog is answered.
    return [t, save, seen](QDialog* d) {
        auto* dialog = qobject_cast<CustomerDialog*>(d);
        // Another kind of dialog is answered as cancelled with nothing typed, so the mistake shows
        // up in the test's later checks.
        if (!dialog) return int(QDialog::Rejected);
        // Recorded before anything is typed, so seen holds what the editor opened with: title,
        // name, phone, email, address and the state of the active box.
        if (seen)
            seen->push_back({ dialog->windowTitle(), dialog->name_field()->text(),
                dialog->phone_field()->text(), dialog->email_field()->text(), dialog->address_field()->text(),
                dialog->active_box()->isChecked() ? "on" : "off" });
        dialog->name_field()->setText(t.name);
        dialog->phone_field()->setText(t.phone);
        dialog->email_field()->setText(t.email);
        dialog->address_field()->setText(t.address);
        dialog->active_box()->setChecked(t.active);
        (save ? dialog->save_button() : dialog->cancel_button())->click();
        // A refused Save leaves the result at its starting value 0, which is Rejected, so the
        // window treats the dialog as cancelled.
        return dialog->result();
    };
}

// The customer list of a sale screen's payment panel built now.
QStringList sale_screen_customers()
{
    // A new panel for each call, so the list reflects the customers as they are at that moment.
    ui::PaymentPanel panel(true, true);
    QStringList out;
    for (int i = 0; i < panel.customer_box()->count(); ++i)
        out << panel.customer_box()->itemText(i);
    return out;
}

// Returns the first row with exactly this name, or -1 if there is none. With two customers of the
// same name the second is never found.
int row_of(const CustomersWindow& w, const QString& name)
{
    for (int r = 0; r < w.table_model()->rowCount(); ++r)
        if (w.table_model()->text(r, 0) == name) return r;
    return -1;
}

} // namespace

class TestCustomersWindow : public test::UiCase {
    Q_OBJECT
    void set_up() override { admin_ = test::get_user_by_name(QStringLiteral("Admin")); }

private:
    User admin_;

private Q_SLOTS:
    void add_trims_and_lists_every_customer_by_name()
    {
        // The second argument makes Zed inactive: the list must show him with "No", and the sale
        // screen must leave him out.
        test::add_customer(QStringLiteral("Zed"), false);
        CustomersWindow w(admin_);
        std::vector<QStringList> seen;
        // Covers trimming in one go: "  Mrs. Khan  " is stored as "Mrs. Khan", the email loses its
        // outer blanks, and a phone of three blanks counts as empty.
        prompts().on_dialog(fill({ "  Mrs. Khan  ", "   ", " k@example.com ", "" }, true, &seen));
        w.add_button()->click();
        QCOMPARE(seen.at(0), (QStringList { "Add Customer", "", "", "", "", "on" }));
        // The same name again is a second customer.
        prompts().on_dialog(fill({ "Mrs. Khan", "0300 1234567", "", "12 Mall Road" }));
        w.add_button()->click();
        prompts().on_dialog(fill({ "bob", "", "", "" }));
        w.add_button()->click();
        QVERIFY(prompts().of_kind("warning").empty());
        // Byte order: capitals before lower case; inactive customers are listed too.
        QCOMPARE(w.table_model()->all_texts(),
            (std::vector<QStringList> { { "Mrs. Khan", "", "k@example.com", "", "Yes" },
                { "Mrs. Khan", "0300 1234567", "", "12 Mall Road", "Yes" },
                { "Walk-in Customer", "", "", "", "Yes" }, { "Zed", "", "", "", "No" },
                { "bob", "", "", "", "Yes" } }));
        // The list shows an empty text for a missing phone, so the database is asked whether the
        // value is really NULL. The email picks out the first of the two customers named Mrs.
        // Khan.
        QVERIFY(test::sql_value(QStringLiteral("SELECT phone FROM customers WHERE email = 'k@example.com'"))
                    .isNull());
        QVERIFY(test::sql_value(QStringLiteral("SELECT address FROM customers WHERE email = 'k@example.com'"))
                    .isNull());
        // Built afterwards, the sale screen offers the new ones and not the inactive one.
        QCOMPARE(sale_screen_customers(),
            (QStringList { "Walk-in Customer", "Mrs. Khan", "Mrs. Khan", "Walk-in Customer", "bob",
                "+ Add New Customer…" }));
    }

    void empty_name_is_refused_on_add_and_on_edit()
    {
        CustomersWindow w(admin_);
        const qint64 before = test::count_rows("customers");
        prompts().on_dialog(fill({ "   ", "123", "", "" }));
        w.add_button()->click();
        QCOMPARE(prompts().last().kind, QStringLiteral("warning"));
        QCOMPARE(prompts().last().title, QStringLiteral("Missing Data"));
        QCOMPARE(prompts().last().text, QStringLiteral("Name is required."));
        QCOMPARE(test::count_rows("customers"), before);

        w.table_view()->selectRow(row_of(w, QStringLiteral("Walk-in Customer")));
        // The phone is typed along with the empty name, so a partial write would show up as 555 in
        // the row checked below.
        prompts().on_dialog(fill({ "", "555", "", "" }));
        w.edit_button()->click();
        QCOMPARE(prompts().last().title, QStringLiteral("Missing Data"));
        QCOMPARE(w.table_model()->all_texts().at(0), (QStringList { "Walk-in Customer", "", "", "", "Yes" }));
    }

    void edit_overwrites_fields_and_leaves_past_sales_alone()
    {
        const qint64 id = test::add_customer(QStringLiteral("Grace"));
        // Gives Grace a phone and an email, so that the edit further down has values to clear.
        test::run_sql(
            QStringLiteral("UPDATE customers SET phone = '111', email = 'g@x.org' WHERE id = ?"), { id });
        const qint64 product = test::add_product({ .name = QStringLiteral("Tea") });
        const qint64 sale = test::add_sale(QStringLiteral("INV-1"), { { product, 1 } });
        // The sale holds its own copy of the name beside the customer's id. That copy is what the
        // rename must leave alone.
        test::run_sql(
            QStringLiteral("UPDATE sales SET customer_id = ?, customer_name = 'Grace' WHERE id = ?"),
            { id, sale });

        CustomersWindow w(admin_);
        w.table_view()->selectRow(row_of(w, QStringLiteral("Grace")));
        std::vector<QStringList> seen;
        // Cancel changes nothing.
        prompts().on_dialog(fill({ "X", "", "", "" }, false, &seen));
        w.edit_button()->click();
        QCOMPARE(seen.at(0), (QStringList { "Edit Customer", "Grace", "111", "g@x.org", "", "on" }));
        QCOMPARE(w.table_model()->text(row_of(w, QStringLiteral("Grace")), 1), QStringLiteral("111"));

        // Selects the row again by name, so the second edit does not depend on the selection
        // having survived the first.
        w.table_view()->selectRow(row_of(w, QStringLiteral("Grace")));
        // One Save renames, trims, clears phone and email, adds an address and deactivates; the
        // whole row is then compared.
        prompts().on_dialog(fill({ " Grace Hopper ", "", "", " Navy Yard ", false }));
        w.edit_button()->click();
        // If the trimmed name were not in the list, row_of() would give -1 and at() would throw
        // instead of comparing a wrong row.
        QCOMPARE(w.table_model()->all_texts().at(row_of(w, QStringLiteral("Grace Hopper"))),
            (QStringList { "Grace Hopper", "", "", "Navy Yard", "No" }));
        QCOMPARE(test::sql_value(QStringLiteral("SELECT customer_name FROM sales WHERE id = ?"), { sale })
                     .toString(),
            QStringLiteral("Grace"));
        // The edit also unticked the active box, so the customer must be gone from the sale screen
        // under the new name.
        QVERIFY(!sale_screen_customers().contains(QStringLiteral("Grace Hopper")));

        // Ticking "Active" again brings the customer back to the sale screen.
        w.table_view()->selectRow(row_of(w, QStringLiteral("Grace Hopper")));
        prompts().on_dialog(fill({ "Grace Hopper", "", "", "Navy Yard", true }));
        w.edit_button()->click();
        QVERIFY(sale_screen_customers().contains(QStringLiteral("Grace Hopper")));
    }

    void deactivate_hides_from_sale_screen_without_asking()
    {
        test::add_customer(QStringLiteral("Omar"));
        CustomersWindow w(admin_);
        // Checked before deactivating, since the absence checked at the end would prove nothing if
        // Omar had never been offered.
        QVERIFY(sale_screen_customers().contains(QStringLiteral("Omar")));
        // Without a current row: nothing happens and nothing is shown.
        w.deactivate_button()->click();
        w.edit_button()->click();
        // Both buttons were pressed with no row selected: no editor opened, no prompt was
        // recorded, and Omar stays active.
        QVERIFY(prompts().calls.empty());
        QCOMPARE(w.table_model()->text(row_of(w, QStringLiteral("Omar")), 4), QStringLiteral("Yes"));

        w.table_view()->selectRow(row_of(w, QStringLiteral("Omar")));
        w.deactivate_button()->click();
        // Still no recorded prompt after a real deactivation, so no confirmation was asked for.
        QVERIFY(prompts().calls.empty());
        QCOMPARE(w.table_model()->text(row_of(w, QStringLiteral("Omar")), 4), QStringLiteral("No"));
        QVERIFY(!sale_screen_customers().contains(QStringLiteral("Omar")));
    }

    void failed_save_is_reported()
    {
        // Makes every insert into customers fail with this text, which must then appear in the
        // prompt behind "Could not save customer: ". Updates and deletes are not affected.
        test::run_sql(QStringLiteral("CREATE TRIGGER no_customers BEFORE INSERT ON customers "
                                     "BEGIN SELECT RAISE(ABORT, 'database is locked'); END"));
        CustomersWindow w(admin_);
        prompts().on_dialog(fill({ "Lee", "", "", "" }));
        w.add_button()->click();
        QCOMPARE(prompts().last().kind, QStringLiteral("critical"));
        QCOMPARE(prompts().last().text, QStringLiteral("Could not save customer: database is locked"));
        // Just the walk-in customer is listed, so the failed insert left no row for Lee.
        QCOMPARE(w.table_model()->rowCount(), 1);
    }

    // Another till removes the customer while its editor is open: Save says so instead of doing nothing.
    void customer_gone_while_edited_is_reported()
    {
        const qint64 id = test::add_customer(QStringLiteral("Lena"));
        CustomersWindow w(admin_);
        w.table_view()->selectRow(row_of(w, QStringLiteral("Lena")));
        // Built beforehand so that the handler below can delete the record first and then type and
        // save as usual.
        const auto save_edit = fill({ "Lena K", "", "", "" });
        // The delete has to happen here: the window has already opened the editor, and Save has
        // not been pressed. Any earlier and there would be no row to edit; any later and the save
        // would succeed.
        prompts().on_dialog([&](QDialog* d) {
            test::run_sql(QStringLiteral("DELETE FROM customers WHERE id = ?"), { id });
            return save_edit(d);
        });
        w.edit_button()->click();
        QCOMPARE(prompts().last().kind, QStringLiteral("critical"));
        QCOMPARE(
            prompts().last().text, QStringLiteral("Could not save customer: the customer no longer exists"));
        // Here -1 is the wanted result: the new name must not turn up in the list as if the save
        // had worked.
        QCOMPARE(row_of(w, QStringLiteral("Lena K")), -1);
    }
};

QTEST_MAIN(TestCustomersWindow)
#include "test_customers_window.moc"
