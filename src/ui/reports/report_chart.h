#pragma once

#include "core/reports/report_charts.h"

#include <QImage>
#include <QSize>

class QChart;

namespace pos::ui {

// A chart of the figures, in the dark or the light look (the light one is the one for paper). The caller
// owns it.
QChart* make_chart(const ReportChart& figures, bool dark);
// The chart in the light look drawn on white, laid out at `size` and drawn `scale` times as many pixels
// (sharp on paper); a null image when there is nothing to draw.
QImage chart_image(const ReportChart& figures, const QSize& size, int scale);

} // namespace pos::ui
