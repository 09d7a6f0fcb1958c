#pragma once

#include "core/app/progress.h"
#include "core/error.h"

#include <QString>
#include <QStringList>
#include <vector>

class QAbstractItemModel;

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

// `path`, with `extension` (".pdf", ".xlsx") appended unless it already ends in it, case ignored.
QString with_extension(const QString& path, const QString& extension);

// Writes the table as a PDF at `path` (through a temporary file renamed into place): landscape above five
// columns, else the printer's default portrait page; painted page by page, reporting pages done.
// Throws ExportError or FileError.
void write_report_pdf(const QString& path, const QString& title, const QString& summary,
    const TableData& data, const ProgressFn& progress = {});

// The worksheet name of an export: the title's first 31 characters, or "Report" for an empty title.
QString xlsx_sheet_name(const QString& title);
// Each column's width: the longest of its header and cell texts plus 4, at most 40.
std::vector<int> xlsx_column_widths(const TableData& data);

// Writes the table as a one-sheet XLSX workbook at `path` (through a temporary file renamed into place):
// the title (bold, 14 pt), the summary when there is one, an empty row, the bold header and the rows,
// every cell a text. Rows are streamed to disk as they are written (constant memory). Throws ExportError
// or FileError.
void write_report_xlsx(const QString& path, const QString& title, const QString& summary,
    const TableData& data, const ProgressFn& progress = {});

} // namespace pos
