#include "services/report_export.h"

#include "core/app/files.h"
#include "core/app/outside_text.h"
#include "core/app/text_cut.h"
#include "services/c_numbers.h"

#include <QAbstractItemModel>
#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <xlsxwriter.h>

namespace pos {

TableData get_table_data(const QAbstractItemModel& model)
{
    TableData data;
    const int columns = model.columnCount();
    const int rows = model.rowCount();
    for (int c = 0; c < columns; ++c)
        data.headers << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    data.rows.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        cells.reserve(columns);
        for (int c = 0; c < columns; ++c)
            cells << model.data(model.index(r, c), Qt::DisplayRole).toString();
        data.rows.push_back(std::move(cells));
    }
    return data;
}

QString with_extension(const QString& path, const QString& extension)
{
    if (path.endsWith(extension, Qt::CaseInsensitive)) return path;
    return path + extension;
}

// ---- PDF

namespace {

// Rows laid out per document: a long table is laid out and painted in pieces of this size, each piece
// starting with the row that began the previous piece's last page, so the work grows with the rows
// rather than faster (a single QTextDocument of 10,000 rows lays out and paints its pages ever slower).
constexpr int PDF_ROWS_PER_PIECE = 150;

// Column widths in percent of the page, from the longest text of each column (the same on every page,
// whichever piece painted it).
std::vector<int> pdf_column_percents(const TableData& data)
{
    std::vector<double> chars;
    for (const QString& h : data.headers)
        chars.push_back(std::clamp<double>(h.size(), 3, 40));
    for (const QStringList& row : data.rows)
        for (int c = 0; c < row.size() && c < int(chars.size()); ++c)
            chars[size_t(c)] = std::max<double>(chars[size_t(c)], std::min<double>(row.at(c).size(), 40));
    double total = 0;
    for (double c : chars)
        total += c;
    std::vector<int> percents;
    for (double c : chars)
        percents.push_back(std::max(1, int(c * 100 / std::max(1.0, total))));
    return percents;
}

QString document_html(const QString& title, const QString& summary, const TableData& data, size_t from,
    size_t to, const std::vector<int>& percents, bool with_heading)
{
    QString html;
    html.reserve(int(to - from) * 40 * std::max<int>(1, int(data.headers.size())) + 512);
    if (with_heading) {
        html += QStringLiteral("<h2>") + plain_line(title).toHtmlEscaped() + QStringLiteral("</h2>");
        // The summary keeps the spaces between its parts.
        if (!summary.isEmpty())
            html += QStringLiteral("<p style=\"white-space:pre-wrap;\">") + summary.toHtmlEscaped()
                + QStringLiteral("</p>");
    }
    html += QStringLiteral(
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"5\" width=\"100%\" style=\"font-size:10pt;\">");
    // The header row repeats at the top of every page.
    html += QStringLiteral("<thead><tr>");
    for (int c = 0; c < data.headers.size(); ++c) {
        html += percents.empty() ? QStringLiteral("<th>")
                                 : QStringLiteral("<th width=\"%1%\">").arg(percents[size_t(c)]);
        html += plain_line(data.headers.at(c)).toHtmlEscaped() + QStringLiteral("</th>");
    }
    html += QStringLiteral("</tr></thead>");
    for (size_t r = from; r < to; ++r) {
        html += QStringLiteral("<tr>");
        for (const QString& cell : data.rows[r])
            html += QStringLiteral("<td>") + plain_line(cell).toHtmlEscaped() + QStringLiteral("</td>");
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    return html;
}

QTextTable* first_table(QTextDocument& doc)
{
    for (QTextFrame* f : doc.rootFrame()->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(f)) return t;
    return nullptr;
}

} // namespace

void write_report_pdf(const QString& path, const QString& title, const QString& summary,
    const TableData& data, const ProgressFn& progress)
{
    AtomicFileTarget target(path);
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target.temp_path());
        if (data.headers.size() > 5) printer.setPageOrientation(QPageLayout::Landscape);
        printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        const QRectF page = printer.pageRect(QPrinter::DevicePixel);
        const qreal height = page.height();
        const std::vector<int> percents = pdf_column_percents(data);

        QPainter painter;
        if (!painter.begin(&printer))
            throw ExportError(QStringLiteral("%1 could not be opened for writing.").arg(path));
        QAbstractTextDocumentLayout::PaintContext ctx;
        // Black text on white paper, whatever the look of the screen.
        ctx.palette.setColor(QPalette::Text, Qt::black);

