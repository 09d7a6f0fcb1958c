/*
 * Drives the sale screen through its own widgets and checks what a cashier sees: top bar, category
 * and search filters, cart lines, barcode messages, stock colours, focus, theme and shortcuts.
 * Tests first write the products, categories or settings they need and then build a SaleWindow.
 * They act on its tiles, buttons and fields, and read the result from the window's cart, its
 * labels or the recorded prompts. Dialog answers have to be registered before the action that
 * opens the dialog.
 */
#include "core/app/currency.h"
#include "core/app/theme_prefs.h"
#include "core/db/database.h"
#include "services/theme.h"
#include "support/look.h"
#include "support/seed.h"
#include "support/ui_case.h"
#include "ui/sale/amount_sale_dialog.h"
#include "ui/sale/payment_panel.h"
#include "ui/sale/product_grid.h"
#include "ui/sale/product_tile.h"
#include "ui/sale/sale_window.h"
#include "ui/sale/totals_panel.h"

#include <QApplication>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QtTest>

using namespace pos;
using pos::ui::AmountSaleDialog;
using pos::ui::SaleWindow;

namespace {

// Finds the first tile whose label equals the name exactly. Only tiles now in the grid are
// searched, so a product hidden by the category or search filter gives nullptr.
ui::ProductTile* tile_named(SaleWindow& w, const QString& name)
{
    for (int i = 0; i < w.product_grid()->tile_count(); ++i)
        if (w.product_grid()->tile(i)->name_label()->text() == name) return w.product_grid()->tile(i);
    return nullptr;
}

// Keeps the order of the tiles, so comparing the list checks sorting as well as filtering.
QStringList grid_names(const SaleWindow& w)
{
    QStringList out;
    for (int i = 0; i < w.product_grid()->tile_count(); ++i)
        out << w.product_grid()->tile(i)->name_label()->text();
    return out;
}

// findChildren searches the whole tree below the widget, so labels in nested layouts and panels
// are included.
QStringList captions(const QWidget* w)
{
    QStringList out;
    for (const QLabel* l : w->findChildren<QLabel*>())
        out << l->text();
    return out;
}

// Sets the text in one step and sends only Return as a key. This exercises the field's own entry
// handling, with no burst of keys, and keeps leading and trailing blanks exactly as given.
void scan(SaleWindow& w, const QString& text)
{
    w.barcode_field()->setText(text);
    QTest::keyClick(w.barcode_field(), Qt::Key_Return);
}

} // namespace

class TestSaleWindow : public test::UiCase {
    Q_OBJECT
    void set_up() override { admin_ = test::get_user_by_name(QStringLiteral("Admin")); }

private Q_SLOTS:
    void frame_and_top_bar()
    {
        // The empty city must leave no gap or extra comma: the address line is expected to read
        // "12 Mall Road, Pakistan".
        test::set_store_settings({ { "address", QStringLiteral("12 Mall Road") }, { "city", QString() },
            { "country", QStringLiteral("Pakistan") } });
        SaleWindow w(admin_);
        for (const char* name : { "saleTopBar", "saleCategoryPanel", "salePaymentPanel", "saleTotalsPanel" })
            QVERIFY2(w.findChild<QFrame*>(QLatin1String(name)), name);
        const QFrame* bar = w.findChild<QFrame*>(QStringLiteral("saleTopBar"));
        const QStringList texts = captions(bar);
        for (const char* t : { "Search Item", "Sales Date", "Barcode  ·  Scanner Support" })
            QVERIFY2(texts.contains(QString::fromUtf8(t)), t);
        QCOMPARE(w.menu_button()->text(), QStringLiteral("☰"));
        QCOMPARE(w.menu_button()->objectName(), QStringLiteral("posMenuButton"));
        QCOMPARE(w.menu_button()->toolTip(), QStringLiteral("Show/hide navigation menu"));
        QCOMPARE(w.menu_button()->width(), 44);
        QCOMPARE(w.theme_button()->objectName(), QStringLiteral("posMenuButton"));
        QCOMPARE(w.store_name_label()->text(), get_store_name());
        QCOMPARE(w.store_address_label()->text(), QStringLiteral("12 Mall Road, Pakistan"));
        // The window is never shown in this test, so isVisible() would be false for each label.
        // isHidden() tells whether the label itself was hidden.
        QVERIFY(!w.store_address_label()->isHidden());
        QCOMPARE(w.search_field()->placeholderText(), QStringLiteral("Type to filter products…"));
        QCOMPARE(
            w.barcode_field()->placeholderText(), QStringLiteral("Scan or type barcode/SKU, then Enter"));
        QVERIFY(!w.date_field()->isEnabled());
        QVERIFY(w.date_field()->calendarPopup());
        QCOMPARE(w.date_field()->date(), QDate::currentDate());
        QCOMPARE(w.held_sales_button()->text(), QStringLiteral("Held Sales"));
        QVERIFY(test::shown_background(w.held_sales_button()) == QStringLiteral("#6366f1"));
        QCOMPARE(w.logged_in_label()->text(), QStringLiteral("Logged in as\nAdmin"));
        // The column count before the window is first shown; showing_the_screen_reflows_the_grid
        // relies on a wide window ending up with more.
        QCOMPARE(w.grid_columns(), 3);
        QVERIFY(prompts().calls.empty());
    }

