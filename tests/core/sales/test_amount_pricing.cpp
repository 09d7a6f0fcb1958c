/*
 * Checks the sums that turn quantities into money and back, on products built in memory, so no
 * database is involved. Volume tiers choose a unit price, discount and tax are applied to it, and
 * the same kind of product is then asked which quantity a given amount buys. Cart totals and the
 * printed form of a quantity are checked as well. A function ending in _data fills the table whose
 * rows the function without that suffix reads with QFETCH.
 */
#include "core/sales/amount_pricing.h"
#include "core/sales/cart.h"

#include <QtTest>

using namespace pos;

// Test tables keep their cells through Qt's meta-type system, so the tier list type is declared
// for addColumn and QFETCH.
Q_DECLARE_METATYPE(QList<QPointF>)

namespace {

// A product in memory; tiers as (min_qty, unit_price) points, kept in the order given.
Product product(double base, const QList<QPointF>& tiers = {}, double discount = 0.0, double tax = 0.0)
{
    Product p;
    p.id = 1;
    p.name = QStringLiteral("Item");
    p.sale_price = base;
    p.discount_percent = discount;
    p.tax_rate = tax;
    qint64 id = 1;
    for (const QPointF& t : tiers)
        p.volume_tiers.push_back({ .id = id++, .product_id = 1, .min_qty = t.x(), .unit_price = t.y() });
    return p;
}

// Next to a base price of 100 this means 100 below 5 units, 95 from 5 and 90 from 10.
const QList<QPointF> TIERS_5_10 { { 5, 95 }, { 10, 90 } };

} // namespace

