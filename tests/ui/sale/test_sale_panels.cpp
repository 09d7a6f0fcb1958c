/*
 * Tests the totals panel and the payment panel of the sale window, mostly through the window that
 * joins them. A case seeds products, customers or sales, builds the window for a user, acts
 * through the cart, the buttons or typed keys, and reads the labels and boxes back. An action in
 * one panel has to show in the other: a discount set in the payment panel changes the totals, and
 * the payable amount in turn decides what is due and what is change. Two cases open a second
 * database connection to play another program that writes to the file or locks it.
 */
#include "core/app/currency.h"
#include "core/db/database.h"
#include "core/sales/sale_counter.h"
#include "support/look.h"
#include "support/seed.h"
#include "support/ui_case.h"
#include "ui/sale/payment_panel.h"
#include "ui/sale/product_grid.h"
#include "ui/sale/product_tile.h"
#include "ui/sale/sale_window.h"
#include "ui/sale/totals_panel.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include <sqlite3.h>

using namespace pos;
using pos::ui::PaymentPanel;
using pos::ui::SaleWindow;

namespace {

QStringList combo_items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Price 100, quantity 3, product discount 10 %, tax 17 %.
void fill_example_cart(SaleWindow& w)
{
    // Adding the same product three times makes one cart row with quantity 3, not three rows. The
    // amounts expected elsewhere, 315.90 before and 284.31 after an overall discount of 10 %, rest
    // on these figures.
    const qint64 id = test::add_product(
        { .name = QStringLiteral("Shampoo"), .sale_price = 100, .tax_rate = 17, .discount_percent = 10 });
    for (int i = 0; i < 3; ++i)
        w.add_product_id_to_cart(id);
}

} // namespace

