/*
 * Holds what the report tabs share: the control builders, the table, the chart and the export. A
 * derived constructor calls the add functions, which append to one vertical layout, so the order
 * of calls is the order on screen. Its run() then hands the results to show_table, set_summary and
 * set_chart, which also keep them. The export buttons work from those kept results.
 */
#include "ui/reports/report_tab.h"

#include "core/app/theme_prefs.h"
#include "core/reports/reports.h"
#include "services/report_export.h"
#include "ui/common/run_action.h"
#include "ui/common/table_view.h"
#include "ui/common/text_table_model.h"
#include "ui/common/tones.h"
#include "ui/reports/report_chart.h"
#include "ui/reports/table_export.h"

#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <utility>

namespace pos::ui {

namespace {

const QSize PDF_CHART_SIZE(900, 300);
constexpr int CHART_HEIGHT = 220;

} // namespace

ReportTab::ReportTab(QString export_title, const QStringList& headers, QWidget* parent)
    : QWidget(parent)
    , layout_(new QVBoxLayout(this))
    , export_title_(std::move(export_title))
    , model_(new TextTableModel(headers, this))
{
}

// run() may throw, and an exception must not leave a Qt slot, so buttons and drop-downs come here
// instead of calling it directly.
bool ReportTab::rerun()
{
    return run_action(this, QStringLiteral("Could not run report: "), [this] { run(); });
}

// "Profit and Loss" becomes "Profit_and_Loss"; the export slots add the file ending.
QString ReportTab::file_stem() const
{
    QString stem = export_title_;
    stem.replace(QLatin1Char(' '), QLatin1Char('_'));
    stem.replace(QLatin1Char('&'), QStringLiteral("and"));
    return stem;
}

// Optional: without this call range_.start stays null, which bounds() and show_table() take to
// mean a report without dates. With 0 the range is today alone.
void ReportTab::add_date_range(int days_back)
{
    // "From:" today minus `days_back`, "To:" today, "Run".
    range_ = make_date_range_row(report_default_start(days_back), report_default_start(0),
        make_button(QStringLiteral("Run"), Tone::Secondary, this), this);
    connect(range_.apply, &QPushButton::clicked, this, [this] { rerun(); });
    layout_->addLayout(range_.row);
}

void ReportTab::add_summary(bool word_wrap)
{
    summary_ = make_plain_label(QString(), this);
    summary_->setObjectName(QStringLiteral("reportSummary"));
    summary_->setWordWrap(word_wrap);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout_->addWidget(summary_);
}

void ReportTab::add_hint(const QString& text)
{
    layout_->addWidget(make_small_hint(text, this));
}

void ReportTab::_add_export_row(bool with_summary)
{
    auto* row = new QHBoxLayout;
    export_pdf_ = make_button(QStringLiteral("Export PDF"), Tone::Danger, this);
    export_xlsx_ = make_button(QStringLiteral("Export Excel"), Tone::Confirm, this);
    row->addWidget(export_pdf_);
    row->addWidget(export_xlsx_);
    row->addStretch(1);
    layout_->addLayout(row);
    // The summary is read at the click, so the export carries the last run's figures.
    auto summary = [this, with_summary] { return with_summary && summary_ ? summary_->text() : QString(); };
    // Both slots hold their own copy of the summary lambda, as the local one is gone once this
    // function returns.
    connect(export_pdf_, &QPushButton::clicked, this, [this, summary] {
        // The chart on paper: the light look on white, laid out as on a wide screen.
        const QImage chart = chart_view_ ? chart_image(chart_, PDF_CHART_SIZE, 3) : QImage();
        export_report_to_pdf(this, table_, export_title_, report_heading(period_), summary(),
            file_stem() + QStringLiteral(".pdf"), chart);
    });
    connect(export_xlsx_, &QPushButton::clicked, this, [this, summary] {
        export_report_to_xlsx(this, table_, export_title_, report_heading(period_), summary(),
            file_stem() + QStringLiteral(".xlsx"));
    });
}

// view() is null until this has run, so constructors connect to the table's clicks afterwards.
void ReportTab::add_table(int stretch_column, std::initializer_list<int> right_aligned)
{
    for (int c : right_aligned)
        model_->set_column_alignment(c, Qt::AlignRight | Qt::AlignVCenter);
    view_ = make_table_view(model_, this, stretch_column);
    view_->setObjectName(QStringLiteral("reportTable"));
    view_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Has to follow the call for all columns, which would otherwise put the stretch column back to
    // Interactive.
    view_->horizontalHeader()->setSectionResizeMode(stretch_column, QHeaderView::Stretch);
    // Starting widths the user can drag: with stretch column 1, column 0 gets 170 and the columns
    // from 2 on get 130.
    for (int c = 0; c < model_->columnCount(); ++c)
        if (c != stretch_column) view_->setColumnWidth(c, c == 0 ? 170 : 130);
    layout_->addWidget(view_, 1);
}

void ReportTab::add_chart()
{
    chart_view_ = new QChartView(this);
    chart_view_->setObjectName(QStringLiteral("reportChart"));
    chart_view_->setRenderHint(QPainter::Antialiasing);
    chart_view_->setFixedHeight(CHART_HEIGHT);
    chart_view_->setVisible(false);
    layout_->addWidget(chart_view_);
}

void ReportTab::set_chart(ReportChart chart)
{
    // The old figures are swapped out rather than overwritten, because update_chart compares them
    // with the new ones.
    ReportChart before = std::exchange(chart_, std::move(chart));
    if (!chart_view_) return;
    const bool shown = chart_.kind != ReportChart::Kind::None;
    // A mode other than "light" counts as dark. A change of look since the last run forces a new
    // chart, as update_chart does not touch colours.
    const bool dark = get_theme_mode() != QLatin1String("light");
    // A run over the same days or rows moves the values of the chart shown; anything else builds anew.
    if (!(chart_dark_ == dark && update_chart(chart_view_->chart(), before, chart_))) {
        QChart* old = chart_view_->chart();
        // With nothing to show, update_chart declines as well: an empty chart is built here and
        // the view is hidden below.
        QChart* fresh = make_chart(chart_, dark);
        fresh->setBackgroundVisible(false); // the look's panel shows through
        // setChart releases the previous chart to the caller, so it is deleted here, once the view
        // has let go of it.
        chart_view_->setChart(fresh);
        delete old;
        chart_dark_ = dark;
    }
    chart_view_->setVisible(shown);
}

ReportBounds ReportTab::bounds() const
{
    if (!range_.start) return {};
    return report_bounds(range_.start->date(), range_.end->date());
}

void ReportTab::show_table(const ReportTable& table)
{
    // Kept for the export, which may come long after run() has returned.
    table_ = table;
    // The dates this run read, whatever the date edits show by the time of an export.
    period_ = range_.start ? report_period(range_.start->date(), range_.end->date()) : QString();
    TextTableModel::Source source;
    source.rows = table.rows;
    source.cell = table.cell;
    source.id = table.id;
    model_->set_source(std::move(source));
}

void ReportTab::set_summary(const QString& text)
{
    // A tab built without add_summary has no label, and the text is dropped.
    if (summary_) summary_->setText(text);
}

} // namespace pos::ui
