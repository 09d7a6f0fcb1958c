// Store Setup on a real pos.db and the private print scheduler (POS_NEEDS_CUPS): its A4 office queue and
// 80 mm roll queue are the installed printers, with no default among them unless a test adds one.

#include "core/app/currency.h"
#include "core/app/theme_prefs.h"
#include "core/db/database.h"
#include "core/sales/receipt.h"
#include "core/store/currencies.h"
#include "core/store/store_settings.h"
#include "services/print_service.h"
#include "services/theme.h"
#include "support/cups_env.h"
#include "support/seed.h"
#include "support/ui_case.h"
#include "ui/admin/store_settings_window.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <cstdio>

using namespace pos;
using pos::ui::StoreSettingsWindow;

namespace {

const QString EXTRA = QStringLiteral("Default_Roll"); // a queue made the default while a test needs one
// Starts with a line break, so it reads as a second paragraph under the sentence that names the
// default printer. Both printer hint checks append it and compare the whole text.
const QString NOTE = QStringLiteral(
    "\nNote: PDF printers (e.g. Microsoft Print to PDF) always ask where to save the file — that's how they "
    "work. Pick a physical printer for silent printing, or \"Ask every time\" to choose a printer when "
    "printing.");

// The stored row as texts ("NULL" for NULL), in column order.
QStringList stored_row()
{
    // Columns are picked by position in the tests: 0 is the address, 6 the receipt printer, 7 the
    // theme, and mid(8) gives the currency country, code and symbol. A new column in the query has
    // to go at the end or those indexes shift.
    Session s = get_session();
    Query q
        = s.query("SELECT address, city, country, phone, email, website, receipt_printer_name, theme_mode, "
                  "currency_country, currency_code, currency_symbol FROM store_settings WHERE id = 1");
    // No row with id 1 gives an empty list, which differs from a row full of "NULL" texts.
    if (!q.next()) return {};
    QStringList out;
    // A null value would turn into an empty string through toString(), so NULL is spelled out to
    // tell a cleared field from a stored empty text.
    for (int c = 0; c < q.column_count(); ++c)
        out << (q.value(c).isNull() ? QStringLiteral("NULL") : q.value(c).toString());
    return out;
}

QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Picks an item by its exact label. QVERIFY2 returns from this helper only, so after a missing
// label the calling test is marked failed but still runs on with the old choice.
void choose(QComboBox* box, const QString& text)
{
    const int i = box->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    box->setCurrentIndex(i);
}

// Builds a receipt with no lines and zero totals from the settings as stored at that moment.
// Calling it before and after a save shows what the save changed in the printed text.
QString receipt_text()
{
    const ReceiptContext ctx = load_receipt_context({}, Totals {}, "Admin", "Walk-in Customer");
    return _build_receipt_text(ctx, "INV-1", 0, {}, 0);
}

} // namespace

// Each test counts on a store_settings table with no row in it, then writes what it needs through
// the test helpers or through the window itself. The window is driven by its widgets and its Save
// button, the message boxes are read back from prompts(), and the result is checked in the
// database. Inner braces destroy one window before the next is built, so a reopened window can
// show only what was really stored.
class TestStoreSettingsWindow : public test::UiCase {
    Q_OBJECT
    void set_up() override { admin_ = test::get_user_by_name(QStringLiteral("Admin")); }
    // The queue lives in the print scheduler and not in the database, so it is removed after every
    // test. Left behind, it would show up in the printer lists and as the default printer of later
    // tests.
    void tear_down() override { test::remove_queue(EXTRA); }

private Q_SLOTS:
    // Clears a queue that an earlier run may have left, because the first test expects no default
    // printer.
    void initTestCase() { test::remove_queue(EXTRA); }