    // With no address to show, the label is hidden rather than left as an empty line in the bar.
    void no_settings_row_means_no_address_line()
    {
        SaleWindow w(admin_);
        QVERIFY(w.store_address_label()->isHidden());
    }

    // A long category name ends in an ellipsis inside its button, never cut mid-glyph; the tooltip keeps it.
    void long_category_names_elide()
    {
        // Holds an ampersand on purpose: Qt reads a single & in a button text as a shortcut
        // marker, so the button has to carry it doubled, while the tooltip keeps the plain name.
        const QString name = QStringLiteral("Fruit & Vegetables from the Valley Farms");
        test::add_category(name);
        SaleWindow w(admin_);
        w.resize(1280, 760);
        w.show();
        // The elided text depends on the button's real width, which is settled only once the
        // window has been laid out and shown.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Index 0 is All Items, and "Fruit" sorts before the General category, so the new category
        // is at index 1.
        QPushButton* b = w.category_buttons()[1].first;
        QCOMPARE(b->toolTip(), name);
        QVERIFY2(b->text().endsWith(QChar(0x2026)), qPrintable(b->text()));
        QVERIFY(b->text().startsWith(QStringLiteral("Fruit && Veg")));
        // Measured with a single &, since that is what gets drawn; the doubled form would count
        // one glyph too many.
        QVERIFY(b->fontMetrics().horizontalAdvance(QString(b->text()).replace("&&", "&")) < b->width());
    }

    // Byte order puts capitals before small letters: Z is 0x5A and a is 0x61, so "Zeta" comes
    // before "apples". All Items stays in front of the sorted names.
    void categories_in_byte_order_with_highlight()
    {
        const qint64 bakery = test::add_category(QStringLiteral("Bakery"));
        test::add_category(QStringLiteral("apples"));
        test::add_category(QStringLiteral("Zeta"));
        test::add_product({ .name = QStringLiteral("Bun"), .category_id = bakery });
        test::add_product({ .name = QStringLiteral("Brown Loaf"), .category_id = bakery });
        test::add_product({ .name = QStringLiteral("Bucket") });
        SaleWindow w(admin_);
        QStringList labels;
        for (const auto& [button, id] : w.category_buttons()) {
            labels << button->text();
            QCOMPARE(button->objectName(), QStringLiteral("categoryButton"));
            QCOMPARE(button->toolTip(), button->text());
            // The button without a category id is All Items, so at the start it alone is
            // highlighted.
            QCOMPARE(button->property("active").toBool(), !id.has_value());
        }
        QCOMPARE(labels, (QStringList { "All Items", "Bakery", "General", "Zeta", "apples" }));
        // All products, sorted by name whatever their category: "Br" comes before "Bu", and "Buc"
        // before "Bun".
        QCOMPARE(grid_names(w), (QStringList { "Brown Loaf", "Bucket", "Bun" }));

        w.category_buttons()[1].first->click();
        QCOMPARE(w.active_category_id(), std::optional(bakery));
        QVERIFY(w.category_buttons()[1].first->property("active").toBool());
        QVERIFY(!w.category_buttons()[0].first->property("active").toBool());
        QCOMPARE(grid_names(w), (QStringList { "Brown Loaf", "Bun" }));

        // Search and category together; the search is trimmed and rebuilt on every keystroke.
        QTest::keyClicks(w.search_field(), QStringLiteral(" bu"));
        // Bakery is still active here, so of its two products only Bun contains "bu"; the match
        // ignores case.
        QCOMPARE(w.search_text(), QStringLiteral("bu"));
        QCOMPARE(grid_names(w), (QStringList { "Bun" }));
        w.category_buttons()[0].first->click();
        QCOMPARE(w.active_category_id(), std::nullopt);
        // Changing the category keeps the search text: Bucket, which is not in Bakery, comes back,
        // and Brown Loaf stays filtered out.
        QCOMPARE(grid_names(w), (QStringList { "Bucket", "Bun" }));
        w.category_buttons()[3].first->click(); // Zeta holds nothing
        QCOMPARE(w.product_grid()->tile_count(), 0);
    }

