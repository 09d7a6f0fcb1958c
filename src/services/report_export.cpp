#include "services/report_export.h"

#include "core/app/clock.h"
#include "core/app/currency.h"
#include "core/app/files.h"
#include "core/app/outside_text.h"
#include "core/app/text_cut.h"
#include "services/c_numbers.h"

#include <QAbstractItemModel>
#include <QAbstractTextDocumentLayout>
#include <QDate>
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

TableData get_table_data(const ReportTable& table)
{
    TableData data;
    data.headers = table.headers;
    const int columns = int(table.headers.size());
    data.rows.reserve(size_t(std::max(0, table.rows)));
    for (int r = 0; r < table.rows; ++r) {
        QStringList cells;
        cells.reserve(columns);
        for (int c = 0; c < columns; ++c)
            cells << (table.cell ? table.cell(r, c) : QString());
        data.rows.push_back(std::move(cells));
    }
    return data;
}

ReportTable text_table(const TableData& data)
{
    ReportTable t;
    t.headers = data.headers;
    t.rows = int(data.rows.size());
    t.cell = [&data](int r, int c) -> QString {
        const QStringList& row = data.rows[size_t(r)];
        return c < row.size() ? row.at(c) : QString();
    };
    t.id = [](int) -> qint64 { return 0; };
    return t;
}

QString report_period(const QDate& start, const QDate& end)
{
    return QStringLiteral("From %1 to %2")
        .arg(start.toString(QStringLiteral("yyyy-MM-dd")), end.toString(QStringLiteral("yyyy-MM-dd")));
}

