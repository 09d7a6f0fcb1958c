#pragma once

#include "core/app/progress.h"

#include <QString>
#include <QTemporaryFile>
#include <string>
#include <vector>

namespace pos {

// A one-sheet workbook written cell by cell, for tables of any length: the cells go to a scratch file as
// they come (nothing but one buffer is held in memory), and the sheet is packed into the archive when the
// book is finished, with the column widths known by then. Numbers are written with std::to_chars, never
// with the C library's locale. Cells come row by row, left to right within a row.
class XlsxSheetWriter {
public:
    // The cell formats a report uses.
    enum class Style { Plain, Title, Bold, Money };

    // `columns`: how many columns get a width. `money_format`: the number format of Money cells.
    // `shown_path`: the file that failures speak of. Throws ExportError for a sheet name the format does
    // not allow or a scratch file that cannot be made.
    XlsxSheetWriter(
        const QString& sheet_name, int columns, const QString& money_format, const QString& shown_path);
    XlsxSheetWriter(const XlsxSheetWriter&) = delete;
    XlsxSheetWriter& operator=(const XlsxSheetWriter&) = delete;

    // A text cell (0-based row and column); an empty text leaves the cell empty. The text is written as
    // given: clean it first. UTF-8.
    void text(int row, int column, const char* utf8, qsizetype size, Style style = Style::Plain);
    void number(int row, int column, double value, Style style = Style::Plain);
    // A column's width in characters, as a spreadsheet's column width box takes it.
    void set_width(int column, int width);

    // Packs the workbook into `path` (over whatever is there), reporting the bytes packed. Throws
    // ExportError; WorkCancelled from `progress` stops it.
    void finish(const QString& path, const ProgressFn& progress = {});

private:
    void open_row(int row);
    void cell_start(int column, Style style);
    void flush();
    void track(int row, int column);

    QString shown_path_;
    QByteArray sheet_name_;
    QByteArray money_format_;
    QTemporaryFile scratch_;
    std::string buf_;
    std::vector<int> widths_;
    qint64 head_size_ = 0; // bytes kept for the sheet's head, filled in when the rows are done
    int row_ = -1; // the open row element, -1 for none
    int first_row_ = -1, last_row_ = -1, first_col_ = -1, last_col_ = -1;
};

} // namespace pos
