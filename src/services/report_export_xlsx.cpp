#include "services/report_export.h"

#include "core/app/currency.h"
#include "core/app/files.h"
#include "core/app/outside_text.h"
#include "core/app/text_cut.h"
#include "services/c_numbers.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <xlsxwriter.h>

namespace pos {

QString xlsx_sheet_name(const QString& title)
{
    return title.isEmpty() ? QStringLiteral("Report") : left_chars(title, 31);
}

namespace {
std::vector<int> column_widths(const ReportTable& table, const ProgressFn& progress = {});
} // namespace

std::vector<int> xlsx_column_widths(const TableData& data)
{
    return column_widths(text_table(data));
}

namespace {

// Excel keeps at most this many characters in a cell.
constexpr int XLSX_MAX_CELL_CHARS = 32767;

class Workbook {
public:
    Workbook(const QString& path, QString final_path)
        : final_path_(std::move(final_path))
    {
        const QByteArray file = QFile::encodeName(path);
        lxw_workbook_options options {};
        options.constant_memory = LXW_TRUE;
        book_ = workbook_new_opt(file.constData(), &options);
        if (!book_) throw ExportError(QStringLiteral("%1 could not be created.").arg(path));
    }
    ~Workbook()
    {
        if (book_) workbook_close(book_); // only after a failure: removed with the temporary file
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;
    lxw_workbook* get() const { return book_; }
    void close()
    {
        errno = 0;
        const lxw_error rc = workbook_close(book_);
        book_ = nullptr;
        // The system's reason (a full disk) where the library only says that its zip writer failed.
        if (rc != LXW_NO_ERROR)
            throw ExportError(QStringLiteral("%1 could not be written: %2")
                                  .arg(QDir::toNativeSeparators(final_path_),
                                      errno != 0 ? QString::fromLocal8Bit(std::strerror(errno))
                                                 : QString::fromUtf8(lxw_strerror(rc))));
    }

private:
    QString final_path_;
    ScopedCNumbers c_numbers_; // before the book: outlives every write to it
    lxw_workbook* book_ = nullptr;
};

void check(lxw_error rc)
{
    if (rc != LXW_NO_ERROR) throw ExportError(QString::fromUtf8(lxw_strerror(rc)));
}

void put(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const QString& text, lxw_format* format)
{
    if (text.isEmpty()) return; // an empty cell stays empty
    // A NUL would end the cell; a cell may hold a tab.
    const QByteArray utf8 = left_chars(plain_line(text, true), XLSX_MAX_CELL_CHARS).toUtf8();
    check(worksheet_write_string(sheet, row, col, utf8.constData(), format));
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

namespace {

// Each column's width from the texts the table shows (one pass over them, nothing kept).
std::vector<int> column_widths(const ReportTable& table, const ProgressFn& progress)
{
    std::vector<int> widths;
    for (const QString& h : table.headers)
        widths.push_back(int(h.size()));
    const int columns = int(widths.size());
    for (int r = 0; r < table.rows; ++r) {
        for (int c = 0; c < columns; ++c)
            widths[size_t(c)] = std::max(widths[size_t(c)], int(table.cell(r, c).size()));
        if ((r + 1) % 20000 == 0)
            report(progress, r + 1, table.rows, QStringLiteral("Measuring the columns"));
    }
    for (int& w : widths)
        w = std::min(w + 4, 40);
    return widths;
}

} // namespace

void write_report_xlsx(const QString& path, const QString& title, const QString& summary,
    const TableData& data, const ProgressFn& progress)
{
    write_report_xlsx(path, ReportDocument { title, {}, summary }, text_table(data), progress);
}

void write_report_xlsx(
    const QString& path, const ReportDocument& doc, const ReportTable& table, const ProgressFn& progress)
{
    AtomicFileTarget target(path);
    {
        Workbook book(target.temp_path(), path);
        const QString& title = doc.title;
        const QByteArray sheet_name = xlsx_sheet_name(title).toUtf8();
        lxw_worksheet* sheet = workbook_add_worksheet(book.get(), sheet_name.constData());
        if (!sheet)
            throw ExportError(
                QStringLiteral("The sheet name \"%1\" is not allowed.").arg(xlsx_sheet_name(title)));
        lxw_format* title_format = workbook_add_format(book.get());
        format_set_bold(title_format);
        format_set_font_size(title_format, 14);
        lxw_format* bold = workbook_add_format(book.get());
        format_set_bold(bold);
        const QByteArray money_code = xlsx_money_format(get_currency_symbol()).toUtf8();
        lxw_format* money = workbook_add_format(book.get());
        format_set_num_format(money, money_code.constData());

        lxw_row_t row = 0;
        put(sheet, row++, 0, title, title_format);
        for (const QString& line : doc.heading)
            put(sheet, row++, 0, line, nullptr);
        if (!doc.summary.isEmpty()) put(sheet, row++, 0, doc.summary, nullptr);
        ++row; // one empty row
        const int columns = int(table.headers.size());
        std::vector<int> widths;
        for (int c = 0; c < columns; ++c) {
            put(sheet, row, lxw_col_t(c), table.headers.at(c), bold);
            widths.push_back(int(table.headers.at(c).size()));
        }
        ++row;
        std::vector<ColumnKind> kinds;
        for (int c = 0; c < columns; ++c)
            kinds.push_back(table.number ? table.kind(c) : ColumnKind::Text);
        // One pass over the rows: each cell's text is formatted once, for its width and, in a text column,
        // as the cell; rows go to disk as they are written.
        const qint64 total = table.rows;
        for (int r = 0; r < table.rows; ++r, ++row) {
            for (int c = 0; c < columns; ++c) {
                const QString text = table.cell(r, c);
                widths[size_t(c)] = std::max(widths[size_t(c)], int(text.size()));
                const ColumnKind kind = kinds[size_t(c)];
                if (kind != ColumnKind::Text) {
                    if (const std::optional<double> n = table.number(r, c)) {
                        check(worksheet_write_number(
                            sheet, row, lxw_col_t(c), *n, kind == ColumnKind::Money ? money : nullptr));
                        continue;
                    }
                }
                put(sheet, row, lxw_col_t(c), text, nullptr);
            }
            if ((r + 1) % 2000 == 0) report(progress, r + 1, total, QStringLiteral("Rows written"));
        }
        // The column widths are written with the sheet's head when the workbook is closed.
        for (size_t c = 0; c < widths.size(); ++c)
            check(worksheet_set_column(
                sheet, lxw_col_t(c), lxw_col_t(c), std::min(widths[c] + 4, 40), nullptr));
        report(progress, total, total, QStringLiteral("Saving the workbook"));
        book.close();
    }
    target.commit();
}

} // namespace pos