QStringList report_heading(const QString& period)
{
    QStringList lines { get_store_name() };
    if (!period.isEmpty()) lines << period;
    lines << QStringLiteral("Exported: ") + Clock::now_local().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return lines;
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

QString document_html(const ReportDocument& doc, const TableData& data, size_t from, size_t to,
    const std::vector<int>& percents, bool with_heading)
{
    QString html;
    html.reserve(int(to - from) * 40 * std::max<int>(1, int(data.headers.size())) + 512);
    if (with_heading) {
        html += QStringLiteral("<h2>") + plain_line(doc.title).toHtmlEscaped() + QStringLiteral("</h2>");
        if (!doc.heading.isEmpty()) {
            html += QStringLiteral("<p style=\"font-size:9pt;\">");
            for (int i = 0; i < doc.heading.size(); ++i)
                html += (i ? QStringLiteral("<br>") : QString()) + doc.heading.at(i).toHtmlEscaped();
            html += QStringLiteral("</p>");
        }
        // The summary keeps the spaces between its parts.
        if (!doc.summary.isEmpty())
            html += QStringLiteral("<p style=\"white-space:pre-wrap;\">") + doc.summary.toHtmlEscaped()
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

QString report_html(const QString& title, const QString& summary, const TableData& data)
{
    return document_html(
        ReportDocument { title, {}, summary }, data, 0, data.rows.size(), pdf_column_percents(data), true);
}

namespace {

// One piece of a long table: its rows [from, to) and the pages they fill.
struct PdfPiece {
    size_t from = 0;
    size_t to = 0;
    int pages = 0;
};

// The height kept free at the foot of every page for its number.
constexpr qreal PDF_FOOTER_MM = 8;

class PieceLayout {
public:
    PieceLayout(const ReportDocument& doc, const TableData& data, const std::vector<int>& percents,
        QPrinter& printer, const QSizeF& body)
        : doc_(doc)
        , data_(data)
        , percents_(percents)
        , printer_(printer)
        , body_(body)
    {
    }

    // Lays out rows from `from` (at most PDF_ROWS_PER_PIECE); unless they are the last ones, the rows that
    // start on the last page are left to the next piece, so every page but the last one is full.
    std::unique_ptr<QTextDocument> lay_out(size_t from, PdfPiece& piece) const
    {
        const size_t rows = data_.rows.size();
        const size_t to = std::min(rows, from + PDF_ROWS_PER_PIECE);
        auto doc = std::make_unique<QTextDocument>();
        doc->setHtml(document_html(doc_, data_, from, to, percents_, from == 0));
        // Laid out for the printer itself, so point sizes, borders and padding scale to its resolution.
        doc->documentLayout()->setPaintDevice(&printer_);
        doc->setPageSize(body_);
        piece = { from, to, doc->pageCount() };
        if (to < rows && piece.pages > 1) {
            if (QTextTable* table = first_table(*doc)) {
                const qreal last_top = (piece.pages - 1) * body_.height();
                for (int r = 1; r < table->rows(); ++r) {
                    const QTextBlock block = table->cellAt(r, 0).firstCursorPosition().block();
                    if (doc->documentLayout()->blockBoundingRect(block).top() >= last_top) {
                        if (r - 1 > 0) {
                            piece.to = from + size_t(r - 1);
                            piece.pages -= 1;
                        }
                        break;
                    }
                }
            }
        }
        return doc;
    }

private:
    const ReportDocument& doc_;
    const TableData& data_;
    const std::vector<int>& percents_;
    QPrinter& printer_;
    QSizeF body_;
};

} // namespace

void write_report_pdf(const QString& path, const QString& title, const QString& summary,
    const TableData& data, const ProgressFn& progress)
{
    write_report_pdf(path, ReportDocument { title, {}, summary }, text_table(data), progress);
}

void write_report_pdf(
    const QString& path, const ReportDocument& doc, const ReportTable& table, const ProgressFn& progress)
{
    report(progress, 0, 0, QStringLiteral("Reading the report"));
    const TableData data = get_table_data(table);
    AtomicFileTarget target(path);
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target.temp_path());
        if (data.headers.size() > 5) printer.setPageOrientation(QPageLayout::Landscape);
        printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        const QRectF page = printer.pageRect(QPrinter::DevicePixel);
        const qreal footer = PDF_FOOTER_MM / 25.4 * printer.resolution();
        const QSizeF body(page.width(), page.height() - footer);
        const std::vector<int> percents = pdf_column_percents(data);
        const PieceLayout layout(doc, data, percents, printer, body);

        // The pieces first, so that every page can say how many there are.
        report(progress, 0, 0, QStringLiteral("Laying out the report"));
        std::vector<PdfPiece> pieces;
        qint64 total_pages = 0;
        for (size_t from = 0;;) {
            PdfPiece piece;
            layout.lay_out(from, piece);
            pieces.push_back(piece);
            total_pages += piece.pages;
            if (piece.to >= data.rows.size()) break;
            from = piece.to;
        }

        QPainter painter;
        if (!painter.begin(&printer))
            throw ExportError(QStringLiteral("%1 could not be opened for writing.").arg(path));
        QAbstractTextDocumentLayout::PaintContext ctx;
        // Black text on white paper, whatever the look of the screen.
        ctx.palette.setColor(QPalette::Text, Qt::black);
        QFont footer_font(QStringLiteral("Liberation Sans"));
        footer_font.setPointSizeF(8);
        const QRectF footer_rect(0, body.height(), page.width(), footer);

        qint64 painted = 0;
        for (const PdfPiece& planned : pieces) {
            PdfPiece piece;
            const std::unique_ptr<QTextDocument> text = layout.lay_out(planned.from, piece);
            for (int i = 0; i < piece.pages; ++i) {
                if (painted > 0 && !printer.newPage()) fail_incomplete_file(path);
                const QRectF view(0, i * body.height(), body.width(), body.height());
                painter.save();
                painter.translate(0, -i * body.height());
                painter.setClipRect(view);
                ctx.clip = view;
                text->documentLayout()->draw(&painter, ctx);
                painter.restore();
                ++painted;
                painter.setFont(footer_font);
                painter.setPen(Qt::black);
                painter.drawText(footer_rect, Qt::AlignRight | Qt::AlignBottom,
                    QStringLiteral("Page %1 of %2").arg(painted).arg(total_pages));
                report(progress, painted, total_pages, QStringLiteral("Page %1").arg(painted));
            }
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

namespace {
std::vector<int> column_widths(const ReportTable& table);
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
std::vector<int> column_widths(const ReportTable& table)
{
    std::vector<int> widths;
    for (const QString& h : table.headers)
        widths.push_back(int(h.size()));
    const int columns = int(widths.size());
    for (int r = 0; r < table.rows; ++r)
        for (int c = 0; c < columns; ++c)
            widths[size_t(c)] = std::max(widths[size_t(c)], int(table.cell(r, c).size()));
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

        // Widths first: rows are streamed out as they are written.
        report(progress, 0, table.rows, QStringLiteral("Measuring the columns"));
        const std::vector<int> widths = column_widths(table);
        for (size_t c = 0; c < widths.size(); ++c)
            check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr));

        lxw_row_t row = 0;
        put(sheet, row++, 0, title, title_format);
        for (const QString& line : doc.heading)
            put(sheet, row++, 0, line, nullptr);
        if (!doc.summary.isEmpty()) put(sheet, row++, 0, doc.summary, nullptr);
        ++row; // one empty row
        const int columns = int(table.headers.size());
        for (int c = 0; c < columns; ++c)
            put(sheet, row, lxw_col_t(c), table.headers.at(c), bold);
        ++row;
        std::vector<ColumnKind> kinds;
        for (int c = 0; c < columns; ++c)
            kinds.push_back(table.number ? table.kind(c) : ColumnKind::Text);
        const qint64 total = table.rows;
        for (int r = 0; r < table.rows; ++r, ++row) {
            for (int c = 0; c < columns; ++c) {
                const ColumnKind kind = kinds[size_t(c)];
                if (kind != ColumnKind::Text) {
                    if (const std::optional<double> n = table.number(r, c)) {
                        check(worksheet_write_number(
                            sheet, row, lxw_col_t(c), *n, kind == ColumnKind::Money ? money : nullptr));
                        continue;
                    }
                }
                put(sheet, row, lxw_col_t(c), table.cell(r, c), nullptr);
            }
            if ((r + 1) % 2000 == 0) report(progress, r + 1, total, QStringLiteral("Rows written"));
        }
        report(progress, total, total, QStringLiteral("Saving the workbook"));
        book.close();
    }
    target.commit();
}

} // namespace pos
