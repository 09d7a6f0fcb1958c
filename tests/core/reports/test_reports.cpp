/*
 * Seeds a small shop through the test helpers, runs the report functions over it and compares the
 * texts of their tables and summaries with values worked out by hand. Stored times are UTC while
 * the reports cut and print local days, so many rows sit seconds or hours from a day's edge.
 * Before each test init() makes a new fixture, fixes the clock and adds one cashier; the test then
 * adds its rows, runs a report and wraps the result with share() for the table function. The clock
 * must be fixed before last_30_days() is called, because that range counts back from the current
 * day.
 */
#include "core/app/clock.h"
#include "core/db/database.h"
#include "core/reports/report_tables.h"
#include "core/reports/reports.h"
#include "support/app_fixture.h"
#include "support/seed.h"
#include "support/seed_reports.h"

#include <QtTest>
#include <ctime>
#include <limits>

using namespace pos;
using namespace pos::test;

namespace {

// Noon on 15 March 2024 in Berlin (UTC+1): the local day runs from 14 March 23:00 to 15 March 22:59:59 UTC.
const QDate TODAY(2024, 3, 15);

// Independent of the clock, unlike last_30_days(): both ends are the TODAY constant.
ReportBounds today_only()
{
    return report_bounds(TODAY, TODAY);
}

// With the clock at 15 March 2024 this runs from 14 February to 15 March, both included. In UTC it
// starts at 2024-02-13 23:00, so a row stored at 22:59:59 that evening is still outside.
ReportBounds last_30_days()
{
    return report_bounds(report_default_start(30), report_default_start(0));
}

// Reads the cells through the table's own cell function, so the checks see the finished text with
// rounding, currency and local time applied. The row's id is not among the texts; tests that care
// about it check t.id() separately.
QStringList row_texts(const ReportTable& t, int row)
{
    QStringList out;
    for (int c = 0; c < t.headers.size(); ++c)
        out << t.cell(row, c);
    return out;
}

// Comparing the whole list at once checks the number of rows and their order as well as the texts.
QList<QStringList> all_rows(const ReportTable& t)
{
    QList<QStringList> out;
    for (int r = 0; r < t.rows; ++r)
        out << row_texts(t, r);
    return out;
}

// The table functions take their data as a shared pointer to const. Several tests pass the result
// of share() straight in and keep no pointer of their own, so the returned table has to hold on to
// what its cells read.
template <typename T> std::shared_ptr<const T> share(T value)
{
    return std::make_shared<const T>(std::move(value));
}

} // namespace

