/*
 * Builds the figures of the report charts from rows already in memory. Each builder returns an
 * untouched ReportChart, whose kind is None, when there are no rows; otherwise it fills the labels
 * or days together with series of matching length. The sales chart lays out the first second of
 * each slot plus one closing boundary, and a helper then adds each row's total to the slot its
 * time falls in. The other two charts copy their figures row by row.
 */
#include "core/reports/report_charts.h"

#include "core/db/datetime.h"

#include <algorithm>

namespace pos {

namespace {

// Days longer than this are not drawn: the range is cut to its last days (ten years and more).
constexpr qint64 MAX_CHART_DAYS = 3660;
constexpr int TOP_PRODUCTS_CHARTED = 10;

// The slot of each row: the last of `starts` (the slots' first seconds in UTC, ascending) that is not
// after the row's time, or -1 before the first; a row without a time falls in none.
template <typename Add>
void add_by_slot(const std::vector<DailySaleRow>& rows, const std::vector<qint64>& starts, Add add)
{
    for (const DailySaleRow& r : rows) {
        if (!r.created_at.valid()) continue;
        // upper_bound gives the first start later than the row, so a row exactly on a boundary
        // belongs to the slot it opens. With starts 0, 3600 and 7200, a row at 3600 yields index 2
        // and so slot 1.
        const auto it = std::upper_bound(starts.begin(), starts.end(), r.created_at.seconds());
        add(int(it - starts.begin()) - 1, r.total);
    }
}

qint64 utc_second(const QDateTime& local)
{
    return local.toSecsSinceEpoch();
}

} // namespace

ReportChart sales_chart(const DailySalesReport& report, const QDate& start, const QDate& end)
{
    ReportChart chart;
    if (report.rows.empty() || !start.isValid() || !end.isValid() || end < start) return chart;
    ReportChart::Series totals { QStringLiteral("Sales"), {} };
    if (start == end) {
        chart.kind = ReportChart::Kind::Bars;
        chart.title = QStringLiteral("Sales by hour");
        totals.values.assign(24, 0.0);
        for (int h = 0; h < 24; ++h)
            chart.categories << QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'));
        std::vector<qint64> starts;
        // An hour that the clocks skip starts with the next one.
        for (int h = 0; h < 24; ++h)
            starts.push_back(utc_second(QDateTime(start, QTime(h, 0))));
        // The 25th start closes the day: a row from the next day lands in slot 24 and the lambda
        // drops it. Without it such a row would be added to the 23:00 bar.
        starts.push_back(utc_second(start.addDays(1).startOfDay()));
        add_by_slot(report.rows, starts, [&](int slot, double total) {
            if (slot >= 0 && slot < 24) totals.values[size_t(slot)] += total;
        });
    } else {
        chart.kind = ReportChart::Kind::DayLine;
        chart.title = QStringLiteral("Sales by day");
        // Both ends count, hence the minus 1: from end minus 3659 days up to end makes 3660 days.
        // Rows before a cut start get slot -1 and are left out of the totals.
        const QDate first = std::max(start, end.addDays(-(MAX_CHART_DAYS - 1)));
        const qint64 count = first.daysTo(end) + 1;
        chart.days.reserve(size_t(count));
        for (qint64 d = 0; d < count; ++d)
            chart.days.push_back(first.addDays(d));
        totals.values.assign(size_t(count), 0.0);
        std::vector<qint64> starts;
        starts.reserve(size_t(count) + 1);
        for (const QDate& day : chart.days)
            starts.push_back(utc_second(day.startOfDay()));
        starts.push_back(utc_second(end.addDays(1).startOfDay()));
        add_by_slot(report.rows, starts, [&](int slot, double total) {
            if (slot >= 0 && slot < int(count)) totals.values[size_t(slot)] += total;
        });
    }
    chart.series.push_back(std::move(totals));
    return chart;
}

ReportChart top_products_chart(const std::vector<TopProductRow>& rows)
{
    ReportChart chart;
    if (rows.empty()) return chart;
    chart.kind = ReportChart::Kind::Bars;
    // The title names the number of bars drawn: 4 rows give "Top 4 products", 25 rows give "Top 10
    // products".
    chart.title = QStringLiteral("Top %1 products by quantity sold")
                      .arg(std::min<size_t>(rows.size(), TOP_PRODUCTS_CHARTED));
    ReportChart::Series qty { QStringLiteral("Qty Sold"), {} };
    for (size_t i = 0; i < rows.size() && i < size_t(TOP_PRODUCTS_CHARTED); ++i) {
        chart.categories << rows[i].name;
        qty.values.push_back(finite_or_zero(rows[i].qty));
    }
    chart.series.push_back(std::move(qty));
    return chart;
}

ReportChart takings_chart(const TakingsReport& report)
{
    ReportChart chart;
    if (report.rows.empty()) return chart;
    chart.kind = ReportChart::Kind::StackedBars;
    chart.title = QStringLiteral("Takings by tender");
    ReportChart::Series cash { QStringLiteral("Cash"), {} };
    ReportChart::Series card { QStringLiteral("Card"), {} };
    ReportChart::Series other { QStringLiteral("Other"), {} };
    // Each row adds one label and one value to all three series, which keeps their indexes
    // aligned.
    for (const TakingsDayRow& r : report.rows) {
        chart.categories << r.day.toString(QStringLiteral("MM-dd"));
        cash.values.push_back(finite_or_zero(r.cash));
        card.values.push_back(finite_or_zero(r.card));
        other.values.push_back(finite_or_zero(r.other));
    }
    chart.series = { std::move(cash), std::move(card), std::move(other) };
    return chart;
}

} // namespace pos
