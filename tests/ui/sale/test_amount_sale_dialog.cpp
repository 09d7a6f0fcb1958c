/*
 * Checks the dialog that sells loose goods by money or by weight, where typing in either box fills
 * the other. The dialog holds a quantity finer than the three decimals it shows, and that finer
 * value is what it hands back, so the line's total matches the amount typed. Cases build a
 * product, type into a box key by key and read the other box, the note below and the quantity. Its
 * calculations are also compared with qty_for_amount and with the total of a cart line.
 */
#include "core/app/currency.h"
#include "core/sales/amount_pricing.h"
#include "core/sales/cart.h"
#include "support/look.h"
#include "support/ui_case.h"
#include "ui/sale/amount_sale_dialog.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace pos;
using pos::ui::AmountSaleDialog;

namespace {

// A product with 100 in stock and a kg unit unless told otherwise. Passing nullopt leaves the unit
// out altogether, while an empty code still gives a unit with a name; the label cases need both.
Product loose(double price, double stock = 100.0, std::optional<QString> unit_code = QStringLiteral("kg"))
{
    Product p;
    p.id = 7;
    p.name = QStringLiteral("Basmati Rice");
    p.sale_price = price;
    p.stock_qty = stock;
    p.sell_by_amount = true;
    if (unit_code) p.unit = Unit { 1, QStringLiteral("Kilogram"), unit_code };
    return p;
}

// Types into a number box as a cashier does: the whole text replaced, one key at a time.
void type_into(QDoubleSpinBox* box, const QString& text)
{
    // Real key events make the dialog recalculate after every key, which setting the value once
    // would not test.
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, text);
}

// Compares the colour the label is actually shown in, so the note's state is checked as the user
// sees it.
bool note_is(const AmountSaleDialog& d, const char* colour)
{
    return test::shown_text_colour(d.note_label()) == QLatin1String(colour);
}

} // namespace

class TestAmountSaleDialog : public test::UiCase {
    Q_OBJECT
private Q_SLOTS:
    void layout_and_texts()
    {
        AmountSaleDialog d(nullptr, loose(270, 12.5));
        QCOMPARE(d.windowTitle(), QStringLiteral("Sell by amount — Basmati Rice"));
        QVERIFY(d.minimumWidth() >= 380);
        QCOMPARE(
            d.info_label()->text(), QStringLiteral("Price: Rs. 270.00 per kg    |    In stock: 12.5 kg"));
        QCOMPARE(d.amount_box()->prefix(), get_currency_symbol());
        QCOMPARE(d.amount_box()->decimals(), 2);
        QCOMPARE(d.amount_box()->maximum(), 10000000.0);
        QCOMPARE(d.qty_box()->suffix(), QStringLiteral(" kg"));
        QCOMPARE(d.qty_box()->decimals(), 3);
        QStringList quick;
        for (QPushButton* b : d.quick_buttons()) {
            quick << b->text();
            QCOMPARE(b->objectName(), QStringLiteral("denomButton"));
            // Without focus of their own, the quick buttons leave the keyboard in the number box
            // when clicked.
            QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        }
        QCOMPARE(quick, (QStringList { "50", "100", "200", "500", "1000" }));
        QCOMPARE(d.note_label()->text(), QStringLiteral("Enter an amount or a quantity."));
        QVERIFY(note_is(d, "#8b95a3"));
    }

    void unit_label_falls_back_data()
    {
        QTest::addColumn<bool>("has_unit");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("label");
        QTest::newRow("code") << true << "kg"
                              << "kg";
        QTest::newRow("empty code uses the name") << true << ""
                                                  << "Kilogram";
        QTest::newRow("no unit") << false << ""
                                 << "unit";
    }
    void unit_label_falls_back()
    {
        QFETCH(bool, has_unit);
        QFETCH(QString, code);
        QFETCH(QString, label);
        // An empty code is still passed as a code; only has_unit = false turns into nullopt, so
        // the last two rows reach different fallbacks.
        Product p = loose(10, 100, has_unit ? std::optional(code) : std::nullopt);
        QCOMPARE(AmountSaleDialog::unit_label(p), label);
        AmountSaleDialog d(nullptr, p);
        QVERIFY(d.info_label()->text().endsWith(QStringLiteral("In stock: 100 ") + label));
        QCOMPARE(d.qty_box()->suffix(), QLatin1Char(' ') + label);
        // 25 at 10.00 each gives 2.5, and the label has to appear in both places of the note.
        type_into(d.amount_box(), QStringLiteral("25"));
        QCOMPARE(d.note_label()->text(), QStringLiteral("2.5 %1 at Rs. 10.00 per %1").arg(label));
    }

