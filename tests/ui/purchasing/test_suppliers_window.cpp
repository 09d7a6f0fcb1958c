/*
 * Drives the suppliers screen with scripted dialog answers and checks what the list, the stored
 * rows and the neighbouring purchasing screens show afterwards. A typical test seeds rows, builds
 * a window, registers a reaction with prompts().on_dialog and only then calls the window's action,
 * because the reaction must be in place before the dialog opens. type_into supplies that reaction.
 * Results are read both from w.model() and from load_supplier or list_suppliers, so a change that
 * is stored but not listed, or listed but not stored, is noticed.
 */
#include "core/db/database.h"
#include "core/purchasing/suppliers.h"
#include "support/seed.h"
#include "support/seed_purchasing.h"
#include "support/ui_case.h"
#include "ui/common/text_table_model.h"
#include "ui/purchasing/create_po_dialog.h"
#include "ui/purchasing/purchase_orders_window.h"
#include "ui/purchasing/purchase_return_dialog.h"
#include "ui/purchasing/supplier_dialog.h"
#include "ui/purchasing/suppliers_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <memory>

using namespace pos;
using namespace pos::ui;

namespace {

// Serves both as the input to type and as the snapshot of what a dialog opened with. The member
// order matters, since both uses fill it by position: { "Zeta" } sets the name, leaves the other
// strings null and keeps active true.
struct Typed {
    QString name, contact, phone, email, address;
    bool active = true;
};

// Returns the handler that plays the user. It copies t because it runs after this function has
// returned, while shown is kept as a plain pointer, so its target has to outlive the window
// action.
std::function<int(QDialog*)> type_into(Typed t, Typed* shown = nullptr)
{
    return [t, shown](QDialog* d) {
        // Another kind of dialog is rejected untouched, so the test fails on its checks and not on
        // a null pointer.
        auto* dialog = dynamic_cast<SupplierDialog*>(d);
        if (!dialog) return int(QDialog::Rejected);
        // Read before typing, since the setText calls below replace the values the dialog opened
        // with.
        if (shown)
            *shown = { dialog->name_edit()->text(), dialog->contact_edit()->text(),
                dialog->phone_edit()->text(), dialog->email_edit()->text(), dialog->address_edit()->text(),
                dialog->active_box()->isChecked() };
        dialog->name_edit()->setText(t.name);
        dialog->contact_edit()->setText(t.contact);
        dialog->phone_edit()->setText(t.phone);
        dialog->email_edit()->setText(t.email);
        dialog->address_edit()->setText(t.address);
        dialog->active_box()->setChecked(t.active);
        // Clicking the button runs the dialog's own checks. If they refuse the input, result()
        // still holds its initial 0, which is Rejected.
        dialog->save_button()->click();
        return dialog->result();
    };
}

// Keeps the order of the box, so one comparison covers content, order and number of items.
QStringList combo_texts(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace

class TestSuppliersWindow : public test::UiCase {
    Q_OBJECT
    void set_up() override
    {
        admin_ = test::get_user_by_name(QStringLiteral("Admin"));
        // The tests select rows by index and compare whole counts, which works only from an empty
        // table.
        test::remove_all_suppliers();
    }

private Q_SLOTS:
    // Blanks are trimmed, a field of blanks stores nothing, a name that exists already makes a second row,
    // and the list orders names case-sensitively.
    void adds_suppliers()
    {
        SuppliersWindow w(admin_);
        Typed shown;
        prompts().on_dialog(type_into({ QStringLiteral("  acme  "), QStringLiteral(" Ann "),
                                          QStringLiteral("555"), QStringLiteral("   "), QString() },
            &shown));
        w.add_supplier();
        QCOMPARE(prompts().calls.size(), size_t(1));
        QCOMPARE(prompts().last().title, QStringLiteral("Add Supplier"));
        // A new supplier starts with a blank name and the active box ticked.
        QVERIFY(shown.name.isEmpty() && shown.active);
        prompts().on_dialog(type_into({ QStringLiteral("Zeta") }));
        w.add_supplier();
        prompts().on_dialog(type_into({ QStringLiteral("acme") }));
        w.add_supplier();

        const auto all = list_suppliers();
        QCOMPARE(all.size(), size_t(3));
        // Does not depend on how list_suppliers treats case: with Zeta in front the first acme is
        // all[1], otherwise all[0]. Of the two equal names, the one added first has to come first,
        // as only it has a contact.
        const Supplier& first = all[0].name == QStringLiteral("Zeta") ? all[1] : all[0];
        QCOMPARE(first.name, QStringLiteral("acme"));
        QCOMPARE(first.contact_person.value_or(QString()), QStringLiteral("Ann"));
        // The email was typed as three blanks and the address was null; both end up as no value,
        // not as an empty string.
        QVERIFY(!first.email.has_value());
        QVERIFY(!first.address.has_value());
        // Capital Z sorts before lower-case a, so Zeta leads. Missing values show as empty cells.
        QCOMPARE(w.model()->all_texts(),
            (std::vector<QStringList> {
                { QStringLiteral("Zeta"), QString(), QString(), QString(), QStringLiteral("Yes") },
                { QStringLiteral("acme"), QStringLiteral("Ann"), QStringLiteral("555"), QString(),
                    QStringLiteral("Yes") },
                { QStringLiteral("acme"), QString(), QString(), QString(), QStringLiteral("Yes") } }));
    }

    void empty_name_is_refused_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::newRow("add") << false;
        QTest::newRow("edit") << true;
    }
    void empty_name_is_refused()
    {
        QFETCH(bool, editing);
        const qint64 id = test::add_supplier(QStringLiteral("Keep Me"));
        SuppliersWindow w(admin_);
        // Only the edit run needs the selection. In the add run it shows that a selected row is
        // left alone.
        w.table()->selectRow(0);
        // The contact is filled in so that a save that went through despite the blank name would
        // leave a trace.
        prompts().on_dialog(type_into({ QStringLiteral("   "), QStringLiteral("Bob") }));
        editing ? w.edit_supplier() : w.add_supplier();
        QCOMPARE(prompts().last().kind, QStringLiteral("warning"));
        QCOMPARE(prompts().last().title, QStringLiteral("Missing Data"));
        QCOMPARE(prompts().last().text, QStringLiteral("Name is required."));
        // The count catches a row wrongly added, the checks on kept a row wrongly changed.
        QCOMPARE(test::count_rows("suppliers"), 1);
        const Supplier kept = *load_supplier(id);
        QCOMPARE(kept.name, QStringLiteral("Keep Me"));
        QVERIFY(!kept.contact_person.has_value());
    }

    void edits_the_selected_supplier()
    {
        Session s = get_session();
        // Inserted directly so that the row starts inactive and with an email, two values the edit
        // has to change.
        const qint64 id = s.insert("suppliers",
            { { "name", QStringLiteral("Old") }, { "email", QStringLiteral("a@b.c") }, { "is_active", 0 } });
        s.commit();
        s.close();
        SuppliersWindow w(admin_);
        w.table()->selectRow(0);
        Typed shown;
        // The null email must clear the stored one; an empty field does not mean "keep the old
        // value".
        prompts().on_dialog(type_into(
            { QStringLiteral("New"), QString(), QString(), QString(), QStringLiteral(" Main St "), true },
            &shown));
        w.edit_supplier();
        QCOMPARE(prompts().last().title, QStringLiteral("Edit Supplier"));
        QCOMPARE(shown.name, QStringLiteral("Old"));
        QCOMPARE(shown.email, QStringLiteral("a@b.c"));
        QVERIFY(!shown.active);
        const Supplier saved = *load_supplier(id);
        QCOMPARE(saved.name, QStringLiteral("New"));
        QVERIFY(!saved.email.has_value());
        QCOMPARE(saved.address.value_or(QString()), QStringLiteral("Main St"));
        QVERIFY(saved.is_active); // made active again through the box
        QCOMPARE(w.model()->text(0, 4), QStringLiteral("Yes"));
    }

    void actions_without_a_row_do_nothing()
    {
        test::add_supplier(QStringLiteral("A"));
        SuppliersWindow w(admin_);
        w.edit_supplier();
        w.deactivate_supplier();
        // Neither action prompts, and the "Yes" below shows that the first row is not taken in
        // place of a selection.
        QVERIFY(prompts().calls.empty());
        QCOMPARE(w.model()->text(0, 4), QStringLiteral("Yes"));
    }

    // A deactivated supplier stays here ("No") and on its orders, and leaves the pick lists of new orders
    // and purchase returns.
    void deactivated_leaves_the_pick_lists()
    {
        const qint64 gone = test::add_supplier(QStringLiteral("Beta"));
        test::add_supplier(QStringLiteral("Alpha"));
        const qint64 product = test::add_product({ .name = QStringLiteral("Rice") });
        test::add_po(gone, { { product, 1, 1.0 } });
        SuppliersWindow w(admin_);
        // The list is sorted by name, so Beta is in row 1 although it was added first. The next
        // check confirms the index before anything is deactivated.
        w.table()->selectRow(1);
        QCOMPARE(w.model()->text(1, 0), QStringLiteral("Beta"));
        w.deactivate_supplier();
        QVERIFY(prompts().calls.empty());
        QCOMPARE(w.model()->text(1, 4), QStringLiteral("No"));
        QVERIFY(!load_supplier(gone)->is_active);

        // Built after the change and never shown: the supplier boxes are read straight after
        // construction.
        CreatePODialog create(nullptr, admin_);
        QCOMPARE(combo_texts(create.supplier_box()), QStringList { QStringLiteral("Alpha") });
        CreatePurchaseReturnDialog ret(nullptr);
        QCOMPARE(combo_texts(ret.supplier_box()), QStringList { QStringLiteral("Alpha") });
        PurchaseOrdersWindow orders(admin_);
        QCOMPARE(orders.model()->text(0, 1), QStringLiteral("Beta"));
    }

    void bulk_import_reloads()
    {
        SuppliersWindow w(admin_);
        test::add_supplier(QStringLiteral("Imported"));
        // The row was added behind the window's back, and the list does not follow the database
        // until it is reloaded.
        QCOMPARE(w.model()->rowCount(), 0);
        w.import_button()->click();
        QCOMPARE(w.model()->rowCount(), 1);

        // A failure inside the import dialog is reported; the screen stays and still reloads.
        test::add_supplier(QStringLiteral("Imported Too"));
        // The exception stands for a failing import dialog. It has to be caught inside the click
        // handler, because Qt does not support exceptions passing through signal delivery.
        prompts().on_dialog([](QDialog*) -> int { throw DbError(QStringLiteral("database is locked")); });
        w.import_button()->click();
        QCOMPARE(prompts().last().title, QStringLiteral("Error"));
        QCOMPARE(prompts().last().text, QStringLiteral("Could not open the bulk import: database is locked"));
        QCOMPARE(w.model()->rowCount(), 2);
    }

private:
    User admin_;
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included after
// it.
QTEST_MAIN(TestSuppliersWindow)
#include "test_suppliers_window.moc"
