/*
 * Exercises finding a sale, loading it with what has already come back, and recording a return,
 * against a temporary application with the clock held still. A test seeds sales and return rows
 * through the support helpers, calls search_sales, load_sale or record_return, and compares the
 * result with rows read back by plain SQL. Expected stock figures start from the 10 that init
 * gives tea and jam, less what the seeded sale took. Qt Test runs init and cleanup around every
 * test function and every data row, so each one starts from fresh products.
 */
#include "core/app/clock.h"
#include "core/db/database.h"
#include "core/db/datetime.h"
#include "core/returns/sales_returns.h"
#include "support/app_fixture.h"
#include "support/seed.h"
#include "support/seed_returns.h"

#include <QtTest>
#include <memory>

using namespace pos;

namespace {

// Keeps the order of the matches, so one comparison checks both which sales were found and how
// they were sorted.
QStringList invoices(const std::vector<SaleMatch>& found)
{
    QStringList out;
    for (const SaleMatch& m : found)
        out << m.invoice_no;
    return out;
}

// Pads the minute to two digits, so 3 gives "2024-03-01 10:03:00.000000". Pass 0 to 59 only: a
// larger number would still be put in the text but would not be a valid time.
QString at_minute(int minute)
{
    return QStringLiteral("2024-03-01 10:%1:00.000000").arg(minute, 2, 10, QLatin1Char('0'));
}

} // namespace

class TestSalesReturns : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<test::TempApp> app_;
    qint64 tea_ = 0, jam_ = 0;
    qint64 admin_ = 0;

    // Reads the stored quantity afresh on each call, so a test can take it before and after a
    // return and compare the two.
    double stock(qint64 product)
    {
        return test::sql_value(QStringLiteral("SELECT stock_qty FROM products WHERE id = ?"), { product })
            .toDouble();
    }

