/*
 * Records sales and one return through the application's own code at fixed moments around the
 * change to summer time, then checks the takings grouped by local day and tender. Both sell_at()
 * and the return take their time from the shared Clock, so it must be set before each of them. The
 * figures show that change leaves the cash drawer whatever the tender, and that a refund belongs
 * to the day it is paid out.
 */
#include "core/app/clock.h"
#include "core/app/currency.h"
#include "core/reports/takings.h"
#include "core/returns/sales_returns.h"
#include "core/sales/sale_recording.h"
#include "support/app_fixture.h"
#include "support/seed.h"
#include "support/seed_returns.h"

#include <QtTest>
#include <memory>

using namespace pos;

class TestTakings : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<test::TempApp> app_;
    qint64 cashier_ = 0;
    // Numbers the products so that each sale gets one with a name of its own.
    int products_ = 0;

    // A sale of one line at `price`, recorded at the UTC moment given; returns the line id.
    qint64 sell_at(const QDateTime& utc, double price, std::vector<PaymentPair> payments)
    {
        // The clock stays at this moment after the call, so whatever is recorded next has to set
        // its own time.
        Clock::set_fixed(utc);
        const qint64 id
            = test::add_product({ .name = QStringLiteral("P%1").arg(++products_), .sale_price = price });
        SaleToRecord sale;
        sale.cashier_id = cashier_;
        sale.lines.emplace_back(test::get_product(id), 1.0);
        const Totals t = _compute_totals(sale.lines, 0);
        sale.total_payable = t.total_payable;
        sale.payments = std::move(payments);
        // Recording hands back the invoice number only, so the sale's id is looked up by it to
        // reach the line that a return needs.
        const QString invoice = _write_sale(sale);
        const qint64 sale_id
            = test::sql_value(QStringLiteral("SELECT id FROM sales WHERE invoice_no = ?"), { invoice })
                  .toLongLong();
        return test::sale_line_ids(sale_id)[0];
    }

    static QDateTime utc(int month, int day, int hour, int minute)
    {
        return QDateTime(QDate(2024, month, day), QTime(hour, minute), QTimeZone::utc());
    }

private Q_SLOTS:
    void init()
    {
        app_ = std::make_unique<test::TempApp>();
        cashier_ = test::get_user_by_name(QStringLiteral("Cashier")).id;
    }
    void cleanup()
    {
        // The clock is shared state, so the fixed time is released here and does not outlast the
        // test.
        Clock::set_fixed(std::nullopt);
        app_.reset();
    }

    // Days are local (Europe/Berlin in the tests): 31 March 2024 has 23 hours.
    void takings_per_local_day()
    {
        // 30 March, 23:30 local (CET): card 300 on 284.31, so 15.69 of change leaves the drawer.
        sell_at(
            utc(3, 30, 22, 30), 284.31, { { QStringLiteral("Cash"), 0.0 }, { QStringLiteral("Card"), 300 } });
        // 31 March, 00:30 and 23:30 local (the clocks go forward in between).
        const qint64 line = sell_at(utc(3, 30, 23, 30), 20, { { QStringLiteral("Cash"), 50 } });
        // 23:30 local time is now UTC+2; with the winter offset it would be 22:30. The payments
        // match the price exactly, so there is no change.
        sell_at(utc(3, 31, 21, 30), 10, { { QStringLiteral("Other"), 4 }, { QStringLiteral("Cash"), 6 } });
        // 1 April, 00:30 local (CEST): a refund of the 20.00 line, and no sale.
        Clock::set_fixed(utc(3, 31, 22, 30));
        QCOMPARE(record_return({ .sale_item_id = line, .qty = 1, .user_id = cashier_ }).refund, 20.0);

        // Five days are asked for, but days without a sale or refund get no row.
        const TakingsReport r = run_takings_by_tender(QDate(2024, 3, 29), QDate(2024, 4, 2));
        QCOMPARE(int(r.rows.size()), 3);
        QCOMPARE(r.rows[0].day, QDate(2024, 3, 30));
        QCOMPARE(r.rows[0].sales, 1);
        // The drawer only paid out change here, so cash is negative; with the card's 300 the day
        // still totals 284.31.
        QCOMPARE(r.rows[0].cash, 0.0 - (300 - 284.31));
        QCOMPARE(r.rows[0].card, 300.0);
        QCOMPARE(r.rows[1].day, QDate(2024, 3, 31));
        QCOMPARE(r.rows[1].sales, 2);
        // The 50 paid for the 20.00 sale counts as 20 after 30 of change.
        QCOMPARE(r.rows[1].cash, 20.0 + 6.0);
        QCOMPARE(r.rows[1].other, 4.0);
        QCOMPARE(r.rows[1].total, 30.0);
        QCOMPARE(r.rows[2].day, QDate(2024, 4, 1));
        // A refund alone is enough to give a day its row.
        QCOMPARE(r.rows[2].sales, 0);
        QCOMPARE(r.rows[2].refunds, 20.0);
        QCOMPARE(r.rows[2].net, -20.0);
        // Compared in whole cents, 29431, so rounding in the summed doubles does not matter.
        QCOMPARE(qRound64(r.totals.net * 100), qRound64((284.31 + 30 - 20) * 100));

        const ReportTable t = takings_table(std::make_shared<const TakingsReport>(r));
        QCOMPARE(t.headers,
            QStringList({ "Date", "Sales", "Cash", "Card", "Other", "Total Takings", "Refunds", "Net" }));
        QStringList first;
        for (int c = 0; c < t.headers.size(); ++c)
            first << t.cell(0, c);
        QCOMPARE(first,
            QStringList({ "2024-03-30", "1", fmt_money(-15.69), fmt_money(300.0), fmt_money(0.0),
                fmt_money(284.31), fmt_money(0.0), fmt_money(284.31) }));
        QVERIFY(r.summary().startsWith(QStringLiteral("Days: 3   Sales: 3   Cash: ")));

        // An end before the start: nothing.
        QVERIFY(run_takings_by_tender(QDate(2024, 4, 2), QDate(2024, 3, 29)).rows.empty());
    }
};

QTEST_GUILESS_MAIN(TestTakings)
#include "test_takings.moc"