    void three_taps_make_one_line_of_three()
    {
        test::add_product({ .name = QStringLiteral("Cola"), .sale_price = 50 });
        test::add_product({ .name = QStringLiteral("Chips"), .sale_price = 30 });
        SaleWindow w(admin_);
        w.resize(1280, 760);
        w.show();
        // Only a press is sent, with no release, so the tile has to add its product on the press
        // itself. The tile is looked up again for each tap.
        for (int i = 0; i < 3; ++i)
            QTest::mousePress(tile_named(w, QStringLiteral("Cola")), Qt::LeftButton);
        QTest::mousePress(tile_named(w, QStringLiteral("Chips")), Qt::LeftButton);
        QCOMPARE(w.cart().size(), size_t(2));
        QCOMPARE(w.cart()[0].product.name, QStringLiteral("Cola"));
        QCOMPARE(w.cart()[0].qty, 3.0);
        QCOMPARE(w.cart()[1].qty, 1.0);
        QTableWidget* table = w.totals_panel()->cart_table();
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("3"));
        // Column 3 holds the line total, 3 x 50 = 150, and column 1 the quantity.
        QCOMPARE(table->item(0, 3)->text(), QStringLiteral("Rs. 150.00"));
        // Counts the different products, here 2, not the 4 units in the cart.
        QCOMPARE(w.totals_panel()->item_types_label()->text(), QStringLiteral("Total Item Types: 2"));
    }

    // A cart line holds its own copy of the product. A price changed in the database during a sale
    // therefore does not alter a line already made, even when more of the same product joins it.
    void a_line_keeps_the_product_it_was_made_with()
    {
        const qint64 id = test::add_product({ .name = QStringLiteral("Cola"), .sale_price = 50 });
        SaleWindow w(admin_);
        w.add_product_id_to_cart(id);
        {
            Session s = get_session();
            s.exec(QStringLiteral("UPDATE products SET sale_price = 60 WHERE id = ?"), { id });
            // Committed before the next add, so the product read from the database then really has
            // the price of 60.
            s.commit();
        }
        w.add_product_id_to_cart(id);
        QCOMPARE(w.cart().size(), size_t(1));
        QCOMPARE(w.cart()[0].qty, 2.0);
        // Still 50, the price at the first add, for both units.
        QCOMPARE(w.cart()[0].product.sale_price, 50.0);
        w.add_product_id_to_cart(id + 1000); // gone: nothing happens
        QCOMPARE(w.cart().size(), size_t(1));
        QVERIFY(prompts().calls.empty());
    }

    void sell_by_amount_asks_for_the_quantity()
    {
        const qint64 id = test::add_product(
            { .name = QStringLiteral("Rice"), .sale_price = 270, .stock_qty = 10, .sell_by_amount = true });
        SaleWindow w(admin_);
        // Cancelling the quantity dialog must leave the cart untouched, although the dialog was
        // opened.
        prompts().on_dialog([](QDialog*) { return int(QDialog::Rejected); });
        w.add_product_id_to_cart(id);
        QVERIFY(w.cart().empty());
        QCOMPARE(prompts().of_kind(QStringLiteral("dialog")).size(), size_t(1));

        // Registers the reply to the next quantity dialog, so it has to run before the add that
        // opens it. The quantity is captured by value because the inner handler runs after this
        // lambda has returned.
        auto answer = [this](double qty) {
            prompts().on_dialog([qty](QDialog* d) {
                auto* dialog = qobject_cast<AmountSaleDialog*>(d);
                // A dialog of another type, or one without a parent window, is rejected. No
                // quantity is then added and the cart checks below fail.
                if (!dialog || dialog->parentWidget() == nullptr) return int(QDialog::Rejected);
                dialog->qty_box()->setValue(qty);
                dialog->accept();
                // Returns the result the dialog itself ended with, not an assumed Accepted.
                return dialog->result();
            });
        };
        answer(0.25);
        w.add_product_id_to_cart(id);
        answer(0.5);
        w.add_product_id_to_cart(id);
        QCOMPARE(w.cart().size(), size_t(1));
        // 0.25 + 0.5: amounts of the same product add up in one line instead of making two.
        QCOMPARE(w.cart()[0].qty, 0.75);
        QCOMPARE(w.totals_panel()->cart_table()->item(0, 1)->text(), QStringLiteral("0.75"));
    }

    // Each row gives the typed text, the title and text of the expected warning, and the product
    // expected in the cart. An empty title means no prompt at all, and an empty product means an
    // empty cart.
    void barcode_entry_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("added");
        QTest::newRow("barcode") << "8901234"
                                 << ""
                                 << ""
                                 << "Tea";
        QTest::newRow("SKU, spaces around") << "  TEA-SKU  "
                                            << ""
                                            << ""
                                            << "Tea";
        QTest::newRow("inactive product") << "OLD-1"
                                          << "Unavailable"
                                          << "Old Soap is not active for sale."
                                          << "";
        // The message quotes the code without its blanks, so trimming happens before the lookup
        // and not only for display.
        QTest::newRow("unknown code") << " XYZ "
                                      << "Not Found"
                                      << "No product matches 'XYZ'."
                                      << "";
        QTest::newRow("SKU case matters") << "tea-sku"
                                          << "Not Found"
                                          << "No product matches 'tea-sku'."
                                          << "";
        // Trimmed to nothing, the entry is ignored: no lookup warning and no cart line.
        QTest::newRow("only blanks") << "   "
                                     << ""
                                     << ""
                                     << "";
        QTest::newRow("name is not a code") << "Tea"
                                            << "Not Found"
                                            << "No product matches 'Tea'."
                                            << "";
    }
    void barcode_entry()
    {
        QFETCH(QString, typed);
        QFETCH(QString, warning);
        QFETCH(QString, text);
        QFETCH(QString, added);
        test::add_product({ .name = QStringLiteral("Tea"),
            .sku = QStringLiteral("TEA-SKU"),
            .barcode = QStringLiteral("8901234") });
        test::add_product(
            { .name = QStringLiteral("Old Soap"), .sku = QStringLiteral("OLD-1"), .is_active = false });
        SaleWindow w(admin_);
        scan(w, typed);
        // The field is emptied after a failed entry too, so the next scan does not get appended to
        // the old code.
        QVERIFY(w.barcode_field()->text().isEmpty());
        const auto warnings = prompts().of_kind(QStringLiteral("warning"));
        if (warning.isEmpty()) {
            // Checks prompts of every kind, so an unexpected dialog fails the row as well as a
            // warning.
            QVERIFY(prompts().calls.empty());
        } else {
            QCOMPARE(warnings.size(), size_t(1));
            QCOMPARE(warnings[0].title, warning);
            QCOMPARE(warnings[0].text, text);
        }
        if (added.isEmpty()) {
            QVERIFY(w.cart().empty());
        } else {
            QCOMPARE(w.cart().size(), size_t(1));
            QCOMPARE(w.cart()[0].product.name, added);
        }
    }

    // The reorder level itself already counts as low: 5 in stock at level 5 is red, 6 at level 5
    // keeps the normal grey.
    void tiles_show_low_stock_in_red()
    {
        test::add_product({ .name = QStringLiteral("At level"), .stock_qty = 5, .reorder_level = 5 });
        test::add_product({ .name = QStringLiteral("Above level"), .stock_qty = 6, .reorder_level = 5 });
        SaleWindow w(admin_);
        QCOMPARE(test::shown_text_colour(tile_named(w, QStringLiteral("At level"))->stock_label()),
            QStringLiteral("#dc2626"));
        QCOMPARE(test::shown_text_colour(tile_named(w, QStringLiteral("Above level"))->stock_label()),
            QStringLiteral("#667085"));
    }

    void focus_starts_and_stays_in_the_paid_field()
    {
        SaleWindow w(admin_);
        w.resize(1280, 760);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Retried, because the window system may hand over the focus some time after the window is
        // exposed.
        QTRY_COMPARE(QApplication::focusWidget(), w.payment_panel()->paid_field());
        // The focus is moved away first; otherwise the check after the click would pass even if
        // the keypad did nothing to the focus. The same holds for the quick cash button below.
        w.barcode_field()->setFocus();
        w.payment_panel()->key_button(QStringLiteral("7"))->click();
        QCOMPARE(QApplication::focusWidget(), w.payment_panel()->paid_field());
        w.barcode_field()->setFocus();
        w.payment_panel()->quick_cash_buttons()[0]->click();
        QCOMPARE(QApplication::focusWidget(), w.payment_panel()->paid_field());
    }

    void showing_the_screen_reflows_the_grid()
    {
        for (int i = 0; i < 3; ++i)
            test::add_product({ .name = QStringLiteral("P%1").arg(i) });
        SaleWindow w(admin_);
        w.resize(1920, 1080);
        w.show();
        // Taken from the viewport after showing, as the space for tiles is what remains beside the
        // other panels, not the full 1920 pixels.
        const int expected = ui::ProductGrid::columns_for_width(w.product_grid()->viewport()->width());
        // Guards the test itself: a new window starts with 3 columns, so an expected value of 3
        // would pass without any reflow.
        QVERIFY(expected > 3);
        QTRY_COMPARE(w.grid_columns(), expected);
    }

    void theme_button_switches_the_look()
    {
        SaleWindow w(admin_);
        // The button shows the mode it would switch to, not the current one: a sun while the look
        // is dark, a moon while it is light.
        QCOMPARE(w.theme_button()->text(), QStringLiteral("☀️"));
        QCOMPARE(w.theme_button()->toolTip(), QStringLiteral("Switch to light theme"));
        w.theme_button()->click();
        QCOMPARE(get_theme_mode(), QStringLiteral("light"));
        // The style sheet is set on the whole application, so the switch reaches every window and
        // not just this screen.
        QCOMPARE(qApp->styleSheet(), get_stylesheet(QStringLiteral("light")));
        QCOMPARE(w.theme_button()->text(), QStringLiteral("🌙"));
        QCOMPARE(w.theme_button()->toolTip(), QStringLiteral("Switch to dark theme"));
        w.theme_button()->click();
        QCOMPARE(get_theme_mode(), QStringLiteral("dark"));
        QCOMPARE(qApp->styleSheet(), get_stylesheet(QStringLiteral("dark")));
        QCOMPARE(w.theme_button()->text(), QStringLiteral("☀️"));
        // Two switches leave a single settings row: the mode is updated in place and not added
        // again with each click.
        QCOMPARE(test::count_rows("store_settings"), 1);
    }

    void menu_button_calls_the_sidebar_toggle()
    {
        // Declared before the window because the callback holds a reference to it and must not
        // outlive it.
        int calls = 0;
        SaleWindow w(admin_, [&calls] { ++calls; });
        w.menu_button()->click();
        QCOMPARE(calls, 1);
        // The toggle callback is optional, so the button has to cope with having none.
        SaleWindow without(admin_);
        without.menu_button()->click(); // nothing to call, nothing happens
    }

    void shortcuts_are_registered()
    {
        SaleWindow w(admin_);
        QStringList keys;
        // Looks at every shortcut below the window. Each must have window scope, so that it works
        // whichever child has the focus, but not from other windows. The keys are only checked for
        // being registered, not pressed.
        for (const QShortcut* s : w.findChildren<QShortcut*>()) {
            QCOMPARE(s->context(), Qt::WindowShortcut);
            keys << s->key().toString();
        }
        QVERIFY(keys.contains(QStringLiteral("F9")));
        QVERIFY(keys.contains(QStringLiteral("Ctrl+Return")));
    }

private:
    // Filled by set_up and passed to each SaleWindow as the logged-in user; the top bar shows its
    // name.
    User admin_;
};

// Supplies main() with a QApplication and runs the private slots as tests. The moc file is
// included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestSaleWindow)
#include "test_sale_window.moc"
