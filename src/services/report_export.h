#pragma once

#include "core/app/progress.h"
#include "core/error.h"
#include "core/reports/report_tables.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

class QAbstractItemModel;
class QDate;

namespace pos {

// A report table could not be written as a file; what() says why.
class ExportError : public Error {
public:
    using Error::Error;
};

// A report table as texts: one header text per column (empty for a column without one) and one list of
// cell texts per row (empty text for an empty cell), in table order.
struct TableData {
    QStringList headers;
    std::vector<QStringList> rows;
};

// The texts a table model shows (display role), header and cells.
TableData get_table_data(const QAbstractItemModel& model);
// Every text of a report table, header and cells.
TableData get_table_data(const ReportTable& table);
// A report table over texts already read (every column text); `data` must outlive it.
ReportTable text_table(const TableData& data);

// What stands above an exported table: the title, the lines under it (store, period, time of export),
// the summary (empty for none) and, in a PDF, a chart image between the summary and the table (null for
// none; drawn across the page's width).
struct ReportDocument {
    QString title;
    QStringList heading;
    QString summary;
    QImage chart;
};
// "From {start} to {end}" in local calendar dates, YYYY-MM-DD.
QString report_period(const QDate& start, const QDate& end);
// The lines under an export's title: the store's name, the period when the report has one (`period` not
// empty), and "Exported: {local date and time}" from the program's clock.
QStringList report_heading(const QString& period);

// The number format of a money cell: the currency symbol as a literal, "," grouping, two decimals, the
// minus after the symbol as fmt_money writes it ("Rs. -5.00").
QString xlsx_money_format(const QString& symbol);

// Writes the table as a PDF at `path` (through a temporary file renamed into place): landscape above five
// columns, else the printer's default portrait page. The first page carries the title, the heading lines,
// the summary and the chart; every page the table's header row and "Page n of m". Every text is shown as
// typed ("<b>", "A & B"); a cell too wide for its column wraps (a very long one is cut with "…"). The rows
// are read from the table twice (once to size the columns and rows, once to paint them) and never kept,
// and every page is reported as it is done ("Page n" of the page count). Throws ExportError or FileError.
void write_report_pdf(const QString& path, const QString& title, const QString& summary,
    const TableData& data, const ProgressFn& progress = {});
void write_report_pdf(const QString& path, const ReportDocument& doc, const ReportTable& table,
    const ProgressFn& progress = {});

// The worksheet name of an export: the title's first 31 characters, or "Report" for an empty title.
QString xlsx_sheet_name(const QString& title);

// Writes the table as a one-sheet XLSX workbook at `path` (through a temporary file renamed into place):
// the title (bold, 14 pt), one row per heading line, the summary when there is one, an empty row, the
// bold header and the rows. Cells of money, quantity and count columns are numbers whose format shows
// the table's text (money with the currency symbol, grouping and two decimals); the rest are texts.
// Rows are read from the table once and go to a scratch file as they are written (constant memory). Throws
// ExportError or FileError.
void write_report_xlsx(const QString& path, const ReportDocument& doc, const ReportTable& table,
    const ProgressFn& progress = {});
// The same for a table of texts only, without heading lines.
void write_report_xlsx(const QString& path, const QString& title, const QString& summary,
    const TableData& data, const ProgressFn& progress = {});

} // namespace pos