private Q_SLOTS:
    void init()
    {
        app_ = std::make_unique<test::TempApp>();
        // The time stays at this instant until cleanup, so a test can compare a stored created_at
        // with Clock::now_utc() exactly.
        Clock::set_fixed(QDateTime(QDate(2024, 5, 2), QTime(9, 30, 0), QTimeZone::utc()));
        admin_ = test::get_user_by_name(QStringLiteral("Admin")).id;
        tea_ = test::add_product({ .name = QStringLiteral("Tea"), .sale_price = 4.0, .stock_qty = 10 });
        jam_ = test::add_product({ .name = QStringLiteral("Jam"), .sale_price = 3.0, .stock_qty = 10 });
    }
    void cleanup()
    {
        // The fixed time is set through a static function and does not belong to app_, so it has
        // to be lifted separately.
        Clock::set_fixed(std::nullopt);
        app_.reset();
    }

    void search_matches_literally_without_case_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected"); // newest first
        QTest::newRow("invoice digits") << "0007" << QStringList { "INV-20240301-0007" };
        QTest::newRow("customer, other case") << "mRS. khAN" << QStringList { "INV-20240301-0003" };
        QTest::newRow("cashier name")
            << "ada lovel" << QStringList { "INV-20240301-0005", "INV-20240301-0003" };
        // The percent sign has to be found as a character of the customer text "Club 50% off", not
        // read as a wildcard.
        QTest::newRow("percent is literal") << "50%" << QStringList { "INV-20240301-0007" };
        // Sale 0010 belongs to "aXb shop". Read as a wildcard, the underscore would match the X
        // and bring that sale in as well.
        QTest::newRow("underscore is literal") << "a_b" << QStringList { "INV-20240301-0009" };
        // Sale 0009 has no cashier. A search that demanded a matching user record would lose it
        // even though the invoice number fits.
        QTest::newRow("no cashier, invoice matches") << "0009" << QStringList { "INV-20240301-0009" };
        // Sale 0008 has the customer "özkan", which differs from the search text only by case.
        // Since Ö is not folded to ö, nothing is found.
        QTest::newRow("case beyond A-Z is kept") << "ÖZ" << QStringList {};
        QTest::newRow("nothing") << "zzz" << QStringList {};
    }
    void search_matches_literally_without_case()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        // Ada's name is the only thing that sale 0005 offers to the cashier search, because that
        // sale has no customer.
        const qint64 ada = test::add_user(
            QStringLiteral("Ada Lovelace"), QStringLiteral("cashier"), QStringLiteral("4321"))
                               .id;
        test::add_sale_at(QStringLiteral("INV-20240301-0003"), { { tea_, 1 } }, ada,
            QStringLiteral("Mrs. Khan"), at_minute(3));
        test::add_sale_at(
            QStringLiteral("INV-20240301-0005"), { { tea_, 1 } }, ada, QVariant(), at_minute(5));
        test::add_sale_at(QStringLiteral("INV-20240301-0007"), { { jam_, 1 } }, admin_,
            QStringLiteral("Club 50% off"), at_minute(7));
        test::add_sale_at(QStringLiteral("INV-20240301-0008"), { { jam_, 1 } }, admin_,
            QStringLiteral("özkan"), at_minute(8));
        // No cashier at all: still found by its invoice number or customer.
        test::add_sale_at(QStringLiteral("INV-20240301-0009"), { { jam_, 1 } }, std::nullopt,
            QStringLiteral("a_b shop"), at_minute(9));
        test::add_sale_at(QStringLiteral("INV-20240301-0010"), { { jam_, 1 } }, admin_,
            QStringLiteral("aXb shop"), at_minute(10));
        QCOMPARE(invoices(search_sales(text)), expected);
    }

    void search_lists_the_30_newest_of_31()
    {
        // 17 and 31 share no factor, so i * 17 % 31 takes each value from 0 to 30 once and no two
        // sales get the same time: i = 0 gives minute 59, i = 1 gives 42, i = 2 gives 56.
        // Insertion order therefore cannot pass for time order.
        for (int i = 0; i < 31; ++i)
            test::add_sale_at(QStringLiteral("INV-%1").arg(i), { { tea_, 1 } }, admin_,
                QStringLiteral("Regular"),
                at_minute(59 - i * 17 % 31)); // times out of insertion order
        // All 31 customers match this text, so it is the limit and not the search that shortens
        // the list.
        const std::vector<SaleMatch> found = search_sales(QStringLiteral("regular"));
        QCOMPARE(int(found.size()), MAX_MATCHES);
        // The comparison can be strict because the seeded times are all different.
        for (size_t i = 1; i < found.size(); ++i)
            QVERIFY(*found[i - 1].created_at > *found[i].created_at);
        // The oldest one (minute 28) is the one left out.
        for (const SaleMatch& m : found)
            QVERIFY(*m.created_at != *from_db_datetime(at_minute(28)));
        // An empty search text finds nothing, rather than listing the newest sales.
        QVERIFY(search_sales(QString()).empty());
    }

    void load_counts_line_returns_and_older_product_returns()
    {
        // Two lines of tea and one of jam. Older returns of 2.5 tea name no line: they fill the tea lines
        // in line order, 2 on the first and the other 0.5 on the second. Jam has 0.5 of 1.5 back on its own
        // line.
        const qint64 sale
            = test::add_sale(QStringLiteral("INV-1"), { { tea_, 2 }, { jam_, 1.5 }, { tea_, 1 } }, admin_);
        // The ids come in the order the lines were given to add_sale, so lines[1] is the jam and
        // lines[2] the second tea line.
        const std::vector<qint64> lines = test::sale_line_ids(sale);
        test::add_return_row(sale, QVariant(), tea_, 1.0);
        // Together with the row above this makes 2.5. The sum is spread over the tea lines, not
        // row by row: the first line can hold only its 2 sold, and the second takes the 0.5 left
        // over.
        test::add_return_row(sale, QVariant(), tea_, 1.5);
        test::add_return_row(sale, lines[1], jam_, 0.5);
        // Returns of another sale do not count.
        const qint64 other = test::add_sale(QStringLiteral("INV-2"), { { jam_, 3 } }, admin_);
        test::add_return_row(other, test::sale_line_ids(other)[0], jam_, 3);
        // If these 9 were counted for the first sale, both of its tea lines would show as fully
        // returned.
        test::add_return_row(other, QVariant(), tea_, 9);

        const std::optional<LoadedSale> loaded = load_sale(sale);
        QVERIFY(loaded);
        QCOMPARE(loaded->cashier_name, QStringLiteral("Admin"));
        QCOMPARE(int(loaded->lines.size()), 3);
        QCOMPARE(loaded->lines[0].product_name, QStringLiteral("Tea"));
        QCOMPARE(loaded->lines[0].returned, 2.0);
        QCOMPARE(loaded->lines[0].remaining, 0.0);
        QCOMPARE(loaded->lines[1].returned, 0.5);
        QCOMPARE(loaded->lines[1].remaining, 1.0);
        QCOMPARE(loaded->lines[2].returned, 0.5);
        QCOMPARE(loaded->lines[2].remaining, 0.5);
        // The map is keyed by sale line id, not by product, so the two tea lines keep separate
        // figures.
        QCOMPARE(loaded->returned_by_item.at(lines[2]), 0.5);
        // An unknown sale gives an empty result and no exception, unlike an unknown line passed to
        // record_return.
        QVERIFY(!load_sale(987654));
    }

    // An older return that names no line keeps counting once the line has returns of its own: a line of
    // 2 with an older return of 1 takes one more return of 1, not two.
    void older_return_keeps_counting_beside_new_ones()
    {
        const qint64 sale = test::add_sale(QStringLiteral("INV-1"), { { tea_, 2 } }, admin_);
        const qint64 line = test::sale_line_ids(sale)[0];
        // This helper adds only the return row and leaves the stock alone, which is why the final
        // stock below counts a single restocked unit.
        test::add_return_row(sale, QVariant(), tea_, 1.0);
        const ReturnRequest one {
            .sale_item_id = line, .qty = 1, .reason = QString(), .restock = true, .user_id = admin_
        };
        QCOMPARE(record_return(one).outcome, ReturnOutcome::Recorded);
        // By now the older return of 1 and the new one of 1 make up the 2 sold, so the same
        // request finds nothing left.
        const ReturnResult again = record_return(one);
        QCOMPARE(again.outcome, ReturnOutcome::AlreadyReturned);
        QCOMPARE(stock(tea_), 9.0); // 8 after the sale, one restocked
        const std::optional<LoadedSale> loaded = load_sale(sale);
        QCOMPARE(loaded->lines[0].returned, 2.0);
        QCOMPARE(loaded->lines[0].remaining, 0.0);
    }

    // The quantity dialog has three decimals. A quantity it cannot tell from what is left returns exactly
    // what is left; anything else is recorded as asked.
    void dialog_quantities_return_what_is_left_data()
    {
        QTest::addColumn<double>("sold");
        QTest::addColumn<double>("earlier"); // returned before, on the line
        QTest::addColumn<double>("asked");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<double>("recorded"); // the quantity stored and restocked
        const int recorded = int(ReturnOutcome::Recorded);
        // The two quantities differ by 0.000259, less than half of the 0.001 step, so the exact
        // rest is stored instead of the rounded figure.
        QTest::newRow("offered 0.741 of 0.740741") << 0.740741 << 0.0 << 0.741 << recorded << 0.740741;
        // Here the difference is 0.000741, more than half a step, so the dialog's own figure
        // stands and 0.000741 stays open.
        QTest::newRow("0.740 of 0.740741 leaves the rest") << 0.740741 << 0.0 << 0.740 << recorded << 0.740;
        QTest::newRow("then 0.001 for the last 0.000741")
            << 0.740741 << 0.740 << 0.001 << recorded << 0.000741;
        // Only 0.0004 is left, which would show as 0.000 with three decimals. The smallest
        // quantity that can be asked for, 0.001, has to be able to clear it.
        QTest::newRow("0.001 for less than half a step") << 0.7404 << 0.740 << 0.001 << recorded << 0.0004;
        // 0.742 is 0.001259 above what is left, more than a whole step, so it is refused. The
        // recorded column is not read for this row.
        QTest::newRow("0.742 of 0.740741 is more")
            << 0.740741 << 0.0 << 0.742 << int(ReturnOutcome::QuantityChanged) << 0.0;
    }
    void dialog_quantities_return_what_is_left()
    {
        QFETCH(double, sold);
        QFETCH(double, earlier);
        QFETCH(double, asked);
        QFETCH(int, outcome);
        QFETCH(double, recorded);
        const qint64 sale = test::add_sale(QStringLiteral("INV-1"), { { tea_, sold } }, admin_);
        const qint64 line = test::sale_line_ids(sale)[0];
        if (earlier > 0) test::add_return_row(sale, line, tea_, earlier);
        const double stock_before = stock(tea_);
        const ReturnResult r = record_return(
            { .sale_item_id = line, .qty = asked, .reason = QString(), .restock = true, .user_id = admin_ });
        QCOMPARE(int(r.outcome), outcome);
        // A refused request has no return row to look up, so the remaining checks apply to
        // recorded ones only.
        if (r.outcome != ReturnOutcome::Recorded) return;
        QCOMPARE(test::sql_value(QStringLiteral("SELECT qty FROM returns WHERE id = ?"), { r.return_id })
                     .toDouble(),
            recorded);
        QCOMPARE(stock(tea_), stock_before + recorded);
        // The sum is compared with a tolerance, as 0.740 + 0.000741 need not equal 0.740741 in
        // binary. The remaining quantity, however, must then be exactly 0.0, with no rounding
        // residue that would keep the line open.
        const bool all_back = qAbs(earlier + recorded - sold) < 1e-9;
        QCOMPARE(load_sale(sale)->lines[0].remaining == 0.0, all_back);
    }

    void return_with_restock_raises_stock_and_writes_ledger_row()
    {
        const qint64 sale = test::add_sale(QStringLiteral("INV-1"), { { tea_, 3 } }, admin_);
        const qint64 line = test::sale_line_ids(sale)[0];
        QCOMPARE(stock(tea_), 7.0);
        const ReturnResult r = record_return(
            { .sale_item_id = line, .qty = 1, .reason = QString(), .restock = true, .user_id = admin_ });
        QCOMPARE(r.outcome, ReturnOutcome::Recorded);
        QCOMPARE(stock(tea_), 8.0);
        {
            // The inner block ends this session and its queries before the writes further down.
            Session s = get_session();
            Query q = s.query(QStringLiteral("SELECT * FROM returns WHERE id = ?"), { r.return_id });
            QVERIFY(q.next());
            const Return ret = return_from_row(q);
            QCOMPARE(ret.sale_id, sale);
            QCOMPARE(ret.sale_item_id, line);
            QCOMPARE(ret.product_id, tea_);
            QVERIFY(!ret.reason); // an empty reason is stored as none
            QVERIFY(ret.restocked);
            QCOMPARE(ret.created_by_id, admin_);
            QCOMPARE(*ret.created_at, Clock::now_utc());
            // The filter on the reason keeps ledger rows of other kinds out. Since the second
            // next() must fail, the return wrote exactly one row.
            Query l = s.query(QStringLiteral("SELECT * FROM inventory_ledger WHERE reason = 'return'"));
            QVERIFY(l.next());
            const InventoryLedger row = ledger_from_row(l);
            QCOMPARE(row.product_id, tea_);
            QCOMPARE(row.change_qty, 1.0);
            QCOMPARE(row.reference_id, sale); // the sale, not the return
            QCOMPARE(row.notes, QStringLiteral("customer return"));
            QVERIFY(!l.next());
        }

        // A reason is kept on both rows; an inactive product is restocked all the same.
        test::run_sql(QStringLiteral("UPDATE products SET is_active = 0 WHERE id = ?"), { tea_ });
        // With this half unit, 1.5 of the 3 sold are back and the stock goes from 8 to 8.5.
        record_return({ .sale_item_id = line,
            .qty = 0.5,
            .reason = QStringLiteral("Torn bag"),
            .restock = true,
            .user_id = admin_ });
        QCOMPARE(stock(tea_), 8.5);
        QCOMPARE(
            test::sql_value(
                QStringLiteral("SELECT notes FROM inventory_ledger WHERE reason = 'return' ORDER BY id DESC"))
                .toString(),
            QStringLiteral("Torn bag"));
        QCOMPARE(test::sql_value(QStringLiteral("SELECT reason FROM returns ORDER BY id DESC")).toString(),
            QStringLiteral("Torn bag"));
    }

    void return_without_restock_leaves_stock_and_ledger()
    {
        const qint64 sale = test::add_sale(QStringLiteral("INV-1"), { { tea_, 3 } }, admin_);
        // Counted after the sale, so ledger rows written by the sale itself do not disturb the
        // comparison.
        const qint64 ledger_rows = test::count_rows("inventory_ledger");
        const ReturnResult r = record_return({ .sale_item_id = test::sale_line_ids(sale)[0],
            .qty = 2,
            .reason = QString(),
            .restock = false,
            .user_id = admin_ });
        QCOMPARE(r.outcome, ReturnOutcome::Recorded);
        QCOMPARE(stock(tea_), 7.0);
        QCOMPARE(test::count_rows("inventory_ledger"), ledger_rows);
        QCOMPARE(test::sql_value(QStringLiteral("SELECT restocked FROM returns")).toInt(), 0);
    }

    void over_return_is_refused_and_writes_nothing_data()
    {
        QTest::addColumn<double>("earlier"); // committed by another screen since this one loaded
        QTest::addColumn<bool>("earlier_names_line");
        QTest::addColumn<double>("asked");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<double>("remaining");
        QTest::newRow("all gone") << 3.0 << true << 1.0 << int(ReturnOutcome::AlreadyReturned) << 0.0;
        QTest::newRow("less left") << 2.0 << true << 2.0 << int(ReturnOutcome::QuantityChanged) << 1.0;
        // The earlier 2.5 names no line but still uses up the tea line: 3 - 2.5 leaves 0.5, less
        // than the 1 asked for.
        QTest::newRow("older product return")
            << 2.5 << false << 1.0 << int(ReturnOutcome::QuantityChanged) << 0.5;
        // The remaining figure of a recorded return is what was left before it, hence 1.1 and not
        // 0.
        QTest::newRow("exactly what is left") << 1.9 << true << 1.1 << int(ReturnOutcome::Recorded) << 1.1;
        // One dialog step above the 3 sold is refused and not cut down to 3.
        QTest::newRow("above what was sold")
            << 0.0 << true << 3.001 << int(ReturnOutcome::QuantityChanged) << 3.0;
    }
    void over_return_is_refused_and_writes_nothing()
    {
        QFETCH(double, earlier);
        QFETCH(bool, earlier_names_line);
        QFETCH(double, asked);
        QFETCH(int, outcome);
        QFETCH(double, remaining);
        const qint64 sale = test::add_sale(QStringLiteral("INV-1"), { { tea_, 3 } }, admin_);
        const qint64 line = test::sale_line_ids(sale)[0];
        if (earlier > 0)
            test::add_return_row(sale, earlier_names_line ? QVariant(line) : QVariant(), tea_, earlier);
        const qint64 returns_before = test::count_rows("returns");
        const ReturnResult r = record_return(
            { .sale_item_id = line, .qty = asked, .reason = QString(), .restock = true, .user_id = admin_ });
        QCOMPARE(int(r.outcome), outcome);
        // QCOMPARE compares doubles by relative difference, which is of no use when the expected
        // value is 0, so a fixed tolerance is used.
        QVERIFY(qAbs(r.remaining - remaining) < 1e-9);
        const bool recorded = r.outcome == ReturnOutcome::Recorded;
        QCOMPARE(test::count_rows("returns"), returns_before + (recorded ? 1 : 0));
        // 10 less the 3 sold is 7. The seeded earlier return does not move the stock, so only a
        // recorded one adds to it.
        QCOMPARE(stock(tea_), 7.0 + (recorded ? asked : 0.0));
    }

    // A missing line is reported by an exception, not by one of the outcomes, and leaves no return
    // row behind.
    void gone_line_is_an_error()
    {
        QVERIFY_THROWS_EXCEPTION(Error,
            record_return(
                { .sale_item_id = 4242, .qty = 1, .reason = QString(), .restock = true, .user_id = admin_ }));
        QCOMPARE(test::count_rows("returns"), 0);
    }
};

// The guiless main needs no display. The moc output has to be included below because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSalesReturns)
#include "test_sales_returns.moc"
