#pragma once

#include "core/reports/reports.h"
#include "core/reports/takings.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace pos {

// The figures of a report's chart, built from the rows the report already read (no query of its own).
struct ReportChart {
    enum class Kind {
        None, // nothing to draw (no rows)
        DayLine, // one value per day of `days`, drawn as a line over the dates
        Bars, // one bar per category
        HorizontalBars, // one bar per category, the first at the top
        StackedBars, // one stacked bar per category, one layer per series
    };
    struct Series {
        QString name;
        std::vector<double> values; // one per category (or per day)
    };
    Kind kind = Kind::None;
    QString title;
    QStringList categories; // Bars, HorizontalBars, StackedBars
    std::vector<QDate> days; // DayLine
    std::vector<Series> series;
};

// Sales Report: the grand totals by local day over `start`..`end` (every day, empty ones at 0), or by
// hour of the day when the range is a single day.
ReportChart sales_chart(const DailySalesReport& report, const QDate& start, const QDate& end);
// Top Products: the quantity sold of the first ten rows, as bars.
ReportChart top_products_chart(const std::vector<TopProductRow>& rows);
// Takings by Tender: each listed day's takings stacked by tender (cash, card, other).
ReportChart takings_chart(const TakingsReport& report);

} // namespace pos
