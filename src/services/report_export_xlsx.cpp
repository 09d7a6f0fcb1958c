#include "services/report_export.h"

#include "core/app/currency.h"
#include "core/app/files.h"
#include "core/app/outside_text.h"
#include "core/app/text_cut.h"
#include "services/xlsx_sheet_writer.h"

#include <algorithm>
#include <string>

namespace pos {

QString xlsx_sheet_name(const QString& title)
{
    return title.isEmpty() ? QStringLiteral("Report") : left_chars(title, 31);
}

namespace {

// Excel keeps at most this many characters in a cell.
constexpr int XLSX_MAX_CELL_CHARS = 32767;

using Style = XlsxSheetWriter::Style;

// A cell's text cleaned as every outside text in a file (a NUL would end the cell; a cell may hold a tab)
// and cut to what a cell keeps. Printable ASCII, nearly every cell of a report, needs neither and is
// copied as it is; `ascii` is the buffer reused for it.
void put(XlsxSheetWriter& sheet, int row, int col, const QString& text, Style style, std::string& ascii)
{
    const qsizetype n = text.size();
    if (n == 0) return; // an empty cell stays empty
    if (n <= XLSX_MAX_CELL_CHARS) {
        ascii.resize(size_t(n));
        const char16_t* u = reinterpret_cast<const char16_t*>(text.utf16());
        qsizetype i = 0;
        for (; i < n; ++i) {
            const char16_t ch = u[i];
            if ((ch < 0x20 && ch != u'\t') || ch >= 0x7F) break;
            ascii[size_t(i)] = char(ch);
        }
        if (i == n) {
            sheet.text(row, col, ascii.data(), n, style);
            return;
        }
    }
    const QByteArray utf8 = left_chars(plain_line(text, true), XLSX_MAX_CELL_CHARS).toUtf8();
    sheet.text(row, col, utf8.constData(), utf8.size(), style);
}

} // namespace

QString xlsx_money_format(const QString& symbol)
{
    // Every character of the symbol escaped, so that none is read as a part of the format.
    QString literal;
    for (const QChar ch : symbol) {
        literal += QLatin1Char('\\');
        literal += ch;
    }
    return literal + QStringLiteral("#,##0.00;") + literal + QStringLiteral("\\-#,##0.00");
}

void write_report_xlsx(const QString& path, const QString& title, const QString& summary,
    const TableData& data, const ProgressFn& progress)
{
    write_report_xlsx(path, ReportDocument { title, {}, summary }, text_table(data), progress);
}

void write_report_xlsx(
    const QString& path, const ReportDocument& doc, const ReportTable& table, const ProgressFn& progress)
{
    AtomicFileTarget target(path);
    const int columns = int(table.headers.size());
    XlsxSheetWriter sheet(
        xlsx_sheet_name(doc.title), columns, xlsx_money_format(get_currency_symbol()), path);
    std::string ascii;
    int row = 0;
    put(sheet, row++, 0, doc.title, Style::Title, ascii);
    for (const QString& line : doc.heading)
        put(sheet, row++, 0, line, Style::Plain, ascii);
    if (!doc.summary.isEmpty()) put(sheet, row++, 0, doc.summary, Style::Plain, ascii);
    ++row; // one empty row
    std::vector<int> widths;
    for (int c = 0; c < columns; ++c) {
        put(sheet, row, c, table.headers.at(c), Style::Bold, ascii);
        widths.push_back(int(table.headers.at(c).size()));
    }
    ++row;
    std::vector<ColumnKind> kinds;
    for (int c = 0; c < columns; ++c)
        kinds.push_back(table.number ? table.kind(c) : ColumnKind::Text);
    // One pass over the rows, to the scratch file as they are written: a text column's cell is formatted
    // once, for its width and as the cell; a number is written as it is, its width taken from the number.
    const qint64 total = table.rows;
    for (int r = 0; r < table.rows; ++r, ++row) {
        for (int c = 0; c < columns; ++c) {
            const ColumnKind kind = kinds[size_t(c)];
            if (kind != ColumnKind::Text) {
                if (const std::optional<double> n = table.number(r, c)) {
                    const int width = table.text_size ? table.text_size(r, c) : int(table.cell(r, c).size());
                    widths[size_t(c)] = std::max(widths[size_t(c)], width);
                    sheet.number(row, c, *n, kind == ColumnKind::Money ? Style::Money : Style::Plain);
                    continue;
                }
            }
            const QString text = table.cell(r, c);
            widths[size_t(c)] = std::max(widths[size_t(c)], int(text.size()));
            put(sheet, row, c, text, Style::Plain, ascii);
        }
        if ((r + 1) % 2000 == 0) report(progress, r + 1, total, QStringLiteral("Rows written"));
    }
    for (int c = 0; c < columns; ++c)
        sheet.set_width(c, std::min(widths[size_t(c)] + 4, 40));
    report(progress, total, total, QStringLiteral("Saving the workbook"));
    sheet.finish(target.temp_path(), progress);
    target.commit();
}

} // namespace pos