    void first_visit_and_save()
    {
        set_theme_mode("light");
        {
            // Only the look is stored: the row exists with nothing else in it.
            StoreSettingsWindow w(admin_);
            QVERIFY(!w.store_name_edit()->isEnabled());
            QCOMPARE(w.store_name_edit()->text(), get_store_name());
            for (QLineEdit* e : { w.address_edit(), w.city_edit(), w.country_edit(), w.phone_edit(),
                     w.email_edit(), w.website_edit() })
                QVERIFY(e->text().isEmpty());
            // The number is written out here while other tests use CURRENCY_COUNT, so a change to
            // the currency list has to be made here as well.
            QCOMPARE(w.currency_box()->count(), 131);
            QCOMPARE(w.currency_box()->currentText(), QStringLiteral("Pakistan — PKR (Rs.)"));
            // The item data holds country, code and symbol. The symbol keeps its trailing space,
            // which the label drops: "Rs. " shows as "(Rs.)" but formats 5.0 as "Rs. 5.00".
            QCOMPARE(
                w.currency_box()->currentData().toStringList(), (QStringList { "Pakistan", "PKR", "Rs. " }));
            // Two fixed choices come first, so the installed printer at position i of the list
            // sits at index i + 2 of the box.
            QCOMPARE(items(w.printer_box()),
                (QStringList { "System Default (prints silently)", "Ask every time (show print dialog)" }
                    + list_available_printers()));
            QVERIFY(list_available_printers().contains("Office_A4"));
            QVERIFY(list_available_printers().contains("Receipt_80mm"));
            // The choice is stored through its item data, so ASK_EVERY_TIME reaches the database
            // and not the label.
            QCOMPARE(w.printer_box()->itemData(1).toString(), ASK_EVERY_TIME);
            QCOMPARE(w.printer_box()->itemData(2).toString(), list_available_printers().value(0));
            QCOMPARE(w.printer_box()->currentIndex(), 0);
            QCOMPARE(w.currency_hint()->text(),
                QStringLiteral(
                    "This determines the currency symbol shown throughout the app — the Sale screen, "
                    "receipts, and all reports."));
            QCOMPARE(
                w.printer_hint()->text(), QStringLiteral("No default printer detected on this PC.") + NOTE);

            // Surrounding spaces are cut before saving. A field of spaces only becomes empty and
            // is stored as NULL, as the row below shows for the website.
            w.address_edit()->setText("  12 Mall Road ");
            w.website_edit()->setText("   ");
            w.save_button()->click();
            QCOMPARE(prompts().last().kind, QStringLiteral("information"));
            QCOMPARE(prompts().last().title, QStringLiteral("Saved"));
            QCOMPARE(prompts().last().text, QStringLiteral("Store settings updated."));
        }
        // The theme is still "light", so saving leaves the look alone. The currency is written
        // although nobody picked it, because the box already stood on the Pakistan entry.
        QCOMPARE(stored_row(),
            (QStringList { "12 Mall Road", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "light",
                "Pakistan", "PKR", "Rs. " }));
        QCOMPARE(get_theme_mode(), QStringLiteral("light"));
        QCOMPARE(fmt_money(5.0), QStringLiteral("Rs. 5.00"));
    }