// Exact invoice numbers and row counts are compared without any tidying up, so the cases rely on
// the base class to start each of them with fresh data.
class TestSalePanels : public test::UiCase {
    Q_OBJECT
    void set_up() override { admin_ = test::get_user_by_name(QStringLiteral("Admin")); }

private Q_SLOTS:
    void totals_of_the_worked_example()
    {
        SaleWindow w(admin_);
        fill_example_cart(w);
        // Set through the box, as a user would, so the path from the box to the window's discount
        // and on to the totals is tested too.
        w.payment_panel()->discount_box()->setValue(10);
        QCOMPARE(w.overall_discount_pct(), 10.0);
        const ui::TotalsPanel* t = w.totals_panel();
        // Price times quantity before any discount or tax: 3 x 100.
        QCOMPARE(t->total_value()->text(), QStringLiteral("Rs. 300.00"));
        // Both discounts together: 10 % of 300 is 30.00, and 10 % of the taxed 315.90 is 31.59,
        // which makes 61.59.
        QCOMPARE(t->discount_value()->text(), QStringLiteral("Rs. 61.59"));
        // Only the product discount is taken off here: 300 - 30 = 270.
        QCOMPARE(t->sub_total_value()->text(), QStringLiteral("Rs. 270.00"));
        // Tax is worked out after the product discount but before the overall one: 17 % of 270 =
        // 45.90.
        QCOMPARE(t->tax_value()->text(), QStringLiteral("Rs. 45.90"));
        // The overall discount applies to the amount with tax: 270 + 45.90 = 315.90, less 31.59
        // leaves 284.31. Taking it off before the tax would give the same total but another tax
        // and discount line.
        QCOMPARE(t->total_payable_value()->text(), fmt_money_unbroken(284.31));
        QCOMPARE(t->item_types_label()->text(), QStringLiteral("Total Item Types: 1"));
        QCOMPARE(w.payment_panel()->total_payable_label()->text(),
            QStringLiteral("Total Payable: ") + fmt_money_unbroken(284.31));
        // The payment panel shows the overall discount alone, whereas the totals panel adds the
        // product discount to it.
        QCOMPARE(w.payment_panel()->discount_applied_label()->text(),
            QStringLiteral("Discount Applied: Rs. 31.59"));
        QTableWidget* table = t->cart_table();
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Shampoo"));
        QCOMPARE(table->item(0, 0)->toolTip(), QStringLiteral("Shampoo"));
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("3"));
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("Rs. 100.00"));
        // The row total has the product discount and the tax in it but not the overall discount,
        // which belongs to the sale and not to a row.
        QCOMPARE(table->item(0, 3)->text(), QStringLiteral("Rs. 315.90"));

        // With the old text selected, the first key replaces it instead of being added to it.
        w.payment_panel()->paid_field()->selectAll();
        QTest::keyClicks(w.payment_panel()->paid_field(), QStringLiteral("300"));
        QCOMPARE(w._paid_amount_value(), 300.0);
        QCOMPARE(w.payment_panel()->due_value()->text(), fmt_money_unbroken(0.00));
        // 300 - 284.31 = 15.69 is given back, so nothing is due.
        QCOMPARE(w.payment_panel()->change_value()->text(), fmt_money_unbroken(15.69));
        w.set_paid_text(QStringLiteral("200"));
        // 284.31 - 200 = 84.31 is still owed, so there is no change. The shortfall must not appear
        // as a negative change.
        QCOMPARE(w.payment_panel()->due_value()->text(), fmt_money_unbroken(84.31));
        QCOMPARE(w.payment_panel()->change_value()->text(), fmt_money_unbroken(0.00));
    }

    void full_overall_discount_leaves_nothing_to_pay()
    {
        SaleWindow w(admin_);
        fill_example_cart(w);
        w.set_overall_discount(100);
        // The discount was set on the window, so this checks the way back: the box has to follow.
        QCOMPARE(w.payment_panel()->discount_box()->value(), 100.0);
        // Against 0.0 QCOMPARE has no tolerance to speak of, so 315.90 less 100 % must come out as
        // exactly zero, with no remainder from the arithmetic.
        QCOMPARE(w._compute_totals().total_payable, 0.0);
        QCOMPARE(w.totals_panel()->total_payable_value()->text(), fmt_money_unbroken(0.00));
        QCOMPARE(w.payment_panel()->due_value()->text(), fmt_money_unbroken(0.00));
        QCOMPARE(w.payment_panel()->change_value()->text(), fmt_money_unbroken(0.00));
    }

    void empty_cart_gives_zeros()
    {
        SaleWindow w(admin_);
        // Nothing has been added or refreshed; the window must have brought its labels up to date
        // while it was built.
        const Totals t = w._compute_totals();
        QCOMPARE(t.total_payable, 0.0);
        QCOMPARE(w.totals_panel()->total_value()->text(), QStringLiteral("Rs. 0.00"));
        QCOMPARE(w.totals_panel()->item_types_label()->text(), QStringLiteral("Total Item Types: 0"));
        // The field starts with "0", not empty, which the keypad and the typing rules have to
        // allow for.
        QCOMPARE(w.payment_panel()->paid_field()->text(), QStringLiteral("0"));
        QCOMPARE(w.payment_panel()->pay_by_box()->currentText(), QStringLiteral("Cash"));
        QCOMPARE(combo_items(w.payment_panel()->pay_by_box()), (QStringList { "Cash", "Card", "Other" }));
    }

    // Keypad keys and quick cash from a starting text; each step is a key text or "+amount".
    void keypad_and_quick_cash_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        // The starting zero gives way to the first digit, then the text grows: "0", "5", "5.",
        // "5.0".
        QTest::newRow("5 . 0") << "0" << QStringList { "5", ".", "0" } << "5.0" << 5.0;
        QTest::newRow("then back twice") << "5.0" << QStringList { "⌫ Back", "⌫ Back" } << "5" << 5.0;
        // Removing the last character must leave "0" and not an empty field.
        QTest::newRow("back to nothing") << "5" << QStringList { "⌫ Back" } << "0" << 0.0;
        // A point is the exception to replacing the zero, or amounts below one could not be
        // entered.
        QTest::newRow("point on 0") << "0" << QStringList { "." } << "0." << 0.0;
        QTest::newRow("second point ignored") << "1.5" << QStringList { "." } << "1.5" << 1.5;
        QTest::newRow("digit on empty") << "" << QStringList { "7" } << "7" << 7.0;
        QTest::newRow("C") << "123.4" << QStringList { "C" } << "0" << 0.0;
        // The limit of two decimals holds for typed keys, as the typing rules show, but not for
        // the keypad; the longer text must still be read in full.
        QTest::newRow("third decimal still reads") << "1.23" << QStringList { "4" } << "1.234" << 1.234;
        // Quick cash adds to the amount instead of replacing it: 0 + 20 = 20, then 20 + 5 = 25.
        QTest::newRow("quick 20 then 5") << "0" << QStringList { "+20", "+5" } << "25" << 25.0;
        QTest::newRow("quick on 12.5") << "12.5" << QStringList { "+1" } << "13.5" << 13.5;
        // The sum is written as short as it can be, "2.1", with neither padding zeros nor the tail
        // a binary fraction may have.
        QTest::newRow("quick stays plain") << "0.1" << QStringList { "+2" } << "2.1" << 2.1;
        // Text that is no number counts as 0, so the sum is 0 + 100.
        QTest::newRow("quick on unreadable text") << "abc" << QStringList { "+100" } << "100" << 100.0;
        // A default number format would switch to something like 1e+08 at this size, which a
        // cashier could not read. The sum also passes the 100,000,000 that typing allows.
        QTest::newRow("large stays without exponent")
            << "99999999" << QStringList { "+100" } << "100000099" << 100000099.0;
    }
    void keypad_and_quick_cash()
    {
        QFETCH(QString, start);
        QFETCH(QStringList, steps);
        QFETCH(QString, text);
        QFETCH(double, value);
        SaleWindow w(admin_);
        PaymentPanel* p = w.payment_panel();
        // Sets the text directly, so starting texts that could not be typed, such as "abc", can be
        // tried.
        w.set_paid_text(start);
        for (const QString& step : steps) {
            if (step.startsWith(QLatin1Char('+'))) {
                const double amount = step.mid(1).toDouble();
                // The button is found by its number: "+20" becomes 20 and matches the button whose
                // text reads as 20, not the one for 2. A step that matched no button would leave
                // the text unchanged and show in the final comparison.
                for (QPushButton* b : p->quick_cash_buttons())
                    if (b->text().toDouble() == amount) b->click();
            } else {
                // The key is looked up by its caption and is null for an unknown one, so a
                // misspelt step stops the test here with its text.
                QPushButton* key = p->key_button(step);
                QVERIFY2(key, qPrintable(step));
                key->click();
            }
        }
        QCOMPARE(p->paid_field()->text(), text);
        QCOMPARE(w._paid_amount_value(), value);
    }

    void paid_text_reading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("word") << "abc" << 0.0;
        QTest::newRow("point only") << "." << 0.0;
        QTest::newRow("trailing point") << "5." << 5.0;
        // The whole text has to be a number; reading only the part before the comma would give 5.
        QTest::newRow("comma is no separator") << "5,5" << 0.0;
        QTest::newRow("infinite") << "inf" << 0.0;
        QTest::newRow("plain") << "284.31" << 284.31;
    }
    void paid_text_reading()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        // Called on the class, without a window, since reading an amount depends on the text
        // alone.
        QCOMPARE(PaymentPanel::parse_amount(text), value);
    }

    void typing_rules_of_the_paid_field_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        // The third decimal is refused as it is typed, so the amount is cut and not rounded.
        QTest::newRow("two decimals at most") << "12.345"
                                              << "12.34";
        QTest::newRow("letters refused") << "1a2"
                                         << "12";
        // Only the refused key is lost; the digit after it is still taken, so "1.2" goes on to
        // "1.23".
        QTest::newRow("no second point") << "1.2.3"
                                         << "1.23";
        QTest::newRow("no minus") << "-5"
                                  << "5";
        // The first nine digits make exactly 100,000,000, which is still allowed; the tenth would
        // go past it.
        QTest::newRow("up to 100,000,000") << "1000000009"
                                           << "100000000";
        // The zero goes when the 3 arrives, and the zeros after the 3 count as part of the number.
        QTest::newRow("leading zeros dropped") << "0300"
                                               << "300";
        QTest::newRow("zero point kept") << "0.5"
                                         << "0.5";
    }
    void typing_rules_of_the_paid_field()
    {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        SaleWindow w(admin_);
        QLineEdit* paid = w.payment_panel()->paid_field();
        // Empties the field first, so that the starting "0" plays no part in these rows.
        paid->clear();
        // Keys are sent one at a time, so each passes the field's rules against the text so far.
        // Setting the text in one go would not test this.
        QTest::keyClicks(paid, typed);
        QCOMPARE(paid->text(), text);
    }

    void typing_after_the_starting_zero_replaces_it()
    {
        SaleWindow w(admin_);
        QLineEdit* paid = w.payment_panel()->paid_field();
        QCOMPARE(paid->text(), QStringLiteral("0"));
        // Puts the cursor behind the zero with nothing selected, so it is the field's own rule,
        // not a selection, that removes the zero: "0" and "3" make "3", not "03".
        paid->end(false);
        QTest::keyClicks(paid, QStringLiteral("300"));
        QCOMPARE(paid->text(), QStringLiteral("300"));
        QCOMPARE(w._paid_amount_value(), 300.0);
    }

    void cash_fills_the_exact_amount()
    {
        SaleWindow w(admin_);
        fill_example_cart(w);
        w.set_overall_discount(10);
        // Card is chosen first, so the switch back to Cash can be seen to come from the button.
        w.payment_panel()->pay_by_box()->setCurrentText(QStringLiteral("Card"));
        w.payment_panel()->cash_button()->click();
        // The amount is filled in as a bare number without currency sign or grouping, the form in
        // which the field is read back.
        QCOMPARE(w.payment_panel()->paid_field()->text(), QStringLiteral("284.31"));
        QCOMPARE(w.payment_panel()->pay_by_box()->currentText(), QStringLiteral("Cash"));
        QCOMPARE(w.payment_panel()->due_value()->text(), fmt_money_unbroken(0.00));
        QCOMPARE(w.payment_panel()->change_value()->text(), fmt_money_unbroken(0.00));
    }

    void permissions_gate_discount_and_clear_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("discount");
        QTest::addColumn<bool>("clear");
        QTest::newRow("admin") << "Admin" << true << true;
        // A cashier lacks both rights. The disabled controls stay on the screen.
        QTest::newRow("cashier") << "Cashier" << false << false;
    }
    void permissions_gate_discount_and_clear()
    {
        QFETCH(QString, user);
        QFETCH(bool, discount);
        QFETCH(bool, clear);
        SaleWindow w(test::get_user_by_name(user));
        QCOMPARE(w.payment_panel()->discount_box()->isEnabled(), discount);
        QCOMPARE(w.payment_panel()->clear_button()->isEnabled(), clear);
        // These buttons must work for both users, so a missing right may not disable more than it
        // covers.
        for (QPushButton* b : { w.payment_panel()->cash_button(), w.payment_panel()->save_button(),
                 w.payment_panel()->complete_button(), w.payment_panel()->print_button(),
                 w.payment_panel()->split_button() })
            QVERIFY(b->isEnabled());
        // The screen itself may still set the discount (a resumed held sale).
        fill_example_cart(w);
        // The limit is on the control, not on the value: the call works for the cashier too, whose
        // discount box is disabled, and gives the admin's total of 284.31.
        w.set_overall_discount(10);
        QCOMPARE(w.overall_discount_pct(), 10.0);
        QCOMPARE(w.totals_panel()->total_payable_value()->text(), fmt_money_unbroken(284.31));
    }

    void buttons_captions_and_names()
    {
        SaleWindow w(admin_);
        PaymentPanel* p = w.payment_panel();
        struct Expect {
            QPushButton* button;
            const char* text;
            const char* colour;
            const char* tooltip;
        };
        // The list type is spelt out because a range-based for cannot deduce a type from nested
        // braces.
        for (const Expect& e : std::initializer_list<Expect> {
                 { p->cash_button(), "Cash", "#16a34a", "Set Pay By = Cash and fill exact amount due" },
                 { p->save_button(), "Save", "#6b7280", "Hold this sale for later (Only Save)" },
                 { p->clear_button(), "Clear", "#ef4444", "Clear Cart" },
                 { p->complete_button(), "Complete (F9)", "#dc2626",
                     "Complete and Preview receipt — shortcut: F9" },
                 { p->print_button(), "Print (Ctrl+↵)", "#6b7280", "Print + Enter — finalize immediately" },
                 { p->split_button(), "Split Payment", "#2f6fed",
                     "Pay with multiple tenders (e.g. part cash, part card)" },
                 { w.totals_panel()->remove_button(), "Remove", "#ef4444", "" },
             }) {
            // Captions and tooltips hold characters outside Latin-1, such as the arrow in
            // "Ctrl+↵", so they must be read as UTF-8.
            QCOMPARE(e.button->text(), QString::fromUtf8(e.text));
            QCOMPARE(test::shown_background(e.button), QLatin1String(e.colour));
            QCOMPARE(e.button->toolTip(), QString::fromUtf8(e.tooltip));
        }
        QCOMPARE(w.totals_panel()->edit_qty_button()->text(), QStringLiteral("Edit Qty"));
        QStringList keys;
        for (QPushButton* b : p->keypad_buttons()) {
            keys << b->text();
            QCOMPARE(b->objectName(), QStringLiteral("keypadButton"));
            // A button that took the focus would pull it away from the paid field, and typing
            // after a tap would go astray.
            QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        }
        // keypad_buttons() has to keep this order. The captions double as the names by which
        // key_button() finds a key.
        QCOMPARE(
            keys, (QStringList { "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "0", "C", "⌫ Back" }));
        // This key empties the paid amount only; the button that clears the cart has the tooltip
        // "Clear Cart".
        QCOMPARE(p->key_button(QStringLiteral("C"))->toolTip(), QStringLiteral("Clear"));
        QStringList quick;
        for (QPushButton* b : p->quick_cash_buttons()) {
            quick << b->text();
            QCOMPARE(b->objectName(), QStringLiteral("denomButton"));
            QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        }
        // The captions are bare numbers, which the quick cash test relies on when it reads them as
        // amounts.
        QCOMPARE(quick, (QStringList { "1", "2", "5", "10", "20", "50", "100" }));
        // Two labels of the window share this object name, one in each panel, so a search from the
        // window by that name finds more than one.
        QCOMPARE(p->total_payable_label()->objectName(), QStringLiteral("totalPayableValue"));
        QCOMPARE(w.totals_panel()->total_payable_value()->objectName(), QStringLiteral("totalPayableValue"));
        QCOMPARE(w.findChildren<QLabel*>(QStringLiteral("totalsLine")).size(), 4);
        QCOMPARE(w.findChildren<QLabel*>(QStringLiteral("totalsLineValue")).size(), 4);
        QVERIFY(p->minimumHeight() >= 250);
        QCOMPARE(w.totals_panel()->minimumWidth(), 350);
        QCOMPARE(w.totals_panel()->maximumWidth(), 430);
    }

    void item_types_stand_8px_apart()
    {
        SaleWindow w(admin_);
        w.resize(1280, 760);
        w.show();
        // Positions are only meaningful after the window has been laid out on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const ui::TotalsPanel* t = w.totals_panel();
        const QLabel* payable = t->total_payable_value();
        const QLabel* types = t->item_types_label();
        const QLabel* next = t->next_invoice_label();
        // The space above is measured to the label's contents, so a margin inside the label counts
        // as space; y() values can be set against each other because the labels lie in the same
        // panel. With a plain gap of 6 px on both sides and an inner margin of 8, above is 14 and
        // below is 6.
        const int above = types->y() + types->contentsRect().top() - (payable->y() + payable->height());
        const int below = next->y() - (types->y() + types->height());
        // The difference is compared, not the gaps themselves, so the general spacing may change
        // without breaking this.
        QCOMPARE(above - below, 8);
    }

    void cart_table_columns()
    {
        SaleWindow w(admin_);
        QTableWidget* table = w.totals_panel()->cart_table();
        QStringList headers;
        for (int c = 0; c < table->columnCount(); ++c)
            headers << table->horizontalHeaderItem(c)->text();
        QCOMPARE(headers, (QStringList { "Item", "Qty", "Unit", "Total" }));
        QHeaderView* h = table->horizontalHeader();
        // The item column takes the room the other columns leave, so a wider amount column makes
        // the name narrower and not the table wider.
        QCOMPARE(h->sectionResizeMode(0), QHeaderView::Stretch);
        QCOMPARE(h->sectionResizeMode(1), QHeaderView::Fixed);
        QCOMPARE(h->sectionSize(1), 58);
        QCOMPARE(h->minimumSectionSize(), 45);
        QVERIFY(!table->verticalHeader()->isVisible() || table->verticalHeader()->isHidden());
        QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
        // Nothing can be scrolled sideways, so a long name has to end in an ellipsis on one line;
        // the whole name is in the item's tooltip.
        QCOMPARE(table->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(!table->wordWrap());
        QCOMPARE(table->textElideMode(), Qt::ElideRight);
    }

    // A label that wraps may break before an amount, never between its symbol and its number.
    void amounts_never_break_inside()
    {
        const qint64 id = test::add_product({ .name = QStringLiteral("Sofa"), .sale_price = 2040.2 });
        SaleWindow w(admin_);
        w.add_product_id_to_cart(id);
        for (QLabel* label : { w.payment_panel()->total_payable_label(), w.payment_panel()->due_value(),
                 w.payment_panel()->change_value(), w.totals_panel()->total_payable_value() }) {
            // U+00A0 is the no-break space, at which a wrapping label may not start a new line.
            QVERIFY2(
                label->text().contains(QStringLiteral("Rs.") + QChar(0x00A0)), qPrintable(label->text()));
            // An ordinary space after the symbol would allow the break, so it may not occur
            // anywhere in the text.
            QVERIFY2(!label->text().contains(QStringLiteral("Rs. ")), qPrintable(label->text()));
        }
    }

    // Unit and Total fit their widest amount and are right-aligned, so prices read down a column.
    void cart_amounts_fit_and_align_right()
    {
        const qint64 cheap = test::add_product({ .name = QStringLiteral("Gum"), .sale_price = 5 });
        const qint64 dear = test::add_product({ .name = QStringLiteral("Caviar"), .sale_price = 123456.78 });
        SaleWindow w(admin_);
        w.resize(1280, 760);
        w.show();
        // The cheap product goes in first, so the columns have to widen when the dear one arrives.
        w.add_product_id_to_cart(cheap);
        for (int i = 0; i < 3; ++i)
            w.add_product_id_to_cart(dear);
        QTableWidget* table = w.totals_panel()->cart_table();
        // 3 x 123,456.78 = 370,370.34, the widest amount in the table.
        QCOMPARE(table->item(1, 3)->text(), QStringLiteral("Rs. 370,370.34"));
        for (int c : { 2, 3 }) {
            for (int r = 0; r < table->rowCount(); ++r) {
                QCOMPARE(
                    Qt::Alignment(table->item(r, c)->textAlignment()), Qt::AlignRight | Qt::AlignVCenter);
                // Measured in the font the amount is shown in (smaller where the column is crowded).
                const QVariant font = table->item(r, c)->data(Qt::FontRole);
                // An item without a font of its own gives an invalid value and is drawn in the
                // table's font.
                const QFontMetrics fm(font.isValid() ? font.value<QFont>() : table->font());
                // The column must be wider than the text, not merely as wide, or the amount could
                // be shortened with an ellipsis.
                QVERIFY2(table->columnWidth(c) > fm.horizontalAdvance(table->item(r, c)->text()),
                    qPrintable(table->item(r, c)->text()));
            }
        }
        // The name stays on the left: masking out the right-align flag must leave nothing.
        QCOMPARE(Qt::Alignment(table->item(0, 0)->textAlignment()) & Qt::AlignRight, Qt::Alignment());
    }

    void next_invoice_counts_the_sales()
    {
        const qint64 id = test::add_product({ .name = QStringLiteral("Gum"), .sale_price = 5 });
        test::add_sale(QStringLiteral("INV-0"), { { id, 1 } });
        SaleWindow w(admin_);
        // The number is one more than the count of recorded sales and is not taken from the
        // invoice texts: one sale gives 2.
        QCOMPARE(w.totals_panel()->next_invoice_label()->text(), QStringLiteral("Next Invoice #: 2"));
        test::add_sale(QStringLiteral("INV-1"), { { id, 1 } });
        test::add_sale(QStringLiteral("INV-2"), { { id, 2 } });
        // Recorded as this program's checkout records them, so counted at the next refresh.
        note_sale_committed();
        // The window counts again only after a sale has been noted; three sales then give 4.
        // Without the note the refresh would keep the number it had.
        w.refresh_totals_only();
        QCOMPARE(w.totals_panel()->next_invoice_label()->text(), QStringLiteral("Next Invoice #: 4"));
    }

    void other_tills_sales_show_without_a_keystroke()
    {
        test::add_product({ .name = QStringLiteral("Gum"), .sale_price = 5, .stock_qty = 10 });
        SaleWindow w(admin_);
        QCOMPARE(w.totals_panel()->next_invoice_label()->text(), QStringLiteral("Next Invoice #: 1"));
        QCOMPARE(w.product_grid()->tile(0)->stock_label()->text(), QStringLiteral("Stock: 10"));
        // Another till's sale: written by another connection, and this process hears nothing of it.
        sqlite3* other = open_direct_connection(DB_PATH());
        // Sale and stock change are committed together, so the window cannot see one without the
        // other. The update has no condition, as there is just one product.
        exec_direct(other,
            "BEGIN; INSERT INTO sales (invoice_no, cashier_id, subtotal, tax_total, discount_total, "
            "grand_total, payment_status) VALUES ('INV-OTHER', 1, 5, 0, 0, 5, 'paid'); "
            "UPDATE products SET stock_qty = 7; COMMIT");
        sqlite3_close(other);
        // The window has to notice the change on its own while the event loop runs. The longer
        // limit of 10 seconds leaves time for that.
        QTRY_COMPARE_WITH_TIMEOUT(
            w.totals_panel()->next_invoice_label()->text(), QStringLiteral("Next Invoice #: 2"), 10000);
        // Checked without a further wait: the tile must be up to date by the time the new invoice
        // number shows.
        QCOMPARE(w.product_grid()->tile(0)->stock_label()->text(), QStringLiteral("Stock: 7"));
    }

    // A refresh does not count the sales again when nothing was recorded: another program's lock on the
    // file then costs the paid field's keystrokes nothing, and a checkout still reports the lock.
    void keystrokes_do_not_wait_on_a_locked_database()
    {
        const qint64 id = test::add_product({ .name = QStringLiteral("Gum"), .sale_price = 5 });
        SaleWindow w(admin_);
        w.add_product_id_to_cart(id);
        sqlite3* other = open_direct_connection(DB_PATH());
        // Takes the lock at once, where a plain BEGIN would wait for the first access, and holds
        // it until the rollback.
        exec_direct(other, "BEGIN EXCLUSIVE");
        // Stands for typing 100 key by key; each text refreshes the amounts while the file is
        // locked.
        for (const char* text : { "1", "10", "100" })
            w.set_paid_text(QString::fromLatin1(text));
        // Counting under the lock would have failed with "database is locked" and shown no number.
        QCOMPARE(w.totals_panel()->next_invoice_label()->text(), QStringLiteral("Next Invoice #: 1"));
        QCOMPARE(w.totals_panel()->next_invoice_label()->toolTip(), QString());
        // The lock is released before the window is destroyed, so that nothing that runs
        // afterwards meets it.
        exec_direct(other, "ROLLBACK");
        sqlite3_close_v2(other);
    }

    void customer_list()
    {
        test::add_customer(QStringLiteral("zoe"));
        test::add_customer(QStringLiteral("Bilal"));
        // An inactive customer stays in the table but must not be offered.
        test::add_customer(QStringLiteral("Gone"), false);
        SaleWindow w(admin_);
        QComboBox* box = w.payment_panel()->customer_box();
        QStringList expected { "Walk-in Customer" };
        // The first entry is the walk-in customer and the last one adds a new customer, so the
        // loop takes only the stored customers between them.
        for (int i = 1; i < box->count() - 1; ++i)
            expected << box->itemText(i);
        QVERIFY(!expected.contains(QStringLiteral("Gone")));
        QVERIFY(expected.indexOf(QStringLiteral("Bilal")) < expected.indexOf(QStringLiteral("zoe")));
        QCOMPARE(box->itemText(box->count() - 1), QStringLiteral("+ Add New Customer…"));
        // A walk-in has a name to show but no id, so a sale to one can be told from a sale to a
        // stored customer.
        QCOMPARE(w._current_customer(),
            (std::pair<std::optional<qint64>, QString> { std::nullopt, "Walk-in Customer" }));
        box->setCurrentIndex(box->findText(QStringLiteral("Bilal")));
        QCOMPARE(w._current_customer().second, QStringLiteral("Bilal"));
        QVERIFY(w._current_customer().first.has_value());
        QVERIFY(prompts().calls.empty()); // choosing a customer asks nothing
    }

    void adding_a_customer_data()
    {
        QTest::addColumn<QVariant>("name");
        QTest::addColumn<QVariant>("phone");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QVariant>("stored_phone");
        // An empty QVariant stands for a cancelled prompt, which is not the same as an accepted
        // but blank text. Both leave the walk-in customer chosen.
        QTest::newRow("cancelled") << QVariant() << QVariant() << "Walk-in Customer" << QVariant();
        QTest::newRow("blank name") << QVariant("   ") << QVariant() << "Walk-in Customer" << QVariant();
        QTest::newRow("name and phone")
            << QVariant("  Amina  ") << QVariant(" 0300 ") << "Amina" << QVariant("0300");
        // Cancelling the phone prompt does not cancel the customer: the name was already given, so
        // the row is added without a number.
        QTest::newRow("phone cancelled") << QVariant("Amina") << QVariant() << "Amina" << QVariant();
        QTest::newRow("phone empty") << QVariant("Amina") << QVariant("  ") << "Amina" << QVariant();
    }
    void adding_a_customer()
    {
        QFETCH(QVariant, name);
        QFETCH(QVariant, phone);
        QFETCH(QString, chosen);
        QFETCH(QVariant, stored_phone);
        test::add_customer(QStringLiteral("Bilal"));
        test::add_customer(QStringLiteral("Zafar"));
        SaleWindow w(admin_);
        QComboBox* box = w.payment_panel()->customer_box();
        // Starting from Zafar shows that a cancelled entry falls back to the walk-in customer and
        // not to the choice made before.
        box->setCurrentIndex(box->findText(QStringLiteral("Zafar"))); // a customer chosen before
        const qint64 before = test::count_rows("customers");
        // The answers are queued in the order of the prompts and before the choice is made,
        // because setCurrentIndex() brings up the prompts before it returns.
        prompts().answer(name);
        prompts().answer(phone);
        // The last entry is an action and not a customer; choosing it starts the dialogue.
        box->setCurrentIndex(box->count() - 1);
        QCOMPARE(prompts().calls.at(0).title, QStringLiteral("Add New Customer"));
        QCOMPARE(prompts().calls.at(0).text, QStringLiteral("Customer name:"));
        QCOMPARE(box->currentText(), chosen);
        QCOMPARE(box->itemText(box->count() - 1), QStringLiteral("+ Add New Customer…"));
        if (chosen == QLatin1String("Walk-in Customer")) {
            // Without a usable name the phone is never asked for, so the second queued answer
            // stays unused.
            QCOMPARE(prompts().calls.size(), size_t(1));
            QCOMPARE(test::count_rows("customers"), before);
            QCOMPARE(w._current_customer().first, std::nullopt);
            return;
        }
        QCOMPARE(prompts().calls.at(1).text, QStringLiteral("Phone (optional):"));
        QCOMPARE(test::count_rows("customers"), before + 1);
        // value() throws when there is no id, so this also requires that the new customer has
        // become the chosen one.
        const qint64 id = w._current_customer().first.value();
        // Reads the row back from the database, as the box alone would not prove that it was
        // stored.
        Session s = get_session();
        Query q
            = s.query(QStringLiteral("SELECT name, phone, is_active FROM customers WHERE id = ?"), { id });
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Amina"));
        // A missing or blank phone must come back as an empty QVariant, that is as NULL and not as
        // an empty string.
        QCOMPARE(q.value(1), stored_phone);
        QCOMPARE(q.value(2).toInt(), 1);
        // Listed in name order.
        QVERIFY(box->findText(QStringLiteral("Amina")) < box->findText(QStringLiteral("Bilal")));
    }

private:
    // Loaded again by set_up(), since the user must exist in the database before a window can be
    // built for it.
    User admin_;
};

// Makes a test program of its own with its own main(), so it cannot be linked together with
// another test that uses this macro.
QTEST_MAIN(TestSalePanels)
#include "test_sale_panels.moc"
