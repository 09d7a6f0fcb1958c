#pragma once

#include "core/reports/report_charts.h"

#include <QImage>
#include <QSize>

class QChart;

namespace pos::ui {

// A chart of the figures, in the dark or the light look (the light one is the one for paper). The caller
// owns it.
QChart* make_chart(const ReportChart& figures, bool dark);
// Puts the figures into a chart that make_chart built from figures of the same shape (`before`: the kind,
// the categories or days, the series' names), moving its values and value axis only, which is much
// cheaper than a new chart. False, with nothing changed, when the shapes differ.
bool update_chart(QChart* chart, const ReportChart& before, const ReportChart& figures);
// The chart in the light look drawn on white, laid out at `size` and drawn `scale` times as many pixels
// (sharp on paper); a null image when there is nothing to draw.
QImage chart_image(const ReportChart& figures, const QSize& size, int scale);

} // namespace pos::ui