// The tests share only app_ and cashier_, and init() sets both again before each one, so a test
// must add the rows it expects and cannot rely on those of another.
class TestReports : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once, ahead of the first init(), so the zone is in force before any local time is
    // converted.
    void initTestCase()
    {
        // The expected texts are written for Berlin. tzset() makes the C library read the changed
        // variable; without a fixed zone the day limits would follow the machine that runs the
        // tests.
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }
    // Also runs before each data row of profit_and_loss(), so the scenarios do not see each
    // other's expenses and sales.
    void init()
    {
        app_ = std::make_unique<TempApp>();
        // Noon local time is 11:00 UTC, far from either midnight, so the local and the UTC date
        // are both 15 March.
        Clock::set_fixed(QDateTime(TODAY, QTime(12, 0), Qt::LocalTime));
        cashier_ = add_user(QStringLiteral("Maya"), QStringLiteral("cashier"), QStringLiteral("1111")).id;
    }
    // Destroys the fixture before the next init(). Without this the assignment there would
    // construct the new TempApp while the old one still existed.
    void cleanup() { app_.reset(); }

    void bounds_are_local_days_in_utc_and_expense_days_unconverted()
    {
        const ReportBounds b = today_only();
        // Sale times compare against both ends inclusively, which is why the upper limit is the
        // last microsecond of the local day and not the next midnight.
        QCOMPARE(b.from, QStringLiteral("2024-03-14 23:00:00.000000"));
        QCOMPARE(b.to, QStringLiteral("2024-03-15 22:59:59.999999"));
        // Expenses are stored under their plain date at midnight, so their limits are dates
        // without a shift to UTC. The upper one is exclusive: an expense of 15 March counts, one
        // of 16 March does not.
        QCOMPARE(b.day_from, QStringLiteral("2024-03-15"));
        QCOMPARE(b.day_after, QStringLiteral("2024-03-16"));
        QCOMPARE(report_default_start(0), TODAY);
        // 2024 is a leap year: 15 days back from 15 March is 29 February, and 15 more is 14
        // February.
        QCOMPARE(report_default_start(30), QDate(2024, 2, 14));
    }

    void sales_report_lists_paid_sales_of_the_local_day()
    {
        // Derives the subtotal from the grand total with a constant tax of 10, so 1000 gives 990 +
        // 10. The discount of 2.5 is only stored beside them and shows up in the summary alone.
        auto sale = [&](const char* invoice, const char* at, double grand, const QString& status = "paid",
                        QVariant cashier = {}) {
            return add_sale_row({ .invoice_no = invoice,
                .cashier_id = cashier,
                .subtotal = grand - 10,
                .tax_total = 10,
                .discount_total = 2.5,
                .grand_total = grand,
                .payment_status = status,
                .created_at = at });
        };
        sale("INV-BEFORE", "2024-03-14 22:59:59.999999", 100); // 23:59:59 local on the 14th
        const qint64 first = sale("INV-FIRST", "2024-03-14 23:00:00.000000", 1000, "paid", cashier_);
        // Lies well inside the day, so its status is the only thing that keeps it out of the
        // report.
        sale("INV-HELD", "2024-03-15 09:00:00.000000", 500, "pending");
        const qint64 last = sale("INV-LAST", "2024-03-15 22:59:59.000000", 110.5);
        // 23:00 UTC is midnight local time on the 16th, the first moment after the range.
        sale("INV-AFTER", "2024-03-15 23:00:00.000000", 100);

        const auto report = share(run_daily_sales(today_only()));
        const ReportTable t = daily_sales_table(report);
        QCOMPARE(t.rows, 2);
        QCOMPARE(row_texts(t, 0),
            QStringList(
                { "INV-FIRST", "Maya", "2024-03-15 00:00", "Rs. 990.00", "Rs. 10.00", "Rs. 1,000.00" }));
        QCOMPARE(row_texts(t, 1),
            QStringList({ "INV-LAST", "", "2024-03-15 23:59", "Rs. 100.50", "Rs. 10.00", "Rs. 110.50" }));
        // The id links a table row to its sale; the rows come in order of time, so the earliest
        // sale is row 0.
        QCOMPARE(t.id(0), first);
        QCOMPARE(t.id(1), last);
        // Sums of the two listed sales: 990 + 100.50 = 1,090.50 before tax, 2 x 10 tax, 2 x 2.50
        // discount and 1000 + 110.50 = 1,110.50.
        QCOMPARE(report->summary(),
            QStringLiteral("Sales: 2   Subtotal: Rs. 1,090.50   Tax: Rs. 20.00   Discount: Rs. 5.00   "
                           "Grand Total: Rs. 1,110.50"));

        // An end day before the start day gives an empty report with a zero summary.
        const DailySalesReport empty = run_daily_sales(report_bounds(TODAY, TODAY.addDays(-1)));
        QVERIFY(empty.rows.empty());
        QCOMPARE(empty.summary(),
            QStringLiteral("Sales: 0   Subtotal: Rs. 0.00   Tax: Rs. 0.00   Discount: Rs. 0.00   Grand "
                           "Total: Rs. 0.00"));
    }

    // One set of sales feeds three reports, so each sale is chosen for what it does to all of
    // them: a repeated product, a missing cashier, a missing customer name, a repeated customer.
    void top_products_and_sales_by_cashier_and_customer()
    {
        const qint64 tea = add_product({ .name = "Tea", .sale_price = 5 });
        // An inactive product keeps its place among the top products, since its past sales still
        // happened.
        const qint64 rice = add_product({ .name = "Rice", .sale_price = 2, .is_active = false });
        const qint64 other = add_user("Omar", "cashier", "2222").id;
        const qint64 s1 = add_sale_row({ .invoice_no = "A",
            .cashier_id = cashier_,
            .grand_total = 30,
            .customer_name = QStringLiteral("Walk-in Customer"),
            .created_at = "2024-03-01 10:00:00.000000" });
        add_sale_item(s1, tea, 1, 5, 5);
        add_sale_item(s1, tea, 1.5, 5, 7.5); // the same product on a second line counts twice
        add_sale_item(s1, rice, 4, 2, 8);
        const qint64 s2 = add_sale_row({ .invoice_no = "B",
            .cashier_id = other,
            .grand_total = 50,
            .customer_name = QVariant(),
            .created_at = "2024-03-10 10:00:00.000000" });
        add_sale_item(s2, rice, 1, 2, 2);
        const qint64 s3 = add_sale_row({ .invoice_no = "C",
            .cashier_id = QVariant(),
            .grand_total = 70,
            .customer_name = QStringLiteral("Ann Lee"),
            .created_at = "2024-03-11 10:00:00.000000" });
        add_sale_item(s3, tea, 10, 5, 50);
        const qint64 s4 = add_sale_row({ .invoice_no = "D",
            .cashier_id = cashier_,
            .grand_total = 40,
            .customer_name = QStringLiteral("Ann Lee"),
            .created_at = "2024-03-12 10:00:00.000000" });
        add_sale_item(s4, rice, 0.5, 2, 1);
        // Outside the range and unpaid: not counted.
        const qint64 old = add_sale_row({ .invoice_no = "OLD",
            .cashier_id = cashier_,
            .grand_total = 999,
            .created_at = "2024-02-13 22:59:59.000000" });
        // Sold one second before the range begins in local time. If its 100 units were counted,
        // Rice would overtake Tea.
        add_sale_item(old, rice, 100, 2, 200);
        const qint64 pending = add_sale_row({ .invoice_no = "P",
            .cashier_id = cashier_,
            .grand_total = 999,
            .payment_status = "pending",
            .created_at = "2024-03-12 10:00:00.000000" });
        add_sale_item(pending, rice, 100, 2, 200);

        const ReportTable top = top_products_table(share(run_top_products(last_30_days())));
        // Tea sells 1 + 1.5 + 10 = 12.5 for 5 + 7.50 + 50 = 62.50. The last column counts sale
        // lines, not sales: Tea shows 3 although it appears in only two sales.
        QCOMPARE(all_rows(top),
            QList<QStringList>({ { "Tea", "12.5", "Rs. 62.50", "3" }, { "Rice", "5.5", "Rs. 11.00", "3" } }));

        const ReportTable cashiers = sales_by_cashier_table(share(run_sales_by_cashier(last_30_days())));
        // Maya has 30 + 40 = 70 from two sales. Sale C has no cashier and gives no row, so its 70
        // is missing from this report's total.
        QCOMPARE(all_rows(cashiers),
            QList<QStringList>({ { "Maya", "2", "Rs. 70.00" }, { "Omar", "1", "Rs. 50.00" } }));

        // The stored "Walk-in Customer" and an older sale without a name are two rows of the same text.
        const ReportTable customers = sales_by_customer_table(share(run_sales_by_customer(last_30_days())));
        // Rows are ordered by amount, largest first: Ann Lee has 70 + 40 = 110, then the sale
        // without a name with 50, then the stored walk-in name with 30.
        QCOMPARE(all_rows(customers),
            QList<QStringList>({ { "Ann Lee", "2", "Rs. 110.00" }, { "Walk-in Customer", "1", "Rs. 50.00" },
                { "Walk-in Customer", "1", "Rs. 30.00" } }));
    }

    void sales_returns_value_at_the_lines_unit_price()
    {
        const qint64 tea = add_product({ .name = "Tea", .sale_price = 150 });
        const qint64 sale = add_sale_row(
            { .invoice_no = "INV-7", .grand_total = 400, .created_at = "2024-03-01 10:00:00" });
        // Sold at a tier price with tax: the return is still valued at the stored unit price.
        const qint64 line = add_sale_item(sale, tea, 3, 150, 396.0, 36.0);
        add_return_row(sale, line, tea, 2, true, cashier_, "2024-03-02 08:30:00.000000");
        // A return tied to no sale, line, product or user still gets a row and still counts in the
        // summary, with empty texts and a value of zero.
        add_return_row(
            QVariant(), QVariant(), QVariant(), 1, false, QVariant(), "2024-03-05 08:30:00.000000");
        add_return_row(sale, line, tea, 1, true, cashier_, "2024-01-01 08:30:00.000000"); // out of range

        const auto report = share(run_sales_returns(last_30_days()));
        const ReportTable t = sales_returns_table(report);
        // Newest return first. The times are shown in local time, an hour ahead of the stored
        // ones.
        QCOMPARE(all_rows(t),
            QList<QStringList>({ { "", "", "1", "Rs. 0.00", "No", "", "2024-03-05 09:30" },
                { "INV-7", "Tea", "2", "Rs. 300.00", "Yes", "Maya", "2024-03-02 09:30" } }));
        // Zero stands for a return that has no sale to link to.
        QCOMPARE(t.id(0), 0);
        QCOMPARE(t.id(1), sale);
        QCOMPARE(report->summary(), QStringLiteral("Returns: 2   Total Value: Rs. 300.00"));
    }

    // Qt Test calls this before init(), when no fixture exists, so the rows carry only a scenario
    // number and the expected texts; profit_and_loss() does the seeding.
    void profit_and_loss_data()
    {
        QTest::addColumn<int>("scenario");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::newRow("nothing in range")
            << 0
            << "Net Sales Revenue: Rs. 0.00    COGS: Rs. 0.00    Gross Profit: Rs. 0.00    "
               "Gross Margin: 0.0%    Expenses: Rs. 0.00    Net Profit: Rs. 0.00"
            << QList<QStringList>();
        // 70 + 5.25 = 75.25 of expenses against no sales gives a negative net profit, with the
        // minus sign after the currency symbol. Expenses alone add no product rows.
        QTest::newRow("expenses only")
            << 1
            << "Net Sales Revenue: Rs. 0.00    COGS: Rs. 0.00    Gross Profit: Rs. 0.00    "
               "Gross Margin: 0.0%    Expenses: Rs. 75.25    Net Profit: Rs. -75.25"
            << QList<QStringList>();
        // 10% tax: the row's revenue includes it, the net sales exclude it; COGS at today's cost price (40,
        // changed from 30 after the sale); a cart discount lowers the grand total only.
        QTest::newRow("taxed sale at current cost")
            << 2
            << "Net Sales Revenue: Rs. 190.00    COGS: Rs. 120.00    Gross Profit: Rs. 70.00    "
               "Gross Margin: 36.8%    Expenses: Rs. 20.00    Net Profit: Rs. 50.00"
            << QList<QStringList>({ { "Soap", "3", "Rs. 220.00", "Rs. 120.00", "Rs. 100.00" } });
        // Sales whose grand total equals their tax: no net sales, margin 0.0 rather than a division by zero,
        // and an infinite cost price never reaches the figures.
        QTest::newRow("no net sales")
            << 3
            << "Net Sales Revenue: Rs. 0.00    COGS: Rs. 0.00    Gross Profit: Rs. 0.00    "
               "Gross Margin: 0.0%    Expenses: Rs. 0.00    Net Profit: Rs. 0.00"
            << QList<QStringList>({ { "Odd", "1", "Rs. 5.00", "Rs. 0.00", "Rs. 5.00" } });
    }
    // The scenario number picks the rows to seed; scenario 0 adds nothing but the category, which
    // leaves the report empty.
    void profit_and_loss()
    {
        QFETCH(int, scenario);
        QFETCH(QString, summary);
        QFETCH(QList<QStringList>, rows);
        const qint64 rent = add_expense_category("Rent");
        if (scenario == 1) {
            add_expense(rent, "March rent", 70, "bank", "2024-02-14 00:00:00.000000"); // the first day
            add_expense(
                QVariant(), QVariant(), 5.25, "cash", "2024-03-15 00:00:00"); // today, without a fraction
            // This expense and the next lie one day outside either end of the range, and their
            // size would make a wrong limit obvious in the total.
            add_expense(rent, "Too late", 1000, "cash", "2024-03-16 00:00:00.000000");
            add_expense(rent, "Too early", 1000, "cash", "2024-02-13 00:00:00.000000");
        }
        if (scenario == 2) {
            const qint64 soap
                = add_product({ .name = "Soap", .sale_price = 100, .cost_price = 30, .tax_rate = 10 });
            const qint64 s = add_sale_row({ .invoice_no = "T1",
                .subtotal = 200,
                .tax_total = 20,
                .discount_total = 10,
                .grand_total = 210,
                .created_at = "2024-03-10 10:00:00.000000" });
            // Two units at 100 plus 20 tax give the row its revenue of 220. Net sales come from
            // the sale instead: 210 grand total less 20 tax is 190.
            add_sale_item(s, soap, 2, 100, 220, 20);
            const qint64 s2 = add_sale_row({ .invoice_no = "T2",
                .grand_total = 0,
                .payment_status = "void",
                .created_at = "2024-03-10 11:00:00.000000" });
            // Belongs to the void sale, so it must add neither a fourth unit nor its 110 to the
            // row.
            add_sale_item(s2, soap, 1, 100, 110, 10);
            const qint64 s3
                = add_sale_row({ .invoice_no = "T3", .grand_total = 0, .created_at = "2024-03-11 11:00:00" });
            // Given away for nothing, yet it counts as a sold unit with its cost: 3 units x 40 =
            // 120 COGS. The gross profit is then 190 - 120 = 70, and 70 / 190 is the 36.8% margin.
            add_sale_item(s3, soap, 1, 0, 0);
            // The change comes after the sales and is committed before the report runs. At the
            // earlier cost of 30 the COGS would be 90.
            Session ses = get_session();
            ses.update("products", soap, { { "cost_price", 40.0 } });
            ses.commit();
            add_expense(rent, "Water", 20, "cash", "2024-03-01 00:00:00.000000");
        }
        if (scenario == 3) {
            const qint64 odd = add_product({ .name = "Odd", .sale_price = 5 });
            Session ses = get_session();
            ses.update("products", odd, { { "cost_price", std::numeric_limits<double>::infinity() } });
            ses.commit();
            const qint64 s = add_sale_row({ .invoice_no = "Z",
                .tax_total = 5,
                .grand_total = 5,
                .created_at = "2024-03-10 10:00:00.000000" });
            // The line brings 5 of revenue, but the whole grand total is tax. The product row
            // therefore shows a profit of 5 while the summary's gross profit is zero.
            add_sale_item(s, odd, 1, 5, 5);
        }
        const auto report = share(run_profit_loss(last_30_days()));
        QCOMPARE(report->summary(), summary);
        QCOMPARE(all_rows(profit_loss_table(report)), rows);
    }

    // The total is 25 - 4 + 0.75 = 21.75. The inactive product alone would add 100 x 50 = 5,000.
    void inventory_valuation_leaves_out_inactive_products()
    {
        add_product({ .name = "Beans", .sku = "B-1", .cost_price = 2.5, .stock_qty = 10 });
        // Negative stock is kept as it is and lowers the total by its value.
        add_product({ .name = "Apples", .sku = "A-1", .cost_price = 1, .stock_qty = -4 });
        add_product(
            { .name = "Old stock", .sku = "O-1", .cost_price = 100, .stock_qty = 50, .is_active = false });
        add_product({ .name = "apricots", .sku = "a-2", .cost_price = 3, .stock_qty = 0.25 });
        const auto report = share(run_inventory_report());
        // The order is case-sensitive: capitals sort before small letters, so "apricots" comes
        // after "Beans".
        QCOMPARE(all_rows(inventory_table(report)),
            QList<QStringList>({ { "A-1", "Apples", "-4", "Rs. 1.00", "Rs. -4.00" },
                { "B-1", "Beans", "10", "Rs. 2.50", "Rs. 25.00" },
                { "a-2", "apricots", "0.25", "Rs. 3.00", "Rs. 0.75" } }));
        QCOMPARE(report->summary(), QStringLiteral("Total stock value: Rs. 21.75"));
    }

    void purchase_report_counts_every_status_at_ordered_quantities()
    {
        const qint64 acme = add_supplier("Acme & Sons");
        const qint64 tea = add_product({ .name = "Tea" });
        // Stored at 23:30 UTC on the 14th, which is 00:30 on the 15th in Berlin, so the date
        // column shows the 15th. Nothing was received and the order is cancelled, yet it counts
        // with 10 x 2.50 = 25.
        const qint64 cancelled = add_purchase_order(
            "PO-2", acme, "cancelled", "2024-03-14 23:30:00.000000", { { tea, 10, 2.5, 0 } });
        // No supplier 99 was added, so the name stays empty but the order is still listed. Its
        // value is 4 x 10 + 1 x 0.50 = 40.50; the 2 units already received play no part.
        const qint64 partial = add_purchase_order("PO-1", QVariant(99), "partially_received",
            "2024-03-01 12:00:00.000000", { { tea, 4, 10, 2 }, { QVariant(), 1, 0.5, 0 } });
        // 23:00 local time on 13 February, one hour before the range starts.
        add_purchase_order("PO-OLD", acme, "received", "2024-02-13 22:00:00.000000", { { tea, 1, 1, 1 } });
        const auto report = share(run_purchase_report(last_30_days()));
        const ReportTable t = purchase_report_table(report);
        QCOMPARE(all_rows(t),
            QList<QStringList>({ { "PO-2", "Acme & Sons", "cancelled", "2024-03-15", "1", "Rs. 25.00" },
                { "PO-1", "", "partially_received", "2024-03-01", "2", "Rs. 40.50" } }));
        QCOMPARE(t.id(0), cancelled);
        QCOMPARE(t.id(1), partial);
        QCOMPARE(report->summary(), QStringLiteral("Purchase Orders: 2   Total Order Value: Rs. 65.50"));
    }

    void purchase_returns_and_expenses()
    {
        const qint64 acme = add_supplier("Acme");
        const qint64 tea = add_product({ .name = "Tea" });
        add_purchase_return(acme, tea, 3, 1.5, "2024-03-02 10:00:00.000000");
        add_purchase_return(acme, tea, 1, 10, "2024-03-03 10:00:00.000000");
        const auto returns = share(run_purchase_returns(last_30_days()));
        // Newest first, each valued at quantity times unit cost: 1 x 10 and 3 x 1.50, together
        // 14.50.
        QCOMPARE(all_rows(purchase_returns_table(returns)),
            QList<QStringList>({ { "Acme", "Tea", "1", "Rs. 10.00", "Rs. 10.00", "2024-03-03 11:00" },
                { "Acme", "Tea", "3", "Rs. 1.50", "Rs. 4.50", "2024-03-02 11:00" } }));
        QCOMPARE(returns->summary(), QStringLiteral("Returns: 2   Total Value: Rs. 14.50"));

        const qint64 rent = add_expense_category("Rent");
        const qint64 power = add_expense_category("Power");
        add_expense(rent, "March", 500, "bank", "2024-03-01 00:00:00.000000", "paid early");
        // The payment method is stored in capitals here and in small letters above; the table
        // shows both with only the first letter capital.
        add_expense(power, QVariant(), 80.5, "CASH", "2024-03-15 00:00:00.000000");
        add_expense(QVariant(), "Misc", 1, "other", "2024-02-01 00:00:00.000000");
        const auto all = share(run_expenses_report(last_30_days(), std::nullopt));
        QCOMPARE(all_rows(expenses_table(all)),
            QList<QStringList>({ { "2024-03-15", "Power", "", "Cash", "Rs. 80.50", "" },
                { "2024-03-01", "Rent", "March", "Bank", "Rs. 500.00", "paid early" } }));
        // The label passed to summary() is only printed. What is counted was settled by the
        // category given to run_expenses_report(), where nullopt means all of them.
        QCOMPARE(all->summary("(All Categories)"),
            QStringLiteral("Category: (All Categories)   Expenses: 2   Total: Rs. 580.50"));
        const ExpensesReport only_rent = run_expenses_report(last_30_days(), rent);
        QCOMPARE(
            only_rent.summary("Rent"), QStringLiteral("Category: Rent   Expenses: 1   Total: Rs. 500.00"));
        // Sorted by name, so Power comes first although Rent was added earlier. The expense
        // without a category adds no entry.
        const auto names = report_expense_categories();
        QCOMPARE(names.size(), size_t(2));
        QCOMPARE(names[0].name, QStringLiteral("Power"));
    }

    void detail_loaders()
    {
        // An unknown id gives an empty optional, not a detail with empty fields, so callers must
        // test the result before using it.
        QVERIFY(!load_invoice_detail(12345));
        QVERIFY(!load_purchase_order_detail(12345));
        const qint64 tea = add_product({ .name = "Tea" });
        const qint64 sale = add_sale_row({ .invoice_no = "INV-9",
            .cashier_id = cashier_,
            .subtotal = 20,
            .tax_total = 2,
            .discount_total = 1,
            .grand_total = 21,
            .customer_name = QVariant(),
            .notes = "gift wrap",
            .created_at = "2024-03-10 10:00:00.000000" });
        add_sale_item(sale, tea, 2, 10, 22, 2);
        // No product 777 was added. The line must stay in the detail with an empty product name,
        // or the lines would no longer account for the sale.
        add_sale_item(sale, QVariant(777), 1, 1, 1);
        add_payment(sale, "cash", 10);
        add_payment(sale, "card", 11);
        const auto d = load_invoice_detail(sale);
        QVERIFY(d);
        QCOMPARE(d->cashier, QStringLiteral("Maya"));
        QCOMPARE(d->lines.size(), size_t(2));
        QCOMPARE(d->lines[1].product, QString());
        QCOMPARE(d->payments[1].method, QStringLiteral("card"));
        QCOMPARE(d->notes, QStringLiteral("gift wrap"));

        const qint64 po = add_purchase_order("PO-5", add_supplier("Acme"), "ordered", "2024-03-10 10:00:00",
            { { tea, 3, 2, 1 }, { tea, 1, 0.5, 0 } }, "call first", cashier_);
        const auto p = load_purchase_order_detail(po);
        QVERIFY(p);
        // Ordered quantities again: 3 x 2 + 1 x 0.50 = 6.50, although one unit has been received.
        QCOMPARE(p->total, 6.5);
        QCOMPARE(p->created_by, QStringLiteral("Maya"));
        QCOMPARE(p->notes, QStringLiteral("call first"));
    }

    // An export measures number cells from their numbers; the size must be that of the text the cell shows,
    // rounding, grouping, signs, exponents and the currency symbol included.
    void number_cells_measure_as_their_texts()
    {
        // Picked where the length of a text is easy to get wrong: a value that rounds to zero but
        // carries a sign, one that may gain a digit and a separator by rounding (999.995), one
        // held in binary slightly below its decimal form (2.675), exponents, and values that are
        // not finite.
        const std::vector<double> values { 0, -0.0, 0.004, -0.004, 0.005, 2.675, 999.995, -999.995, 1000,
            1234567.891, -5.005, 1e-5, 0.000123456, 123456.5, 999999.5, 1e6, 1e21, -1e300,
            std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() };
        auto products = std::make_shared<std::vector<TopProductRow>>();
        // The same number goes into the quantity and the revenue, so both formats are measured.
        // The count column is an integer: fmod keeps it below 1e15 in size, since converting a
        // double such as 1e21 to qint64 is undefined, and values that are not finite become 0.
        for (const double v : values)
            products->push_back({ "Tea", v, v, qint64(std::isfinite(v) ? std::fmod(v, 1e15) : 0) });
        for (const char* symbol : { "Rs. ", "€", "CHF " }) {
            // Symbols of different lengths shift the expected size. The euro sign takes three
            // bytes in UTF-8 but one QChar, and the sizes compared are those of a QString.
            test::set_store_settings({ { "currency_symbol", QString::fromUtf8(symbol) } });
            const ReportTable t = top_products_table(products);
            for (int r = 0; r < t.rows; ++r)
                for (int c = 0; c < 4; ++c)
                    QVERIFY2(t.text_size(r, c) == t.cell(r, c).size(),
                        qPrintable(QStringLiteral("%1 %2: \"%3\"")
                                       .arg(symbol)
                                       .arg(values[size_t(r)])
                                       .arg(t.cell(r, c))));
        }
    }

private:
    std::unique_ptr<TempApp> app_;
    // Id of the user "Maya", added again for each test because the user lives in that test's
    // fixture.
    qint64 cashier_ = 0;
};

QTEST_GUILESS_MAIN(TestReports)
#include "test_reports.moc"
