#include "services/report_export.h"

#include "core/app/files.h"
#include "core/app/outside_text.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>
#include <algorithm>
#include <memory>

namespace pos {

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

// The name under which the chart image is given to the document.
constexpr const char* PDF_CHART_NAME = "report-chart";

// `chart_width`: the chart's width in the document's units (0 for none).
QString document_html(const ReportDocument& doc, const TableData& data, size_t from, size_t to,
    const std::vector<int>& percents, bool with_heading, int chart_width = 0)
{
    QString html;
    html.reserve(int(to - from) * 40 * std::max<int>(1, int(data.headers.size())) + 512);
    if (with_heading) {
        html += QStringLiteral("<h2>") + plain_line(doc.title).toHtmlEscaped() + QStringLiteral("</h2>");
        if (!doc.heading.isEmpty()) {
            html += QStringLiteral("<p style=\"font-size:9pt;\">");
            for (int i = 0; i < doc.heading.size(); ++i)
                html += (i ? QStringLiteral("<br>") : QString())
                    + plain_line(doc.heading.at(i)).toHtmlEscaped();
            html += QStringLiteral("</p>");
        }
        // The summary keeps the spaces between its parts.
        if (!doc.summary.isEmpty())
            html += QStringLiteral("<p style=\"white-space:pre-wrap;\">") + doc.summary.toHtmlEscaped()
                + QStringLiteral("</p>");
        if (chart_width > 0 && !doc.chart.isNull())
            html += QStringLiteral("<p><img src=\"%1\" width=\"%2\" height=\"%3\"></p>")
                        .arg(QLatin1String(PDF_CHART_NAME))
                        .arg(chart_width)
                        .arg(int(chart_width * doc.chart.height() / std::max(1, doc.chart.width())));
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

// The resolution text documents take image sizes in (that of the screen, as Qt's text layout has it).
qreal screen_dpi()
{
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi)) return 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->logicalDotsPerInchX();
    return 100;
}

// One piece of a long table: its rows [from, to) and the pages they fill.
struct PdfPiece {
    size_t from = 0;
    size_t to = 0;
    int pages = 0;
};

// Pieces whose laid-out documents are kept between counting the pages and painting them.
constexpr size_t PDF_PIECES_KEPT = 8;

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
        // Laid out for the printer itself, so point sizes, borders and padding scale to its resolution.
        doc->documentLayout()->setPaintDevice(&printer_);
        int chart_width = 0;
        if (from == 0 && !doc_.chart.isNull()) {
            doc->addResource(QTextDocument::ImageResource, QUrl(QLatin1String(PDF_CHART_NAME)), doc_.chart);
            // Image sizes are in screen pixels, scaled to the printer's resolution.
            const qreal scale = qreal(printer_.logicalDpiX()) / screen_dpi();
            chart_width = int(body_.width() * 0.98 / std::max<qreal>(1, scale));
        }
        doc->setHtml(document_html(doc_, data_, from, to, percents_, from == 0, chart_width));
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
        // The first pieces' documents are kept for painting (a short report is laid out once); the rest
        // are laid out again, so memory stays flat however long the report.
        std::vector<std::unique_ptr<QTextDocument>> kept;
        qint64 total_pages = 0;
        for (size_t from = 0;;) {
            PdfPiece piece;
            std::unique_ptr<QTextDocument> laid_out = layout.lay_out(from, piece);
            if (kept.size() < PDF_PIECES_KEPT) kept.push_back(std::move(laid_out));
            report(progress, qint64(from), qint64(data.rows.size()), QStringLiteral("Laying out the report"));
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
        for (size_t p = 0; p < pieces.size(); ++p) {
            PdfPiece piece = pieces[p];
            std::unique_ptr<QTextDocument> text
                = p < kept.size() ? std::move(kept[p]) : layout.lay_out(pieces[p].from, piece);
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

} // namespace pos
