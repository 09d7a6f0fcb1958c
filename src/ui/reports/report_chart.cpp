/*
 * Draws a report's figures as a Qt chart in three ways: make_chart builds a new one, update_chart
 * moves the values of one already on screen, and chart_image paints one onto a bitmap for export.
 * The kind in the figures picks a line over days, or upright, stacked or horizontal bars. Building
 * and updating both scale their value axis from highest(), and both turn horizontal rows upside
 * down, so a change to the order or the scaling in one has to be made in the other.
 */
#include "ui/reports/report_chart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QDateTimeAxis>
#include <QGraphicsScene>
#include <QHorizontalBarSeries>
#include <QLineSeries>
#include <QPainter>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <algorithm>

namespace pos::ui {

namespace {

// Category labels stand upright once there are this many.
constexpr int MANY_CATEGORIES = 16;

// Leaves a tenth of headroom above the tallest value and lets Qt round to even steps: a top of 200
// asks for 0 to 220. With a top of zero the range is 0 to 1, since an axis from 0 to 0 would have
// no length.
QValueAxis* value_axis(double top)
{
    auto* axis = new QValueAxis;
    axis->setRange(0, top > 0 ? top * 1.1 : 1);
    axis->setLabelFormat(QStringLiteral("%.0f"));
    axis->applyNiceNumbers();
    return axis;
}

// Side by side the tallest single value counts, stacked the tallest pile: {3, 5} and {4, 1} give
// 5, but 7 (3 + 4) when stacked. The search starts at zero, so the result is never negative.
double highest(const ReportChart& figures, bool stacked)
{
    double top = 0;
    if (stacked) {
        const size_t n = figures.series.empty() ? 0 : figures.series.front().values.size();
        for (size_t i = 0; i < n; ++i) {
            double sum = 0;
            // A negative value adds nothing to its pile, and a series that ends before the first
            // one does counts as zero from there on.
            for (const ReportChart::Series& s : figures.series)
                if (i < s.values.size()) sum += std::max(0.0, s.values[i]);
            top = std::max(top, sum);
        }
        return top;
    }
    for (const ReportChart::Series& s : figures.series)
        for (double v : s.values)
            top = std::max(top, v);
    return top;
}

// One set per series, in the order of figures.series; update_chart relies on that to find a set by
// its index. The series owns its sets.
template <typename Series> Series* bar_series(const ReportChart& figures)
{
    auto* series = new Series;
    for (const ReportChart::Series& s : figures.series) {
        auto* set = new QBarSet(s.name);
        for (double v : s.values)
            *set << v;
        series->append(set);
    }
    return series;
}

} // namespace

QChart* make_chart(const ReportChart& figures, bool dark)
{
    auto* chart = new QChart;
    chart->setTheme(dark ? QChart::ChartThemeDark : QChart::ChartThemeLight);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setTitle(figures.title);
    // With a single series there is nothing to tell apart, so the legend is left out.
    chart->legend()->setVisible(figures.series.size() > 1);
    chart->legend()->setAlignment(Qt::AlignRight);
    switch (figures.kind) {
    case ReportChart::Kind::None:
        break;
    case ReportChart::Kind::DayLine: {
        auto* line = new QLineSeries;
        // Only the first series is drawn; with none, the line runs at zero over the days.
        line->setName(figures.series.empty() ? QString() : figures.series.front().name);
        const std::vector<double>* values = figures.series.empty() ? nullptr : &figures.series.front().values;
        QList<QPointF> points;
        points.reserve(qsizetype(figures.days.size()));
        // The time axis counts in milliseconds since the epoch, so a day becomes the moment it
        // starts. A day beyond the end of the values gets 0.
        for (size_t i = 0; i < figures.days.size(); ++i)
            points << QPointF(double(figures.days[i].startOfDay().toMSecsSinceEpoch()),
                values && i < values->size() ? (*values)[i] : 0.0);
        line->replace(points);
        chart->addSeries(line);
        auto* x = new QDateTimeAxis;
        x->setFormat(figures.days.size() > 400 ? QStringLiteral("yyyy-MM") : QStringLiteral("MM-dd"));
        // Between 2 and 8 ticks: 1 day gives 2, 5 days give 5, 31 days give 8.
        x->setTickCount(int(std::clamp<size_t>(figures.days.size(), 2, 8)));
        if (!figures.days.empty())
            x->setRange(figures.days.front().startOfDay(), figures.days.back().startOfDay());
        chart->addAxis(x, Qt::AlignBottom);
        // An axis can be attached only when both it and the series belong to the chart, hence the
        // order addSeries, addAxis, attachAxis here and below.
        line->attachAxis(x);
        QValueAxis* y = value_axis(highest(figures, false));
        chart->addAxis(y, Qt::AlignLeft);
        line->attachAxis(y);
        break;
    }
    case ReportChart::Kind::Bars:
    case ReportChart::Kind::StackedBars: {
        const bool stacked = figures.kind == ReportChart::Kind::StackedBars;
        // The cast gives both branches one type, as neither bar class derives from the other.
        QAbstractBarSeries* series = stacked
            ? static_cast<QAbstractBarSeries*>(bar_series<QStackedBarSeries>(figures))
            : bar_series<QBarSeries>(figures);
        chart->addSeries(series);
        auto* x = new QBarCategoryAxis;
        x->append(figures.categories);
        if (figures.categories.size() >= MANY_CATEGORIES) x->setLabelsAngle(-90);
        chart->addAxis(x, Qt::AlignBottom);
        series->attachAxis(x);
        QValueAxis* y = value_axis(highest(figures, stacked));
        chart->addAxis(y, Qt::AlignLeft);
        series->attachAxis(y);
        break;
    }
    case ReportChart::Kind::HorizontalBars: {
        // The first row at the top: the axis lists its categories from the bottom up.
        ReportChart reversed = figures;
        // Names and values are turned together so that they still match: A, B, C with 1, 2, 3
        // becomes C, B, A with 3, 2, 1. The copy keeps the caller's figures in their order.
        std::reverse(reversed.categories.begin(), reversed.categories.end());
        for (ReportChart::Series& s : reversed.series)
            std::reverse(s.values.begin(), s.values.end());
        auto* series = bar_series<QHorizontalBarSeries>(reversed);
        chart->addSeries(series);
        auto* y = new QBarCategoryAxis;
        y->append(reversed.categories);
        chart->addAxis(y, Qt::AlignLeft);
        series->attachAxis(y);
        QValueAxis* x = value_axis(highest(figures, false));
        chart->addAxis(x, Qt::AlignBottom);
        series->attachAxis(x);
        break;
    }
    }
    return chart;
}

bool update_chart(QChart* chart, const ReportChart& before, const ReportChart& figures)
{
    // Only values are moved, so everything else drawn must be equal; a date range shifted by one
    // day already needs a new chart.
    if (!chart || figures.kind != before.kind || figures.kind == ReportChart::Kind::None
        || figures.title != before.title || figures.categories != before.categories
        || figures.days != before.days || figures.series.size() != before.series.size())
        return false;
    for (size_t i = 0; i < figures.series.size(); ++i)
        if (figures.series[i].name != before.series[i].name
            || figures.series[i].values.size() != before.series[i].values.size())
            return false;
    const QList<QAbstractSeries*> all = chart->series();
    if (all.size() != 1) return false;
    const bool horizontal = figures.kind == ReportChart::Kind::HorizontalBars;
    // Horizontal bars grow sideways, so their values are measured on the horizontal axis.
    const QList<QAbstractAxis*> value_axes = chart->axes(horizontal ? Qt::Horizontal : Qt::Vertical);
    auto* axis = value_axes.size() == 1 ? qobject_cast<QValueAxis*>(value_axes.front()) : nullptr;
    if (!axis) return false;
    if (figures.kind == ReportChart::Kind::DayLine) {
        auto* line = qobject_cast<QLineSeries*>(all.front());
        if (!line || line->count() != qsizetype(figures.days.size())) return false;
        const std::vector<double>* values = figures.series.empty() ? nullptr : &figures.series.front().values;
        // The x positions are kept as built, because the days have been found equal.
        QList<QPointF> points = line->points();
        for (qsizetype i = 0; i < points.size(); ++i)
            points[i].setY(values && size_t(i) < values->size() ? (*values)[size_t(i)] : 0.0);
        line->replace(points);
    } else {
        auto* bars = qobject_cast<QAbstractBarSeries*>(all.front());
        if (!bars || bars->count() != qsizetype(figures.series.size())) return false;
        const QList<QBarSet*> sets = bars->barSets();
        for (size_t i = 0; i < figures.series.size(); ++i) {
            const std::vector<double>& values = figures.series[i].values;
            QBarSet* set = sets[qsizetype(i)];
            if (set->count() != qsizetype(values.size())) return false;
            // The horizontal chart lists its rows from the bottom up.
            for (size_t j = 0; j < values.size(); ++j)
                set->replace(qsizetype(horizontal ? values.size() - 1 - j : j), values[j]);
        }
    }
    // The same range rule as in value_axis, for the new figures; without it larger values would
    // run past the end of the old range.
    const double top = highest(figures, figures.kind == ReportChart::Kind::StackedBars);
    axis->setRange(0, top > 0 ? top * 1.1 : 1);
    axis->applyNiceNumbers();
    return true;
}

QImage chart_image(const ReportChart& figures, const QSize& size, int scale)
{
    if (figures.kind == ReportChart::Kind::None || size.isEmpty()) return {};
    QGraphicsScene scene;
    QChart* chart = make_chart(figures, false);
    scene.addItem(chart); // the scene owns it
    // An animated chart could still be on its way to the final values when render() takes its one
    // picture.
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->resize(QSizeF(size));
    chart->setBackgroundBrush(Qt::white);
    // 900 by 300 at scale 3 gives 2700 by 900 pixels; a scale below 1 counts as 1.
    QImage image(size * std::max(1, scale), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps the chart's layout area onto the whole image, so text and lines are drawn larger with
    // the scale instead of being enlarged as pixels.
    scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(image.size())), chart->geometry());
    return image;
}

} // namespace pos::ui