class TestAmountPricing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void price_for_qty_data()
    {
        QTest::addColumn<QList<QPointF>>("tiers");
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("expected");
        QTest::newRow("no tiers, small") << QList<QPointF> {} << 0.25 << 100.0;
        QTest::newRow("no tiers, large") << QList<QPointF> {} << 1000.0 << 100.0;
        QTest::newRow("below first tier") << TIERS_5_10 << 4.99 << 100.0;
        QTest::newRow("at first tier") << TIERS_5_10 << 5.0 << 95.0;
        // 9.999 must not be rounded to 10 before it is compared with a minimum.
        QTest::newRow("between tiers") << TIERS_5_10 << 9.999 << 95.0;
        QTest::newRow("at second tier") << TIERS_5_10 << 10.0 << 90.0;
        QTest::newRow("above last tier") << TIERS_5_10 << 250.0 << 90.0;
        // 12 meets both minimums, so taking the last match in the list would give 95.
        QTest::newRow("tier list out of order still takes the highest minimum")
            << QList<QPointF> { { 10, 90 }, { 5, 95 } } << 12.0 << 90.0;
        // A tier replaces the base price even when it costs more; the cheaper of the two is not
        // sought.
        QTest::newRow("tier dearer than base is used") << QList<QPointF> { { 10, 120 } } << 10.0 << 120.0;
        // On equal minimums the list order decides, not the price: 80 is expected although 70 is
        // lower.
        QTest::newRow("same minimum: first in list wins")
            << QList<QPointF> { { 5, 80 }, { 5, 70 } } << 6.0 << 80.0;
    }
    void price_for_qty()
    {
        QFETCH(QList<QPointF>, tiers);
        QFETCH(double, qty);
        QFETCH(double, expected);
        // The pos:: is needed because the test method of the same name hides the function inside
        // this class.
        QCOMPARE(pos::price_for_qty(product(100, tiers), qty), expected);
    }

    void net_factor_and_line_amounts()
    {
        // 10 % off and then 17 % tax: 0.9 * 1.17 = 1.053.
        QCOMPARE(net_factor(product(100, {}, 10, 17)), 1.053);
        QCOMPARE(net_factor(product(100)), 1.0);
        // A full discount leaves nothing to multiply by the tax, and qty_for_amount cannot divide
        // by such a factor; see its 100 % discount row.
        QVERIFY(net_factor(product(100, {}, 100, 17)) <= 0.0);

        // Price 100, qty 3, discount 10 %, tax 17 %.
        const CartLine line(product(100, {}, 10, 17), 3);
        QCOMPARE(line.unit_price(), 100.0);
        QCOMPARE(line.raw_subtotal(), 300.0);
        QCOMPARE(line.discount_amount(), 30.0);
        QCOMPARE(line.net_subtotal(), 270.0);
        // Tax is taken from the discounted 270, not from the raw 300, which would give 51.
        QCOMPARE(line.line_tax(), 45.9);
        QCOMPARE(line.line_total(), 315.9);
        // amount_for_qty has to agree with the cart line, or a quantity worked out from an amount
        // would be charged differently in the cart.
        QCOMPARE(amount_for_qty(line.product, 3), 315.9);

        // Every unit of a line at a tier is priced at the tier.
        const CartLine tiered(product(100, TIERS_5_10), 12);
        QCOMPARE(tiered.unit_price(), 90.0);
        QCOMPARE(tiered.line_total(), 1080.0);
        // 4.99 stays below the first minimum, so the base price applies: 4.99 * 100 = 499.
        QCOMPARE(amount_for_qty(tiered.product, 4.99), 499.0);
    }

    void qty_for_amount_data()
    {
        QTest::addColumn<double>("base");
        QTest::addColumn<QList<QPointF>>("tiers");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("tax");
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("expected");
        const QList<QPointF> tier10 { { 10, 90 } };
        // Both prices give a quantity that fits its own range: 900 / 100 = 9 is below 10, and 900
        // / 90 = 10 meets the minimum. The larger one is expected.
        QTest::newRow("tier qualifies at its minimum") << 100.0 << tier10 << 0.0 << 0.0 << 900.0 << 10.0;
        // 950 / 100 = 9.5 and 950 / 90 = 10.5555..., rounded to six decimals.
        QTest::newRow("two consistent candidates: larger quantity wins")
            << 100.0 << tier10 << 0.0 << 0.0 << 950.0 << 10.555556;
        // At the base price 1035 would buy 10.35, but that many units are priced at the tier, so
        // that candidate contradicts itself.
        QTest::newRow("well inside the tier") << 100.0 << tier10 << 0.0 << 0.0 << 1035.0 << 11.5;
        // 850 / 90 = 9.44 misses the tier's minimum of 10, which leaves the base price.
        QTest::newRow("below the tier at base price") << 100.0 << tier10 << 0.0 << 0.0 << 850.0 << 8.5;
        // 1100 / 100 = 11 already falls under the tier, while 1100 / 120 = 9.17 does not reach it.
        // With neither consistent, the base quantity is the answer.
        QTest::newRow("no consistent candidate falls back to base")
            << 100.0 << QList<QPointF> { { 10, 120 } } << 0.0 << 0.0 << 1100.0 << 11.0;
        QTest::newRow("base 0, amount reaching the tier")
            << 0.0 << QList<QPointF> { { 5, 10 } } << 0.0 << 0.0 << 100.0 << 10.0;
        // 30 / 10 = 3 is short of the minimum of 5, and a base price of 0 offers nothing to divide
        // by, so the result is 0.
        QTest::newRow("base 0, amount short of the tier")
            << 0.0 << QList<QPointF> { { 5, 10 } } << 0.0 << 0.0 << 30.0 << 0.0;
        QTest::newRow("100 % discount buys nothing") << 100.0 << tier10 << 100.0 << 0.0 << 500.0 << 0.0;
        QTest::newRow("amount 0") << 100.0 << tier10 << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("negative amount") << 100.0 << tier10 << 0.0 << 0.0 << -50.0 << 0.0;
        // NaN compares false with every number, so a plain check for amount <= 0 would let it
        // through.
        QTest::newRow("NaN amount") << 100.0 << tier10 << 0.0 << 0.0 << qQNaN() << 0.0;
        // 315.9 / (100 * 1.053) = 3, the reverse of the line checked in
        // net_factor_and_line_amounts.
        QTest::newRow("discount and tax included")
            << 100.0 << QList<QPointF> {} << 10.0 << 17.0 << 315.9 << 3.0;
        // 475 / 95 = 5 fits the first tier and beats the base candidate of 4.75; 475 / 90 = 5.28
        // is too few for the second tier.
        QTest::newRow("two tiers, amount at the first") << 100.0 << TIERS_5_10 << 0.0 << 0.0 << 475.0 << 5.0;
        QTest::newRow("six decimals: 200 at 270")
            << 270.0 << QList<QPointF> {} << 0.0 << 0.0 << 200.0 << 0.740741;
        // A millionth of a unit worth more than a cent: six decimals would charge 8,193.27.
        QTest::newRow("high unit price takes a seventh decimal")
            << 12345.67 << QList<QPointF> {} << 0.0 << 0.0 << 8193.26 << 0.6636545;
        // The fewest further decimals that reach the cent, not always the most.
        QTest::newRow("high unit price takes an eighth decimal")
            << 250000.0 << QList<QPointF> {} << 0.0 << 0.0 << 67371.34 << 0.26948536;
        // Here a step in the eighth decimal is worth about 1.2 cents and can jump over the wanted
        // cent; a step in the ninth is worth about 0.12.
        QTest::newRow("high unit price takes a ninth decimal")
            << 1234567.89 << QList<QPointF> {} << 0.0 << 0.0 << 71574.66 << 0.057975475;
        // A unit costs 180000 * 1.053 = 189540. Six decimals (0.005276) charge 1000.01, seven
        // (0.0052759) charge 999.99, and eight reach 1000.00.
        QTest::newRow("high unit price with discount and tax")
            << 180000.0 << QList<QPointF> {} << 10.0 << 17.0 << 1000.0 << 0.00527593;
        // 0.041035 * 189540 = 7777.7739, which rounds to the wanted amount, so no further decimal
        // is added.
        QTest::newRow("high unit price where six already reach the cent")
            << 180000.0 << QList<QPointF> {} << 10.0 << 17.0 << 7777.77 << 0.041035;
        // Nine decimals give 0.000000123, which costs 123.00 and not 123.45. The result then goes
        // back to six decimals, and those are 0.
        QTest::newRow("even nine decimals miss the amount: six")
            << 1e9 << QList<QPointF> {} << 0.0 << 0.0 << 123.45 << 0.0;
        // These lie just below a tie in binary; scaling by 1e6 first would round them up.
        QTest::newRow("binary value just below a tie (small)")
            << 1.0 << QList<QPointF> {} << 0.0 << 0.0 << 1.0000015 << 1.000001;
        QTest::newRow("binary value just below a tie (larger)")
            << 1.0 << QList<QPointF> {} << 0.0 << 0.0 << 10.5555565 << 10.555556;
    }
    void qty_for_amount()
    {
        QFETCH(double, base);
        QFETCH(QList<QPointF>, tiers);
        QFETCH(double, discount);
        QFETCH(double, tax);
        QFETCH(double, amount);
        QFETCH(double, expected);
        // The failure message prints 17 significant digits, enough to tell any two doubles apart.
        const double got = pos::qty_for_amount(product(base, tiers, discount, tax), amount);
        // Exact: the result is the double nearest the six-decimal text.
        QVERIFY2(got == expected, qPrintable(QString::number(got, 'g', 17)));
    }

    void fmt_qty_data()
    {
        QTest::addColumn<double>("qty");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole") << 2.0 << "2";
        QTest::newRow("half") << 0.5 << "0.5";
        QTest::newRow("rounded to three decimals") << 1.23456 << "1.235";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("tiny rounds to zero") << 0.0004 << "0";
        // Removing trailing zeros has to stop at the decimal point, or 10 would become 1.
        QTest::newRow("ten keeps its zero") << 10.0 << "10";
        QTest::newRow("large, no grouping") << 2500000.0 << "2500000";
        QTest::newRow("receipt amount sale") << 0.740741 << "0.741";
        // The nearest double to 1.0005 lies below it, so three decimals give 1.000, which is
        // shortened to 1.
        QTest::newRow("binary value just below a tie") << 1.0005 << "1";
        QTest::newRow("negative stock") << -2.5 << "-2.5";
        // The sign of a negative zero must not reach the text.
        QTest::newRow("negative zero") << -0.0 << "0";
    }
    void fmt_qty()
    {
        QFETCH(double, qty);
        QFETCH(QString, expected);
        QCOMPARE(pos::fmt_qty(qty), expected);
    }

    void compute_totals_data()
    {
        QTest::addColumn<double>("overall_pct");
        QTest::addColumn<double>("overall_amount");
        QTest::addColumn<double>("combined");
        QTest::addColumn<double>("payable");
        QTest::newRow("no overall discount") << 0.0 << 0.0 << 30.0 << 315.9;
        // 10 % of the taxed total 315.9 is 31.59; with the line discount of 30 that makes 61.59
        // combined.
        QTest::newRow("10 % overall, taken after tax") << 10.0 << 31.59 << 61.59 << 284.31;
        QTest::newRow("100 % overall") << 100.0 << 315.9 << 345.9 << 0.0;
    }
    void compute_totals()
    {
        QFETCH(double, overall_pct);
        QFETCH(double, overall_amount);
        QFETCH(double, combined);
        QFETCH(double, payable);
        const std::vector<CartLine> cart { CartLine(product(100, {}, 10, 17), 3) };
        const Totals t = _compute_totals(cart, overall_pct);
        QCOMPARE(t.raw_total, 300.0);
        QCOMPARE(t.sub_total, 270.0);
        QCOMPARE(t.tax_total, 45.9); // the overall discount never lowers the tax
        QCOMPARE(t.overall_discount_amount, overall_amount);
        QCOMPARE(t.combined_discount, combined);
        // qFuzzyCompare works relative to its operands and is of no use against 0, which the 100 %
        // row expects, so both sides are shifted by 1.
        QVERIFY(qFuzzyCompare(1.0 + t.total_payable, 1.0 + payable));
        // Rounding must not push a fully discounted cart below zero.
        QVERIFY(t.total_payable >= 0.0);
    }

    void compute_totals_over_several_lines()
    {
        const std::vector<CartLine> cart {
            CartLine(product(100, TIERS_5_10), 12), // 1080 at the tier
            CartLine(product(100, {}, 10, 17), 3), // 300 raw, 30 off, 45.9 tax
            CartLine(product(270), 0.740741),
        };
        const Totals t = _compute_totals(cart, 0);
        double raw = 0, disc = 0, tax = 0, total = 0;
        // The totals have to be the plain sums of what the lines report, so the expected values
        // come from the lines themselves.
        for (const CartLine& l : cart) {
            raw += l.raw_subtotal();
            disc += l.discount_amount();
            tax += l.line_tax();
            total += l.line_total();
        }
        QCOMPARE(t.raw_total, raw);
        QCOMPARE(t.sub_total, raw - disc);
        QCOMPARE(t.tax_total, tax);
        QCOMPARE(t.combined_discount, disc);
        QCOMPARE(t.total_payable, total);

        // An empty cart gives zeros in all six figures, even with an overall discount set.
        const Totals empty = _compute_totals({}, 25);
        for (double v : { empty.raw_total, empty.sub_total, empty.tax_total, empty.overall_discount_amount,
                 empty.combined_discount, empty.total_payable })
            QCOMPARE(v, 0.0);
    }
};

QTEST_GUILESS_MAIN(TestAmountPricing)
#include "test_amount_pricing.moc"
