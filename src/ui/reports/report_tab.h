#pragma once

#include "core/reports/report_tables.h"

#include <QString>
#include <QWidget>
#include <functional>

class QDateEdit;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace pos::ui {

class TextTableModel;

// The shared date-range row: "From:", start date (today minus `days_back`), "To:", end date (today),
// "Run", stretch. Further controls may be inserted into `row` (the Expenses tab does).
struct DateRangeRow {
    QHBoxLayout* row = nullptr;
    QDateEdit* start = nullptr;
    QDateEdit* end = nullptr;
    QPushButton* run = nullptr;
};
DateRangeRow _date_range_row(int days_back, const std::function<void()>& run, QWidget* parent);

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
    QPushButton* run_button() const { return range_.run; }
    QPushButton* export_pdf_button() const { return export_pdf_; }
    QPushButton* export_xlsx_button() const { return export_xlsx_; }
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
};

} // namespace pos::ui