        report(progress, 0, 0, QStringLiteral("Laying out the report"));
        const size_t rows = data.rows.size();
        size_t from = 0;
        qint64 painted = 0;
        qint64 estimated_pages = 0;
        bool first_piece = true;
        while (true) {
            const size_t to = std::min(rows, from + PDF_ROWS_PER_PIECE);
            const bool last_piece = to == rows;
            QTextDocument doc;
            doc.setHtml(document_html(title, summary, data, from, to, percents, first_piece));
            // Laid out for the printer itself, so point sizes, borders and padding scale to its resolution.
            doc.documentLayout()->setPaintDevice(&printer);
            doc.setPageSize(page.size());
            int pages = doc.pageCount();
            size_t next = to;
            if (!last_piece && pages > 1) {
                // The rows that start on the piece's last page begin the next piece instead.
                if (QTextTable* table = first_table(doc)) {
                    const qreal last_top = (pages - 1) * height;
                    for (int r = 1; r < table->rows(); ++r) {
                        const QTextBlock block = table->cellAt(r, 0).firstCursorPosition().block();
                        if (doc.documentLayout()->blockBoundingRect(block).top() >= last_top) {
                            if (from + size_t(r - 1) > from) {
                                next = from + size_t(r - 1);
                                pages -= 1;
                            }
                            break;
                        }
                    }
                }
            }
            if (first_piece && rows > 0)
                estimated_pages
                    = std::max<qint64>(1, qint64(double(pages) * double(rows) / double(next - from)));
            for (int i = 0; i < pages; ++i) {
                if (painted > 0 && !printer.newPage()) fail_incomplete_file(path);
                const QRectF view(0, i * height, page.width(), height);
                painter.save();
                painter.translate(0, -i * height);
                painter.setClipRect(view);
                ctx.clip = view;
                doc.documentLayout()->draw(&painter, ctx);
                painter.restore();
                ++painted;
                estimated_pages = std::max(estimated_pages, painted);
                report(progress, painted, last_piece && i == pages - 1 ? painted : estimated_pages,
                    QStringLiteral("Page %1").arg(painted));
            }
            if (last_piece) break;
            from = next;
            first_piece = false;
        }
        if (!painter.end()) fail_incomplete_file(path);
    }
    // The PDF writer loses the errors of a full disk: a file without its end marker is cut short.
    if (!file_ends_with(target.temp_path(), "%%EOF")) fail_incomplete_file(path);
    target.commit();
}

// ---- XLSX

QString xlsx_sheet_name(const QString& title)
{
    return title.isEmpty() ? QStringLiteral("Report") : left_chars(title, 31);
}

std::vector<int> xlsx_column_widths(const TableData& data)
{
    std::vector<int> widths;
    for (const QString& h : data.headers)
        widths.push_back(int(h.size()));
    for (const QStringList& row : data.rows)
        for (int c = 0; c < row.size() && c < int(widths.size()); ++c)
            widths[size_t(c)] = std::max(widths[size_t(c)], int(row.at(c).size()));
    for (int& w : widths)
        w = std::min(w + 4, 40);
    return widths;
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

void write_report_xlsx(const QString& path, const QString& title, const QString& summary,
    const TableData& data, const ProgressFn& progress)
{
    AtomicFileTarget target(path);
    {
        Workbook book(target.temp_path(), path);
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

        // Widths first: rows are streamed out as they are written.
        const std::vector<int> widths = xlsx_column_widths(data);
        for (size_t c = 0; c < widths.size(); ++c)
            check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr));

        lxw_row_t row = 0;
        put(sheet, row++, 0, title, title_format);
        if (!summary.isEmpty()) put(sheet, row++, 0, summary, nullptr);
        ++row; // one empty row
        for (int c = 0; c < data.headers.size(); ++c)
            put(sheet, row, lxw_col_t(c), data.headers.at(c), bold);
        ++row;
        const qint64 total = qint64(data.rows.size());
        for (qint64 r = 0; r < total; ++r, ++row) {
            const QStringList& cells = data.rows[size_t(r)];
            for (int c = 0; c < cells.size(); ++c)
                put(sheet, row, lxw_col_t(c), cells.at(c), nullptr);
            if ((r + 1) % 2000 == 0) report(progress, r + 1, total, QStringLiteral("Rows written"));
        }
        report(progress, total, total, QStringLiteral("Saving the workbook"));
        book.close();
    }
    target.commit();
}

} // namespace pos