    void fresh_database_gets_row_one()
    {
        // With no row at all, Save has to create the one with id 1, the only row stored_row()
        // reads. The theme then comes out as "dark" without having been set.
        QCOMPARE(test::count_rows("store_settings"), 0);
        StoreSettingsWindow w(admin_);
        w.save_button()->click();
        QCOMPARE(stored_row(),
            (QStringList {
                "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "dark", "Pakistan", "PKR", "Rs. " }));
        QCOMPARE(get_theme_mode(), QStringLiteral("dark"));
    }

    // The saved country picks among the countries sharing a code; a code the list does not know shows as
    // an item of its own, and saving another field keeps the saved currency.
    void saved_currency_reopens_as_saved()
    {
        {
            StoreSettingsWindow w(admin_);
            choose(w.currency_box(), "Germany — EUR (€)");
            w.save_button()->click();
        }
        QCOMPARE(stored_row().mid(8), (QStringList { "Germany", "EUR", "€" }));
        // The symbol shows in the next amount formatted.
        QCOMPARE(fmt_money(1234.5), QStringLiteral("€1,234.50"));
        {
            StoreSettingsWindow w(admin_);
            QCOMPARE(w.currency_box()->currentText(), QStringLiteral("Germany — EUR (€)"));
            w.save_button()->click();
        }
        QCOMPARE(stored_row().mid(8), (QStringList { "Germany", "EUR", "€" }));
        // A shared code with a country the list does not pair it with: the first country of the code.
        test::set_store_settings({ { "currency_country", "Atlantis" }, { "currency_code", "USD" } });
        {
            StoreSettingsWindow w(admin_);
            QCOMPARE(w.currency_box()->currentText(), QStringLiteral("Ecuador — USD ($)"));
        }
        test::set_store_settings({ { "currency_country", "Ruritania" }, { "currency_code", "RUR" },
            { "currency_symbol", "R$ " } });
        {
            StoreSettingsWindow w(admin_);
            // The unknown currency is put in front of the list as item 0 and adds one to the
            // count. Its label trims "R$ " to "R$".
            QCOMPARE(w.currency_box()->count(), CURRENCY_COUNT + 1);
            QCOMPARE(w.currency_box()->currentIndex(), 0);
            QCOMPARE(w.currency_box()->currentText(), QStringLiteral("Ruritania — RUR (R$)"));
            w.address_edit()->setText(QStringLiteral("2 New Road"));
            w.save_button()->click();
            // Saving again reloads: still one item of its own.
            QCOMPARE(w.currency_box()->count(), CURRENCY_COUNT + 1);
        }
        QCOMPARE(stored_row().at(0), QStringLiteral("2 New Road"));
        // The trailing space of "R$ " survives the save, so the symbol is not taken back from the
        // trimmed label.
        QCOMPARE(stored_row().mid(8), (QStringList { "Ruritania", "RUR", "R$ " }));
        QCOMPARE(fmt_money(5.0), QStringLiteral("R$ 5.00"));
    }

    void loads_saved_fields_and_clears_website()
    {
        test::set_store_settings({ { "address", "1 Main St" }, { "city", "Lahore" }, { "country", "PK" },
            { "phone", "0300" }, { "email", "a@b.pk" }, { "website", "shop.example" },
            { "receipt_printer_name", "Receipt_80mm" } });
        // Checked before the change as well, so that its absence later can only come from the
        // save.
        QVERIFY(receipt_text().contains("shop.example"));
        {
            StoreSettingsWindow w(admin_);
            QCOMPARE(w.address_edit()->text(), QStringLiteral("1 Main St"));
            QCOMPARE(w.city_edit()->text(), QStringLiteral("Lahore"));
            QCOMPARE(w.country_edit()->text(), QStringLiteral("PK"));
            QCOMPARE(w.phone_edit()->text(), QStringLiteral("0300"));
            QCOMPARE(w.email_edit()->text(), QStringLiteral("a@b.pk"));
            QCOMPARE(w.website_edit()->text(), QStringLiteral("shop.example"));
            QCOMPARE(w.printer_box()->currentText(), QStringLiteral("Receipt_80mm"));
            w.website_edit()->clear();
            w.save_button()->click();
        }
        QCOMPARE(stored_row().mid(0, 7),
            (QStringList { "1 Main St", "Lahore", "PK", "0300", "a@b.pk", "NULL", "Receipt_80mm" }));
        QVERIFY(!receipt_text().contains("shop.example"));
        // Address, city and country are joined with ", " into one line of the receipt.
        QVERIFY(receipt_text().contains("1 Main St, Lahore, PK"));
    }

    void removed_printer_falls_back_to_system_default()
    {
        // A stored name that matches no installed queue. The box then stands on the system
        // default, and Save stores that choice as NULL, which configured_printer_name() reports as
        // no name.
        test::set_store_settings({ { "receipt_printer_name", "Gone_Printer" } });
        StoreSettingsWindow w(admin_);
        QCOMPARE(w.printer_box()->currentText(), QStringLiteral("System Default (prints silently)"));
        w.save_button()->click();
        QCOMPARE(stored_row().value(6), QStringLiteral("NULL"));
        QCOMPARE(configured_printer_name(), std::nullopt);
    }

    void ask_every_time_opens_print_dialog()
    {
        {
            StoreSettingsWindow w(admin_);
            choose(w.printer_box(), "Ask every time (show print dialog)");
            w.save_button()->click();
        }
        QCOMPARE(stored_row().value(6), ASK_EVERY_TIME);
        QCOMPARE(configured_printer_name(), std::optional<QString>(ASK_EVERY_TIME));
        {
            StoreSettingsWindow w(admin_);
            // Item 1 is found again from the stored ASK_EVERY_TIME value.
            QCOMPARE(w.printer_box()->currentIndex(), 1);
        }
        // The next receipt asks (the scripted dialog is cancelled, so nothing prints).
        prompts().clear();
        QVERIFY(!print_receipt_text(receipt_text(), _get_configured_printer_name()));
        QCOMPARE(int(prompts().of_kind("dialog").size()), 1);
        QCOMPARE(prompts().last().title, QStringLiteral("Print"));
    }

    // The greyed name says where it comes from, right under it and in the small hint size.
    void store_name_hint_sits_under_the_name()
    {
        // The style sheet applies to the whole application, so it is set before the window is
        // shown and emptied at the end for the tests that follow.
        qApp->setStyleSheet(get_stylesheet(QStringLiteral("light")));
        StoreSettingsWindow w(admin_);
        w.resize(1024, 700);
        w.show();
        // Positions are compared only after the window is on screen, when its layout has been
        // worked out.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QLabel* hint = w.store_name_hint();
        QCOMPARE(hint->text(),
            QStringLiteral(
                "The store name is set in installation.ini beside the program (name= under [store])."));
        QVERIFY(hint->isVisible());
        // Converts to window coordinates, since widgets with different parents cannot be compared
        // by their own geometry.
        const auto on_screen = [&](QWidget* x) { return QRect(x->mapTo(&w, QPoint()), x->size()); };
        const QRect name = on_screen(w.store_name_edit());
        const QRect under = on_screen(hint);
        // QRect::bottom() is the last row inside the rectangle. A name field ending at 99 with the
        // hint starting at 100 differs by 1, the smallest value accepted; 8 is the largest.
        QVERIFY(under.top() > name.bottom() && under.top() - name.bottom() <= 8);
        QVERIFY(under.bottom() < on_screen(w.address_edit()).top());
        QCOMPARE(under.left(), name.left());
        for (QLabel* l : { hint, w.currency_hint(), w.printer_hint() })
            QCOMPARE(l->font().pointSizeF(), 8.5);
        qApp->setStyleSheet(QString());
    }

    void default_printer_hint()
    {
        // The queue has to exist before lpadmin can make it the default, and both steps come
        // before the window is built.
        QVERIFY(test::add_capture_queue(EXTRA, QStringLiteral("receipt_80mm.ppd")));
        QCOMPARE(test::run_cups_tool(QStringLiteral("lpadmin"), { QStringLiteral("-d"), EXTRA }), 0);
        StoreSettingsWindow w(admin_);
        QCOMPARE(w.printer_hint()->text(), QStringLiteral("System default printer: Default_Roll") + NOTE);
        QVERIFY(items(w.printer_box()).contains(EXTRA));
    }

    void database_failure_commits_nothing()
    {
        {
            Session s = get_session();
            // The trigger stops updates but not inserts. Starting from an empty table, the save
            // gets past creating the row and fails on filling it, which is the case where half a
            // save could remain.
            s.exec("CREATE TRIGGER no_settings BEFORE UPDATE ON store_settings "
                   "BEGIN SELECT RAISE(ABORT, 'settings are locked'); END");
            s.commit();
        }
        StoreSettingsWindow w(admin_);
        w.address_edit()->setText("Somewhere");
        w.save_button()->click();
        QCOMPARE(prompts().last().kind, QStringLiteral("critical"));
        QCOMPARE(prompts().last().title, QStringLiteral("Error"));
        // The text given to RAISE is passed on unchanged after the fixed prefix.
        QCOMPARE(prompts().last().text, QStringLiteral("Could not save store settings: settings are locked"));
        QVERIFY(prompts().of_kind("information").empty());
        // Not even the new row stays behind.
        QCOMPARE(test::count_rows("store_settings"), 0);
        // The form keeps what was typed, so the user can try again without entering it anew.
        QCOMPARE(w.address_edit()->text(), QStringLiteral("Somewhere"));
    }

private:
    User admin_;
};

POS_NEEDS_CUPS_MAIN(TestStoreSettingsWindow)

#include "test_store_settings_window.moc"
