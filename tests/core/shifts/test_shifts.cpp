/*
 * Works a cash drawer from opening to closing and checks the Z report, the stored rows and the
 * refusals. Each test gets a fresh database and a clock fixed at the same moment, so nothing
 * carries over between tests. The main test is driven by a table: a Scenario says what happens in
 * the shift, an Expected says what the report must show. Sales go through sell(), which uses
 * checkout's own functions for totals and writing. No sale is told its shift; it is tied to the
 * one its cashier has open at that moment, so a shift must be opened before the sales meant for
 * it.
 */
#include "core/app/clock.h"
#include "core/app/currency.h"
#include "core/db/database.h"
#include "core/returns/refund.h"
#include "core/returns/sales_returns.h"
#include "core/sales/sale_recording.h"
#include "core/shifts/shifts.h"
#include "support/app_fixture.h"
#include "support/seed.h"
#include "support/seed_returns.h"

#include <QtTest>
#include <memory>

using namespace pos;

namespace {

// The rows below fill this by position, so the order of the fields matters: { 12.5, 3, 5, 20 } is
// three units at 12.50 with 5% tax and a 20% product discount.
struct LineSpec {
    double price = 0;
    double qty = 1;
    double tax_rate = 0;
    double discount_percent = 0;
};

// Payments are the amounts handed over, not the amount due. What they exceed the payable total by
// is the change.
struct SaleSpec {
    std::vector<LineSpec> lines;
    double overall_pct = 0;
    std::vector<PaymentPair> payments;
    std::vector<std::pair<int, double>> returns; // (line index, quantity returned)
};

// Movements are signed, positive for cash put in and negative for cash taken out. The counted
// amount is what the cashier finds in the drawer at closing.
struct Scenario {
    double opening = 0;
    std::vector<SaleSpec> sales;
    std::vector<std::pair<double, QString>> movements;
    double counted = 0;
};

// Expected cash is opening + cash - change - refunds + movements, and over_short is counted -
// expected. For the row with split tenders: 100 + 100 - 15.69 = 184.31, counted 184.31, so 0. Card
// and other payments do not enter the drawer, but refunds leave it whatever the tender was, so the
// sale paid by "Other" ends at -21.00.
struct Expected {
    double cash = 0, card = 0, other = 0, change = 0, refunds = 0, expected = 0, over_short = 0;
    qint64 sales = 0;
};

} // namespace

// QTest::addColumn and QFETCH store the values through Qt's meta-type system, which has to know
// both structs. The macro must stand outside any namespace.
Q_DECLARE_METATYPE(Scenario)
Q_DECLARE_METATYPE(Expected)

class TestShifts : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<test::TempApp> app_;
    User cashier_;
    User admin_;
    // Qt Test runs all tests on one object and init() does not reset this, so product names go on
    // counting through the whole run.
    int products_ = 0;

    // Records a sale through checkout's own writer, one second after the last.
    QString sell(qint64 cashier, const SaleSpec& plan, std::vector<qint64>* line_ids = nullptr)
    {
        SaleToRecord sale;
        sale.cashier_id = cashier;
        for (const LineSpec& l : plan.lines) {
            // Tax and product discount belong to the product, not to the cart line, so each line
            // needs a product of its own.
            const qint64 id = test::add_product({ .name = QStringLiteral("P%1").arg(++products_),
                .sale_price = l.price,
                .tax_rate = l.tax_rate,
                .discount_percent = l.discount_percent,
                .stock_qty = 100 });
            sale.lines.emplace_back(test::get_product(id), l.qty);
        }
        // The totals come from the same function checkout uses, so the tests need only state
        // payments and expected results.
        const Totals t = _compute_totals(sale.lines, plan.overall_pct);
        sale.total_payable = t.total_payable;
        sale.combined_discount = t.combined_discount;
        sale.payments = plan.payments;
        // The clock stands still otherwise, and sales made one after another would carry the same
        // time.
        Clock::advance_ms(1000);
        const QString invoice = _write_sale(sale);
        // Returns need the ids of the stored lines. The invoice number leads to the sale, and the
        // sale to its lines.
        if (line_ids) {
            const qint64 sale_id
                = test::sql_value(QStringLiteral("SELECT id FROM sales WHERE invoice_no = ?"), { invoice })
                      .toLongLong();
            *line_ids = test::sale_line_ids(sale_id);
        }
        return invoice;
    }

    // Returned as a QVariant so that callers can tell a sale without a shift (null) from a number.
    QVariant shift_of_sale(const QString& invoice)
    {
        return test::sql_value(
            QStringLiteral("SELECT shift_id FROM sales WHERE invoice_no = ?"), { invoice });
    }

