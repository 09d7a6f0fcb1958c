#pragma once

#include "core/app/progress.h"
#include "core/error.h"
#include "core/import/cell_value.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace pos {

// A file that cannot be read as a workbook: what() says why in words a shop owner can act on.
class XlsxError : public Error {
public:
    using Error::Error;
};

struct XlsxLimits {
    qint64 max_part_bytes = qint64(1) << 30; // no part of the archive may unpack to more than this
    int max_rows = 1048576;
    int max_columns = 16384;
};

// Reads XLSX workbooks (as Excel, LibreOffice and openpyxl write them): the sheet selected when the
// workbook was saved, cell by cell, as text, number or true/false; formula cells give their last computed
// value. The sheet's XML is streamed from the archive, never held whole in memory.
class XlsxReader {
public:
    // Opens the workbook and reads its sheet list; throws XlsxError when the file is no readable workbook.
    explicit XlsxReader(const QString& path, XlsxLimits limits = {});
    // The same for a workbook held in memory.
    explicit XlsxReader(QByteArray bytes, XlsxLimits limits = {});
    ~XlsxReader();
    XlsxReader(const XlsxReader&) = delete;
    XlsxReader& operator=(const XlsxReader&) = delete;

    QStringList sheet_names() const;
    QString active_sheet_name() const;

    // Calls on_row for every row of the active sheet that holds at least one cell with a value, in the
    // order of the file. Throws XlsxError for a damaged part or a sheet past the limits.
    void read_active_sheet(const std::function<void(const SheetRow&)>& on_row);

    // Unpacked bytes of the active sheet read so far, and its unpacked size (0 when the archive does not
    // say), for progress reports while read_active_sheet runs.
    qint64 sheet_bytes_read() const;
    qint64 sheet_bytes_total() const;

    // After read_active_sheet: the last row and the last column (1-based) holding a value; 0 for an empty
    // sheet. Formatted empty cells and rows do not count.
    int last_row() const;
    int last_column() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The whole active sheet in memory (small workbooks, tests).
struct SheetContents {
    QString name;
    int last_row = 0;
    int last_column = 0;
    std::vector<SheetRow> rows;
    const CellValue& cell(int row, int column) const; // 1-based; empty when absent
};
SheetContents read_active_sheet(const QString& path, XlsxLimits limits = {});

// The text of a stored number: whole numbers without a decimal point, others in their shortest exact
// decimal form. Returns false when `text` is no number.
bool xlsx_number_text(QStringView text, double& value, QString& digits);

} // namespace pos
