// A chart shown again over the same days or rows is moved in place: the values and the value axis end up
// as a chart built afresh from the new figures would have them; another shape is left to a rebuild.
#include "ui/reports/report_chart.h"

#include <QAbstractBarSeries>
#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QLineSeries>
#include <QValueAxis>
#include <QtTest>
#include <memory>

using namespace pos;
using namespace pos::ui;

namespace {

// The shape follows from the arguments alone: the first inner vector sets the number of days or
// categories, and each inner vector becomes one series. Two calls with equal dimensions therefore
// differ only in their values. The inner vectors should be equally long.
ReportChart figures(ReportChart::Kind kind, std::vector<std::vector<double>> values)
{
    ReportChart c;
    c.kind = kind;
    c.title = QStringLiteral("Figures");
    const size_t n = values.empty() ? 0 : values.front().size();
    for (size_t i = 0; i < n; ++i) {
        // A day line is placed by date, so index 2 becomes 3 March 2026; the other kinds get the
        // labels C0, C1 and so on.
        if (kind == ReportChart::Kind::DayLine)
            c.days.push_back(QDate(2026, 3, 1).addDays(qint64(i)));
        else
            c.categories << QStringLiteral("C%1").arg(i);
    }
    for (size_t s = 0; s < values.size(); ++s)
        c.series.push_back({ QStringLiteral("S%1").arg(s), values[s] });
    return c;
}

// Every value the chart draws, in its own order, and the value axis's range.
QList<double> drawn(QChart* chart)
{
    QList<double> out;
    // Needs a chart with at least one series. Several bar sets still form one bar series, so the
    // first is enough for stacked bars.
    QAbstractSeries* series = chart->series().front();
    if (auto* line = qobject_cast<QLineSeries*>(series))
        for (const QPointF& p : line->points())
            out << p.y();
    if (auto* bars = qobject_cast<QAbstractBarSeries*>(series))
        for (QBarSet* set : bars->barSets())
            for (qsizetype i = 0; i < set->count(); ++i)
                out << set->at(i);
    // Category axes are not value axes and are skipped; the range goes last, after the values.
    for (QAbstractAxis* axis : chart->axes())
        if (auto* v = qobject_cast<QValueAxis*>(axis)) out << v->min() << v->max();
    return out;
}

} // namespace

class TestReportChartUpdate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void same_shape_moves_in_place_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("stacked");
        QTest::newRow("bars") << int(ReportChart::Kind::Bars) << false;
        QTest::newRow("stacked bars") << int(ReportChart::Kind::StackedBars) << true;
        QTest::newRow("horizontal bars") << int(ReportChart::Kind::HorizontalBars) << false;
        QTest::newRow("day line") << int(ReportChart::Kind::DayLine) << false;
    }
    void same_shape_moves_in_place()
    {
        QFETCH(int, kind);
        QFETCH(bool, stacked);
        const auto k = ReportChart::Kind(kind);
        const ReportChart a
            = stacked ? figures(k, { { 1, 2, 3 }, { 4, 5, 6 } }) : figures(k, { { 1, 2, 3 } });
        // The highest value rises from 3 to 700, and the stacked totals from 5, 7, 9 to 32, 90, 8,
        // so an axis left at its old range would show. The zeros cover a bar that shrinks to
        // nothing.
        const ReportChart b
            = stacked ? figures(k, { { 30, 0, 7 }, { 2, 90, 1 } }) : figures(k, { { 30, 0, 700 } });
        std::unique_ptr<QChart> shown(make_chart(a, true));
        QVERIFY(update_chart(shown.get(), a, b));
        // Comparing with a fresh chart avoids writing down the expected axis limits here.
        std::unique_ptr<QChart> fresh(make_chart(b, true));
        QCOMPARE(drawn(shown.get()), drawn(fresh.get()));
    }

    void another_shape_is_rebuilt()
    {
        const ReportChart a = figures(ReportChart::Kind::Bars, { { 1, 2, 3 } });
        std::unique_ptr<QChart> shown(make_chart(a, true));
        const QList<double> before = drawn(shown.get());
        // Same kind and same sizes, only one label differs, so comparing counts alone would not be
        // enough to refuse it.
        ReportChart renamed = figures(ReportChart::Kind::Bars, { { 5, 6, 7 } });
        renamed.categories[1] = QStringLiteral("Other");
        for (const ReportChart& b : { figures(ReportChart::Kind::Bars, { { 1, 2 } }),
                 figures(ReportChart::Kind::StackedBars, { { 1, 2, 3 } }), renamed,
                 figures(ReportChart::Kind::Bars, { { 1, 2, 3 }, { 1, 2, 3 } }), ReportChart {} })
            QVERIFY(!update_chart(shown.get(), a, b));
        // A refusal must come before any change: after five refused updates the chart still draws
        // 1, 2, 3 over its first range.
        QCOMPARE(drawn(shown.get()), before);
    }
};

QTEST_MAIN(TestReportChartUpdate)
#include "test_report_chart_update.moc"