private Q_SLOTS:
    void init()
    {
        app_ = std::make_unique<test::TempApp>();
        Clock::set_fixed(QDateTime(QDate(2024, 5, 2), QTime(9, 30, 0), QTimeZone::utc()));
        cashier_ = test::get_user_by_name(QStringLiteral("Cashier"));
        admin_ = test::get_user_by_name(QStringLiteral("Admin"));
    }
    void cleanup()
    {
        // Clears the fixed time, which is global and would otherwise outlive the test.
        Clock::set_fixed(std::nullopt);
        app_.reset();
    }

    void z_report_adds_up_data()
    {
        QTest::addColumn<Scenario>("scenario");
        QTest::addColumn<Expected>("expected");
        const auto cash = [](double a) { return PaymentPair { QStringLiteral("Cash"), a }; };
        // Written in lower case, unlike the other two, and still expected in the card total.
        const auto card = [](double a) { return PaymentPair { QStringLiteral("card"), a }; };
        const auto other = [](double a) { return PaymentPair { QStringLiteral("Other"), a }; };

        // 100 cash + 200 card on 284.31: 15.69 change leaves the drawer.
        QTest::newRow("split tenders with change")
            << Scenario { 100, { { { { 284.31 } }, 0, { cash(100), card(200) }, {} } }, {}, 184.31 }
            << Expected { 100, 200, 0, 15.69, 0, 184.31, 0, 1 };
        // Lines 20.00 and 33.00 (10% tax) under a 10% overall discount: 47.70 payable. Returning one of the
        // two 10.00 units refunds 9.00, the taxed line 29.70.
        QTest::newRow("refunds with overall discount") << Scenario { 50,
            { { { { 10, 2 }, { 30, 1, 10 } }, 10, { cash(50) }, { { 0, 1 }, { 1, 1 } } } }, {}, 50 }
                                                       << Expected { 50, 0, 0, 2.30, 38.70, 59.0, -9.0, 1 };
        // A 20% product discount and 5% tax on 3 x 12.50: 31.50 a line, 10.50 a unit.
        QTest::newRow("refund after product discount and tax")
            << Scenario { 0, { { { { 12.5, 3, 5, 20 } }, 0, { other(31.5) }, { { 0, 2 } } } }, {}, 0 }
            << Expected { 0, 0, 31.5, 0, 21.0, -21.0, 21.0, 1 };
        // 20 + 50 - 15 = 55 expected; 54 counted leaves the drawer one short.
        QTest::newRow("cash in and out") << Scenario { 20, {},
            { { 50, QStringLiteral("Float top-up") }, { -15, QStringLiteral("Milk") } }, 54 }
                                         << Expected { 0, 0, 0, 0, 0, 55, -1, 0 };
        // A shift in which nothing happened must close with zeros rather than be refused.
        QTest::newRow("no sales") << Scenario { 0, {}, {}, 0 } << Expected { 0, 0, 0, 0, 0, 0, 0, 0 };
        // Card 290 and cash 10 on 284.31: the 15.69 change is more than the cash taken.
        QTest::newRow("change larger than its cash part")
            << Scenario { 100, { { { { 284.31 } }, 0, { cash(10), card(290) }, {} } }, {}, 95 }
            << Expected { 10, 290, 0, 15.69, 0, 94.31, 0.69, 1 };
    }
    void z_report_adds_up()
    {
        QFETCH(Scenario, scenario);
        QFETCH(Expected, expected);
        // Opened before any sale, because a sale made earlier would not belong to it.
        const Shift shift = open_shift(cashier_.id, scenario.opening);
        for (const SaleSpec& sale : scenario.sales) {
            std::vector<qint64> lines;
            // Hands back the line ids in the order of the plan, so the index in each planned
            // return can pick its line.
            sell(cashier_.id, sale, &lines);
            for (const auto& [line, qty] : sale.returns)
                QCOMPARE(
                    record_return({ .sale_item_id = lines[size_t(line)], .qty = qty, .user_id = cashier_.id })
                        .outcome,
                    ReturnOutcome::Recorded);
        }
        for (const auto& [amount, reason] : scenario.movements)
            record_cash_movement(shift.id, amount, reason, cashier_.id);
        // Another cashier's sale in the same hours is not in this shift.
        sell(admin_.id, { { { 7 } }, 0, { { QStringLiteral("Cash"), 7 } }, {} });

        const ZReport z = close_shift(shift.id, scenario.counted);
        QCOMPARE(z.sale_count, expected.sales);
        // Sums of doubles carry a small error: 50 - 47.70 comes out just under 2.30. Rounding to
        // the cent removes it before the comparison.
        QCOMPARE(round_cents(z.cash), expected.cash);
        QCOMPARE(round_cents(z.card), expected.card);
        QCOMPARE(round_cents(z.other), expected.other);
        QCOMPARE(round_cents(z.change_given), expected.change);
        QCOMPARE(round_cents(z.refunds), expected.refunds);
        QCOMPARE(z.expected_cash, expected.expected);
        // The next line reads the optional, so it must hold a value first; a closed shift has a
        // counted amount to compare with.
        QVERIFY(z.over_short);
        QCOMPARE(*z.over_short, expected.over_short);
        // Net sales include the tax. Refunds have no place in this sum; they are reported as a
        // figure of their own.
        QCOMPARE(round_cents(z.net_sales), round_cents(z.gross_sales - z.discounts + z.tax));

        // What was stored reads back as the same report.
        const std::optional<ZReport> again = load_z_report(shift.id);
        QVERIFY(again);
        QCOMPARE(again->expected_cash, z.expected_cash);
        QCOMPARE(again->over_short, z.over_short);
        QCOMPARE(
            test::sql_value(QStringLiteral("SELECT expected_cash FROM shifts WHERE id = ?"), { shift.id })
                .toDouble(),
            z.expected_cash);
        // The counted amount is stored as the cashier gave it, even when it differs from the
        // expected cash.
        QCOMPARE(test::sql_value(QStringLiteral("SELECT closing_cash FROM shifts WHERE id = ?"), { shift.id })
                     .toDouble(),
            scenario.counted);
    }

    void sales_belong_to_the_open_shift_only()
    {
        const SaleSpec one { { { 5 } }, 0, { { QStringLiteral("Cash"), 5 } }, {} };
        const QString before = sell(cashier_.id, one);
        // A sale made with no drawer open is still recorded, with a null shift.
        QVERIFY(shift_of_sale(before).isNull());

        const Shift shift = open_shift(cashier_.id, 10);
        // Kept across a restart: the next login finds it open.
        close_all_connections();
        // The pooled connections are gone, so the answer has to come from what was stored.
        QCOMPARE(open_shift_of(cashier_.id)->id, shift.id);
        const QString during = sell(cashier_.id, one);
        const QString other_cashier = sell(admin_.id, one);
        QCOMPARE(shift_of_sale(during).toLongLong(), shift.id);
        // The link goes by cashier: the open shift of one does not take in the sales of another.
        QVERIFY(shift_of_sale(other_cashier).isNull());

        close_shift(shift.id, 15);
        QVERIFY(!open_shift_of(cashier_.id));
        // Closing ends the link at once, and the cashier's next sale is without a shift again.
        QVERIFY(shift_of_sale(sell(cashier_.id, one)).isNull());
    }

    void a_shift_is_opened_and_closed_once()
    {
        const Shift shift = open_shift(cashier_.id, 0);
        // A cashier can have one open shift at a time. The row count after it shows that the
        // refused opening left nothing behind.
        QVERIFY_THROWS_EXCEPTION(Error, open_shift(cashier_.id, 5));
        QCOMPARE(test::count_rows("shifts"), 1);
        close_shift(shift.id, 0);
        const QVariant closed_at
            = test::sql_value(QStringLiteral("SELECT closed_at FROM shifts WHERE id = ?"), { shift.id });
        // With the clock still, a second closing that overwrote closed_at would write the same
        // time and go unnoticed. The count of 99 instead of 0 does the same for closing_cash.
        Clock::advance_ms(60000);
        QVERIFY_THROWS_EXCEPTION(ShiftClosedError, close_shift(shift.id, 99));
        QCOMPARE(test::sql_value(QStringLiteral("SELECT closed_at FROM shifts WHERE id = ?"), { shift.id }),
            closed_at);
        QCOMPARE(test::sql_value(QStringLiteral("SELECT closing_cash FROM shifts WHERE id = ?"), { shift.id })
                     .toDouble(),
            0.0);
        // A closed shift takes no more cash movements, because its expected cash has already been
        // stored.
        QVERIFY_THROWS_EXCEPTION(ShiftClosedError, record_cash_movement(shift.id, 5, "Late", cashier_.id));
        QCOMPARE(test::count_rows("cash_movements"), 0);
        // A new shift may be opened once the last is closed.
        QVERIFY(open_shift(cashier_.id, 0).id != shift.id);
    }

    void refused_amounts_write_nothing_data()
    {
        // Picks the call under test: 0 opens a shift, 1 records a cash movement, 2 closes the
        // shift.
        QTest::addColumn<int>("what");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("reason");
        QTest::newRow("negative float") << 0 << -1.0 << QString();
        // Every ordered comparison with NaN is false, so a plain test for amount < 0 would let it
        // through.
        QTest::newRow("float not a number") << 0 << qQNaN() << QString();
        // 0.001 is not zero as a double but is 0.00 once rounded to the cent, and such a movement
        // is refused.
        QTest::newRow("zero movement") << 1 << 0.001 << QStringLiteral("Oops");
        // Blanks alone do not count as a reason.
        QTest::newRow("movement without reason") << 1 << 5.0 << QStringLiteral("   ");
        QTest::newRow("negative count") << 2 << -0.5 << QString();
    }
    void refused_amounts_write_nothing()
    {
        QFETCH(int, what);
        QFETCH(double, amount);
        QFETCH(QString, reason);
        // The admin's shift gives the movement and the closing a real open target. The refused
        // opening is tried for the cashier, who has none, so only the amount can be the cause.
        const Shift shift = open_shift(admin_.id, 1);
        if (what == 0) QVERIFY_THROWS_EXCEPTION(Error, open_shift(cashier_.id, amount));
        if (what == 1)
            QVERIFY_THROWS_EXCEPTION(Error, record_cash_movement(shift.id, amount, reason, admin_.id));
        if (what == 2) QVERIFY_THROWS_EXCEPTION(Error, close_shift(shift.id, amount));
        // Still just the admin's shift, so the refused opening wrote no row. The last check shows
        // that the refused closing left it open.
        QCOMPARE(test::count_rows("shifts"), 1);
        QCOMPARE(test::count_rows("cash_movements"), 0);
        QVERIFY(open_shift_of(admin_.id));
    }

    void returns_store_their_refund()
    {
        std::vector<qint64> lines;
        sell(cashier_.id, { { { 4, 3 } }, 0, { { QStringLiteral("Cash"), 12 } }, {} }, &lines);
        // Without a shift the refund is stored but belongs to no drawer.
        const ReturnResult r = record_return({ .sale_item_id = lines[0], .qty = 1, .user_id = admin_.id });
        // One unit of three at 4.00, so a third of the 12.00 paid.
        QCOMPARE(r.refund, 4.0);
        QCOMPARE(
            test::sql_value(QStringLiteral("SELECT refund_amount FROM returns WHERE id = ?"), { r.return_id })
                .toDouble(),
            4.0);
        QVERIFY(test::sql_value(QStringLiteral("SELECT shift_id FROM returns WHERE id = ?"), { r.return_id })
                    .isNull());
        // A return recorded before refunds existed keeps no amount and counts for nothing.
        const qint64 sale
            = test::sql_value(QStringLiteral("SELECT sale_id FROM sale_items WHERE id = ?"), { lines[0] })
                  .toLongLong();
        // Null here means the amount is not known, which differs from a refund of 0.00.
        const qint64 old = test::add_return_row(sale, lines[0], 0, 1);
        QVERIFY(test::sql_value(QStringLiteral("SELECT refund_amount FROM returns WHERE id = ?"), { old })
                    .isNull());
        // Refunds are rounded to the cent: a third of 10.00.
        QCOMPARE(refund_due(10.0, 3.0, 10.0, 10.0, 1.0), 3.33);
        // With zeros for the third and fourth arguments the result must be a plain 0.00, not the
        // NaN that 0 / 0 would give.
        QCOMPARE(refund_due(10.0, 3.0, 0.0, 0.0, 1.0), 0.0);
    }

    void signed_money()
    {
        QCOMPARE(fmt_signed_money(1.5), "+" + fmt_money(1.5));
        QCOMPARE(fmt_signed_money(-0.25), "-" + fmt_money(0.25));
        // An amount that rounds to zero loses its sign, so no "-0.00" is shown.
        QCOMPARE(fmt_signed_money(-0.001), fmt_money(0.0));
    }

    void z_report_text_fits_the_receipt()
    {
        // 25.00 less the 3.50 taken out is 21.50, the amount counted below, so the over / short
        // line must show zero.
        const Shift shift = open_shift(cashier_.id, 25);
        record_cash_movement(
            shift.id, -3.5, QString(60, QLatin1Char('x')) + QStringLiteral("😀"), cashier_.id);
        const ZReport z = close_shift(shift.id, 21.5);
        // Width is counted in code points. The emoji takes two UTF-16 units, so size() on the
        // QString would count it twice. The reason of 61 characters is longer than the 48 of a
        // line and has to be cut or wrapped.
        for (const QString& line : z.lines())
            QVERIFY2(line.toUcs4().size() <= 48, qPrintable(line));
        // The label is 12 characters wide, and the amount is pushed to the right edge: an amount
        // of four characters is preceded by 48 - 12 - 4 = 32 spaces.
        const QString zero = fmt_money(0.0);
        QVERIFY(z.lines().contains(
            QStringLiteral("Over / short") + QString(48 - 12 - zero.size(), QLatin1Char(' ')) + zero));
        QVERIFY(z.html().contains(QStringLiteral("Z Report")));
    }
};

QTEST_GUILESS_MAIN(TestShifts)
#include "test_shifts.moc"
