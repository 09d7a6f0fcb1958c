#include "core/reports/report_charts.h"

#include <QtTest>

using namespace pos;

namespace {

// A paid sale at a UTC moment in the stored form.
DailySaleRow sale_at(const QString& utc, double total)
{
    DailySaleRow r;
    r.created_at = DbTime::parse(utc);
    r.total = total;
    return r;
}

} // namespace

// Charts are figures drawn from the rows a report already read; days and hours are local (Europe/Berlin).
class TestReportCharts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sales_by_hour_for_one_day()
    {
        DailySalesReport r;
        r.rows = { sale_at("2024-03-15 07:05:00.000000", 10), sale_at("2024-03-15 07:55:00.000000", 5),
            sale_at("2024-03-15 22:30:00.000000", 2) }; // 08:05, 08:55 and 23:30 local
        const ReportChart c = sales_chart(r, QDate(2024, 3, 15), QDate(2024, 3, 15));
        QCOMPARE(c.kind, ReportChart::Kind::Bars);
        QCOMPARE(c.categories.size(), 24);
        QCOMPARE(c.categories.first(), QStringLiteral("00"));
        QCOMPARE(c.series.size(), size_t(1));
        QCOMPARE(c.series[0].values[8], 15.0);
        QCOMPARE(c.series[0].values[23], 2.0);
        QCOMPARE(std::accumulate(c.series[0].values.begin(), c.series[0].values.end(), 0.0), 17.0);
    }

    void sales_by_day_over_the_range()
    {
        DailySalesReport r;
        // 30 March 23:30 local is still the 30th; 31 March 00:30 local (23:30 UTC the day before) the 31st.
        // The last second of 1 April and its midnight, in the other stored forms (a "T", no fraction).
        r.rows = { sale_at("2024-03-30 22:30:00.000000", 4), sale_at("2024-03-30 23:30:00.000000", 6),
            sale_at("2024-04-01T21:59:59", 2), sale_at("2024-04-01 22:00:00", 3),
            sale_at("2024-04-02 10:00:00.000000", 1) };
        const ReportChart c = sales_chart(r, QDate(2024, 3, 29), QDate(2024, 4, 2));
        QCOMPARE(c.kind, ReportChart::Kind::DayLine);
        QCOMPARE(c.days.size(), size_t(5)); // every day, the empty ones at 0
        QCOMPARE(c.days.front(), QDate(2024, 3, 29));
        QCOMPARE(c.series[0].values, std::vector<double>({ 0, 4, 6, 2, 4 }));
        // No rows, or an end before the start: nothing to draw.
        QCOMPARE(sales_chart(DailySalesReport {}, QDate(2024, 3, 1), QDate(2024, 3, 2)).kind,
            ReportChart::Kind::None);
        QCOMPARE(sales_chart(r, QDate(2024, 4, 2), QDate(2024, 3, 29)).kind, ReportChart::Kind::None);
    }

    void top_products_first_ten_and_takings_stacked()
    {
        std::vector<TopProductRow> rows;
        for (int i = 0; i < 12; ++i)
            rows.push_back({ QStringLiteral("P%1").arg(i), double(20 - i), 0, 1 });
        const ReportChart top = top_products_chart(rows);
        QCOMPARE(top.categories.size(), 10);
        QCOMPARE(top.categories.first(), QStringLiteral("P0"));
        QCOMPARE(top.series[0].values.size(), size_t(10));
        QCOMPARE(top.series[0].values[9], 11.0);

        TakingsReport t;
        t.rows.push_back({ .day = QDate(2024, 3, 30), .cash = 5, .card = 7, .other = 1 });
        t.rows.push_back({ .day = QDate(2024, 4, 2), .cash = 2 });
        const ReportChart takings = takings_chart(t);
        QCOMPARE(takings.kind, ReportChart::Kind::StackedBars);
        QCOMPARE(takings.categories, QStringList({ "03-30", "04-02" }));
        QCOMPARE(takings.series.size(), size_t(3));
        QCOMPARE(takings.series[0].name, QStringLiteral("Cash"));
        QCOMPARE(takings.series[1].values, std::vector<double>({ 7, 0 }));
        QCOMPARE(takings_chart(TakingsReport {}).kind, ReportChart::Kind::None);
    }
};

QTEST_MAIN(TestReportCharts)
#include "test_report_charts.moc"