    // The amount typed key by key; the quantity follows with six decimals kept and three shown.
    void amount_fills_quantity_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("discount");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("shown");
        QTest::addColumn<QString>("note");
        // 200 / 270 = 0.7407407..., kept as 0.740741 and shown as 0.741.
        QTest::newRow("270 a kg, 200 spent")
            << 270.0 << 0.0 << "200" << 0.740741 << 0.741 << "0.741 kg at Rs. 270.00 per kg";
        // At the normal price 950 buys only 9.5, short of the tier at 10. At the tier price it
        // buys 950 / 90 = 10.56, which does reach it, so the lower price applies.
        QTest::newRow("tier price once the tier is reached")
            << 100.0 << 0.0 << "950" << 10.555556 << 10.556 << "10.556 kg at Rs. 90.00 per kg";
        // 850 / 90 = 9.44 would not reach 10 even at the tier price, so the normal price stays:
        // 850 / 100 = 8.5.
        QTest::newRow("below the tier")
            << 100.0 << 0.0 << "850" << 8.5 << 8.5 << "8.5 kg at Rs. 100.00 per kg";
        // Half off makes a kilogram cost 50, so 100 buys 2. The note still names the price before
        // the discount.
        QTest::newRow("discount counted in")
            << 100.0 << 50.0 << "100" << 2.0 << 2.0 << "2 kg at Rs. 100.00 per kg";
        // With a price of zero no quantity follows from an amount; the result is 0 and the opening
        // hint stays.
        QTest::newRow("100 % discount buys nothing")
            << 100.0 << 100.0 << "500" << 0.0 << 0.0 << "Enter an amount or a quantity.";
    }
    void amount_fills_quantity()
    {
        QFETCH(double, price);
        QFETCH(double, discount);
        QFETCH(QString, typed);
        QFETCH(double, qty);
        QFETCH(double, shown);
        QFETCH(QString, note);
        Product p = loose(price);
        p.discount_percent = discount;
        // The tier starts at 10 and costs 90. Only the rows priced at 100 get it, so the 270 row
        // tests plain division.
        if (price == 100.0) p.volume_tiers.push_back({ 1, p.id, 10, 90 });
        AmountSaleDialog d(nullptr, p);
        type_into(d.amount_box(), typed);
        QCOMPARE(d.amount_box()->value(), typed.toDouble());
        QCOMPARE(d.qty(), qty);
        QCOMPARE(d.qty_box()->value(), shown);
        QCOMPARE(d.note_label()->text(), note);
    }

    void following_every_keystroke()
    {
        AmountSaleDialog d(nullptr, loose(270));
        type_into(d.amount_box(), QStringLiteral("2"));
        // Already the first key counts: the quantity is the one for 2, before the zeros make it
        // 200.
        QCOMPARE(d.qty(), qty_for_amount(loose(270), 2));
        QTest::keyClicks(d.amount_box(), QStringLiteral("00"));
        QCOMPARE(d.qty(), 0.740741);
        type_into(d.qty_box(), QStringLiteral("0.5"));
        // Now the quantity leads: 0.5 x 270 = 135. The 0.740741 kept from the amount must give way
        // to the typed 0.5.
        QCOMPARE(d.amount_box()->value(), 135.0);
        QCOMPARE(d.qty(), 0.5);
        QCOMPARE(d.note_label()->text(), QStringLiteral("0.5 kg at Rs. 270.00 per kg"));
        QVERIFY(note_is(d, "#4ade80"));
    }

    void accepting_returns_the_unrounded_quantity()
    {
        AmountSaleDialog d(nullptr, loose(270));
        d.show();
        type_into(d.amount_box(), QStringLiteral("200"));
        QTest::keyClick(d.amount_box(), Qt::Key_Return);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.get_data(), 0.740741);
        // 0.740741 x 270 rounds to 200.00, whereas the 0.741 in the box would charge 200.07.
        QCOMPARE(fmt_money(CartLine(loose(270), d.get_data()).line_total()), QStringLiteral("Rs. 200.00"));
    }

    // At a high unit price the line still charges the amount typed, to the cent.
    void high_unit_price_charges_the_amount_asked()
    {
        AmountSaleDialog d(nullptr, loose(12345.67));
        d.show();
        type_into(d.amount_box(), QStringLiteral("8193.26"));
        QTest::keyClick(d.amount_box(), Qt::Key_Return);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // Six decimals are too coarse at this price: 0.663654 comes to 8,193.25 and 0.663655 to
        // 8,193.27. The seventh decimal gives 8,193.26.
        QCOMPARE(d.get_data(), 0.6636545);
        QCOMPARE(
            fmt_money(CartLine(loose(12345.67), d.get_data()).line_total()), QStringLiteral("Rs. 8,193.26"));
    }

    void editing_a_line_starts_from_its_quantity()
    {
        AmountSaleDialog d(nullptr, loose(270), 0.740741);
        QCOMPARE(d.qty_box()->value(), 0.741);
        QCOMPARE(d.amount_box()->value(), 200.0);
        // The quantity passed in survives the rounding in both boxes, so opening a line and
        // accepting it unchanged does not alter it.
        QCOMPARE(d.qty(), 0.740741);
        // The dialog is not shown here, so the box may lack real focus; focusWidget names the one
        // that would receive it.
        QVERIFY(d.amount_box()->hasFocus() || d.focusWidget() == d.amount_box());
        d.accept();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.get_data(), 0.740741);
    }

    void quick_amount_replaces_the_amount()
    {
        AmountSaleDialog d(nullptr, loose(270, 1000));
        type_into(d.amount_box(), QStringLiteral("200"));
        // Index 3 is the 500 button. It replaces the typed 200 instead of adding up to 700.
        d.quick_buttons()[3]->click();
        QCOMPARE(d.amount_box()->value(), 500.0);
        QCOMPARE(d.qty(), qty_for_amount(loose(270), 500));
        QCOMPARE(d.qty_box()->value(), 1.852);
    }

    // Asking for 3 with 2 in stock only adds a red warning to the note; the dialog still accepts
    // and returns the full 3.
    void stock_warning_still_accepts()
    {
        AmountSaleDialog d(nullptr, loose(10, 2));
        type_into(d.qty_box(), QStringLiteral("3"));
        QCOMPARE(d.note_label()->text(),
            QStringLiteral(
                "3 kg at Rs. 10.00 per kg\nOnly 2 kg in stock — check the quantity before continuing."));
        QVERIFY(note_is(d, "#f87171"));
        d.accept();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.get_data(), 3.0);
    }

    // An amount of 0 is no obstacle when the discount makes the goods free: acceptance depends on
    // the quantity.
    void full_discount_quantity_can_be_accepted()
    {
        Product p = loose(100);
        p.discount_percent = 100;
        AmountSaleDialog d(nullptr, p);
        type_into(d.qty_box(), QStringLiteral("2"));
        QCOMPARE(d.amount_box()->value(), 0.0);
        d.accept();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.get_data(), 2.0);
    }

    void zero_quantity_keeps_the_dialog_open()
    {
        AmountSaleDialog d(nullptr, loose(270));
        // The dialog has to be shown first, or the visibility check could not tell a refused
        // accept from a dialog that was never open.
        d.show();
        d.accept();
        QVERIFY(d.isVisible());
        // Rejected is also the result a QDialog starts with, so this shows that accept did not go
        // through, not that the dialog was cancelled.
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(d.note_label()->text(), QStringLiteral("Enter an amount or a quantity greater than zero."));
        QVERIFY(note_is(d, "#f87171"));
    }
};

QTEST_MAIN(TestAmountSaleDialog)
#include "test_amount_sale_dialog.moc"
