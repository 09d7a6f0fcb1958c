#pragma once

#include "core/reports/report_charts.h"
#include "core/reports/report_tables.h"
#include "ui/common/form_rows.h"

#include <QString>
#include <QWidget>
#include <functional>

class QChartView;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace pos::ui {

class TextTableModel;

// One tab of the Reports screen: its table (a view over texts formatted on demand), its summary and its
// controls. run() reads the database and replaces table and summary; it throws on failure, leaving both
// as they were.
class ReportTab : public QWidget {
public:
    ReportTab(QString export_title, const QStringList& headers, QWidget* parent = nullptr);

    virtual void run() = 0;
    // run() for a button: a failure shows "Could not run report: {error}" and keeps the last table.
    bool rerun();

    const QString& export_title() const { return export_title_; }
    QString file_stem() const; // the title with "_" for spaces and "and" for "&"
    TextTableModel* model() const { return model_; }
    QTableView* view() const { return view_; }
    QLabel* summary_label() const { return summary_; }
    QDateEdit* start_edit() const { return range_.start; }
    QDateEdit* end_edit() const { return range_.end; }
    QPushButton* run_button() const { return range_.apply; }
    QPushButton* export_pdf_button() const { return export_pdf_; }
    QPushButton* export_xlsx_button() const { return export_xlsx_; }
    // The chart above the table (nullptr for a tab without one) and the figures it shows.
    QChartView* chart_view() const { return chart_view_; }
    const ReportChart& chart() const { return chart_; }
    // The table last shown and the period it covers ("From ... to ...", empty without a date range).
    const ReportTable& table() const { return table_; }
    const QString& period() const { return period_; }
    // What failed while the tab's controls were built (empty when nothing did).
    const QString& build_error() const { return build_error_; }

protected:
    // Builders, called in the order the tab's controls stand from the top.
    void add_date_range(int days_back);
    void add_summary(bool word_wrap = false);
    void add_hint(const QString& text);
    // The export row; `with_summary` exports the summary label's text as it reads at the click.
    void _add_export_row(bool with_summary);
    // The table; `right_aligned` columns (amounts, quantities, counts) stand right-aligned.
    void add_table(int stretch_column, std::initializer_list<int> right_aligned = {});
    // The chart between the export row and the table, hidden while it has nothing to show.
    void add_chart();
    void set_chart(ReportChart chart);

    ReportBounds bounds() const;
    void show_table(const ReportTable& table);
    void set_summary(const QString& text);

    QVBoxLayout* layout_ = nullptr;
    DateRangeRow range_;
    QString build_error_;

private:
    QString export_title_;
    TextTableModel* model_ = nullptr;
    QTableView* view_ = nullptr;
    QLabel* summary_ = nullptr;
    QPushButton* export_pdf_ = nullptr;
    QPushButton* export_xlsx_ = nullptr;
    ReportTable table_;
    QString period_;
    QChartView* chart_view_ = nullptr;
    ReportChart chart_;
    bool chart_dark_ = false; // the look the chart shown was built in
};

} // namespace pos::ui
