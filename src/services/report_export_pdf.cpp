#include "services/report_export.h"

#include "core/app/files.h"
#include "core/app/outside_text.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>
#include <algorithm>
#include <memory>

namespace pos {

namespace {

// The table is painted straight onto the pages, row by row: a rich-text document of a long table lays
// out and paints ever slower, and "Page n of m" on page 1 would need all of it laid out first. Each row
// is as tall as its tallest cell; a cell wraps at word boundaries only when its text is wider than the
// column, so the row heights and with them the page count are known after one quick pass over the texts.

constexpr const char* PDF_FONT_FAMILY = "Liberation Sans";
constexpr qreal PDF_TABLE_POINTS = 10;
constexpr qreal PDF_FOOTER_POINTS = 8;
// A cell of a long note is cut after this many lines, its last line ending in "…".
constexpr int PDF_MAX_CELL_LINES = 10;
// The longest text a column is widened for, in average characters; longer texts wrap.
constexpr qreal PDF_WIDEST_COLUMN_CHARS = 40;
// The height kept free at the foot of every page for its number.
constexpr qreal PDF_FOOTER_MM = 8;
constexpr qreal PDF_CELL_PAD_X_MM = 1.3;
constexpr qreal PDF_CELL_PAD_Y_MM = 0.9;
constexpr qreal PDF_RULE_MM = 0.2;
// Between the title block and the table on the first page.
constexpr qreal PDF_BLOCK_GAP_MM = 2;
// The name under which the chart image is given to the title block.
constexpr const char* PDF_CHART_NAME = "report-chart";

// The resolution text documents take image sizes in (that of the screen, as Qt's text layout has it).
qreal screen_dpi()
{
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi)) return 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) return screen->logicalDotsPerInchX();
    return 100;
}

// The title, the lines under it, the summary with its spaces kept and the chart: `chart_width` is the
// chart's width in the document's units (0 for none). Every outside text is escaped.
QString title_block_html(const ReportDocument& doc, int chart_width)
{
    QString html = QStringLiteral("<h2>") + plain_line(doc.title).toHtmlEscaped() + QStringLiteral("</h2>");
    if (!doc.heading.isEmpty()) {
        html += QStringLiteral("<p style=\"font-size:9pt;\">");
        for (int i = 0; i < doc.heading.size(); ++i)
            html += (i ? QStringLiteral("<br>") : QString()) + plain_line(doc.heading.at(i)).toHtmlEscaped();
        html += QStringLiteral("</p>");
    }
    if (!doc.summary.isEmpty())
        html += QStringLiteral("<p style=\"white-space:pre-wrap;\">") + doc.summary.toHtmlEscaped()
            + QStringLiteral("</p>");
    if (chart_width > 0 && !doc.chart.isNull())
        html += QStringLiteral("<p><img src=\"%1\" width=\"%2\" height=\"%3\"></p>")
                    .arg(QLatin1String(PDF_CHART_NAME))
                    .arg(chart_width)
                    .arg(int(chart_width * doc.chart.height() / std::max(1, doc.chart.width())));
    return html;
}

std::unique_ptr<QTextDocument> title_block(
    const ReportDocument& doc, QPrinter& printer, const QFont& font, qreal width)
{
    auto text = std::make_unique<QTextDocument>();
    // Laid out for the printer itself, so point sizes scale to its resolution.
    text->documentLayout()->setPaintDevice(&printer);
    text->setDefaultFont(font);
    int chart_width = 0;
    if (!doc.chart.isNull()) {
        text->addResource(QTextDocument::ImageResource, QUrl(QLatin1String(PDF_CHART_NAME)), doc.chart);
        // Image sizes are in screen pixels, scaled to the printer's resolution.
        const qreal scale = qreal(printer.logicalDpiX()) / screen_dpi();
        chart_width = int(width * 0.98 / std::max<qreal>(1, scale));
    }
    text->setHtml(title_block_html(doc, chart_width));
    text->setTextWidth(width);
    return text;
}

// The width of a cell's text on the page. Texts of Latin letters, common punctuation and currency signs
// (nearly every cell) are summed from each character's advance, measured once: no shaping, which is what
// makes the pass over every cell cheap. Kerning only narrows such texts, so the sum never says a text fits
// that does not. Other texts are measured whole.
class TextWidths {
public:
    TextWidths(const QFont& font, QPaintDevice* device)
        : metrics_(font, device)
        , advances_(FAST_END, -1.0F)
    {
    }

    const QFontMetricsF& metrics() const { return metrics_; }

    // The width of `text` as given, or a negative number when it needs plain_line and an exact measure.
    qreal fast_width(QStringView text) const
    {
        qreal sum = 0;
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            if (!is_fast(u)) return -1;
            sum += advance(u);
        }
        return sum;
    }

    // A text of which fast_width() knows the width, wrapped in the same way as wrapped_lines() by the
    // summed advances (no shaping either): lines break after spaces, a word wider than the line between
    // characters.
    QStringList fast_wrapped_lines(const QString& text, qreal width) const
    {
        QStringList lines;
        const qsizetype n = text.size();
        qsizetype i = 0;
        while (i < n && text.at(i) == u' ')
            ++i;
        while (i < n) {
            if (lines.size() + 1 == PDF_MAX_CELL_LINES) {
                const QString rest = text.mid(i);
                lines << (fast_width(rest) <= width ? rest
                                                    : metrics_.elidedText(rest, Qt::ElideRight, width));
                break;
            }
            qreal used = 0;
            qsizetype space = -1; // the last space of the line so far
            qsizetype j = i;
            for (; j < n; ++j) {
                const char16_t u = text.at(j).unicode();
                const qreal a = advance(u);
                if (u == u' ') {
                    space = j; // spaces may hang past the line's end
                } else if (used + a > width && j > i) {
                    break;
                }
                used += a;
            }
            const qsizetype end = j < n && space > i ? space : j;
            qsizetype last = end;
            while (last > i && text.at(last - 1) == u' ')
                --last;
            lines << text.mid(i, last - i);
            i = end;
            while (i < n && text.at(i) == u' ')
                ++i;
        }
        if (lines.isEmpty()) lines << QString();
        return lines;
    }

    qreal exact_width(const QString& text) const { return metrics_.horizontalAdvance(text); }

private:
    static constexpr char16_t FAST_END = 0x20C1;
    qreal advance(char16_t u) const
    {
        float& a = advances_[u];
        if (a < 0) a = float(metrics_.horizontalAdvance(QChar(u)));
        return qreal(a);
    }
    // Characters that plain_line keeps as they are and that no shaping joins or reorders.
    static bool is_fast(char16_t u)
    {
        return (u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u < 0x300) || (u >= 0x2010 && u <= 0x2027)
            || (u >= 0x20A0 && u < FAST_END);
    }

    QFontMetricsF metrics_;
    mutable std::vector<float> advances_; // measured on first use; negative: not yet
};

// The lines of a text too wide for its cell, wrapped at word boundaries (anywhere inside a word wider than
// the cell), at most PDF_MAX_CELL_LINES; a cut text's last line ends in "…", cut by characters.
QStringList wrapped_lines(const QString& text, const QFont& font, QPaintDevice* device, qreal width)
{
    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (lines.size() + 1 == PDF_MAX_CELL_LINES && line.textStart() + line.textLength() < text.size()) {
            const QFontMetricsF metrics(font, device);
            lines << metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        QString part = text.mid(line.textStart(), line.textLength());
        while (!part.isEmpty() && part.back().isSpace())
            part.chop(1);
        lines << part;
    }
    layout.endLayout();
    if (lines.isEmpty()) lines << QString();
    return lines;
}

// Column widths across `total`: each column as wide as its widest text (at most PDF_WIDEST_COLUMN_CHARS
// average characters) plus padding. Spare room is shared out in proportion; when the texts are wider than
// the page, the columns that fit their share keep their width and the wider ones share the rest.
std::vector<qreal> column_widths(const std::vector<qreal>& natural, qreal total)
{
    const size_t n = natural.size();
    std::vector<qreal> widths(n, 0);
    if (n == 0) return widths;
    qreal sum = 0;
    for (qreal w : natural)
        sum += w;
    if (sum <= total) {
        for (size_t c = 0; c < n; ++c)
            widths[c] = natural[c] + (total - sum) * (sum > 0 ? natural[c] / sum : 1.0 / qreal(n));
        return widths;
    }
    std::vector<bool> fixed(n, false);
    qreal left = total;
    size_t open = n;
    for (bool changed = true; changed && open > 0;) {
        changed = false;
        const qreal share = left / qreal(open);
        for (size_t c = 0; c < n; ++c) {
            if (!fixed[c] && natural[c] <= share) {
                fixed[c] = true;
                widths[c] = natural[c];
                left -= natural[c];
                --open;
                changed = true;
            }
        }
    }
    qreal open_sum = 0;
    for (size_t c = 0; c < n; ++c)
        if (!fixed[c]) open_sum += natural[c];
    for (size_t c = 0; c < n; ++c)
        if (!fixed[c]) widths[c] = left * natural[c] / std::max<qreal>(1, open_sum);
    return widths;
}

QFont report_font(qreal points, bool bold)
{
    QFont font(QString::fromLatin1(PDF_FONT_FAMILY));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

bool is_number_column(ColumnKind kind)
{
    return kind == ColumnKind::Money || kind == ColumnKind::Quantity || kind == ColumnKind::Count;
}

// Where every row of the table goes: the columns, each cell's width from the first pass, each row's lines
// and the first row of every page.
class TableLayout {
public:
    TableLayout(const ReportTable& table, QPrinter& printer, qreal width, const ProgressFn& progress)
        : table_(table)
        , printer_(printer)
        , columns_(int(table.headers.size()))
        , font_(report_font(PDF_TABLE_POINTS, false))
        , bold_(report_font(PDF_TABLE_POINTS, true))
        , widths_(font_, &printer)
        , bold_metrics_(bold_, &printer)
    {
        const qreal mm = printer.resolution() / 25.4;
        pad_x_ = PDF_CELL_PAD_X_MM * mm;
        pad_y_ = PDF_CELL_PAD_Y_MM * mm;
        line_ = widths_.metrics().lineSpacing();
        ascent_ = widths_.metrics().ascent();
        measure(width, progress);
    }

    int columns() const { return columns_; }
    qreal left(int column) const { return x_[size_t(column)]; }
    qreal inner_width(int column) const { return x_[size_t(column) + 1] - x_[size_t(column)] - 2 * pad_x_; }
    qreal row_height(int row) const { return height_for(lines_[size_t(row)]); }
    qreal header_height() const { return height_for(header_lines_); }
    const QFont& font() const { return font_; }

    // The first row of each page; the title block takes `first_page_room` of the first page's `body`.
    std::vector<int> paginate(qreal body, qreal first_page_room) const
    {
        std::vector<int> starts { 0 };
        qreal room = body - first_page_room - header_height();
        qreal used = 0;
        for (int r = 0; r < table_.rows; ++r) {
            const qreal h = row_height(r);
            // A page takes at least one row, unless it is the first page below a tall title block.
            if (used + h > room && (used > 0 || starts.size() == 1)) {
                starts.push_back(r);
                room = body - header_height();
                used = 0;
            }
            used += h;
        }
        return starts;
    }

    void paint_header(QPainter& painter, qreal top) const
    {
        painter.setFont(bold_);
        for (int c = 0; c < columns_; ++c)
            paint_cell(painter, c, top, header_texts_[size_t(c)], true, { header_widths_[size_t(c)], false });
    }

    // Paints rows [from, to) from `top` down; returns the bottom of each row.
    std::vector<qreal> paint_rows(QPainter& painter, int from, int to, qreal top)
    {
        painter.setFont(font_);
        std::vector<qreal> bottoms;
        bottoms.reserve(size_t(to - from));
        for (int r = from; r < to; ++r) {
            for (int c = 0; c < columns_; ++c)
                paint_cell(painter, c, top, cell(r, c), false, cell_width(r, c));
            top += row_height(r);
            bottoms.push_back(top);
        }
        return bottoms;
    }

private:
    qreal height_for(int lines) const { return 2 * pad_y_ + lines * line_; }
    QString cell(int r, int c) const { return table_.cell ? table_.cell(r, c) : QString(); }

    // The first pass: every cell's width, the columns from them, then the lines of the few cells that wrap.
    void measure(qreal width, const ProgressFn& progress)
    {
        const qreal widest = PDF_WIDEST_COLUMN_CHARS * widths_.metrics().averageCharWidth();
        std::vector<qreal> natural(size_t(columns_), 0);
        std::vector<qreal> widest_cell(size_t(columns_), 0);
        for (int c = 0; c < columns_; ++c) {
            header_texts_.push_back(plain_line(table_.headers.at(c)));
            header_widths_.push_back(bold_metrics_.horizontalAdvance(header_texts_.back()));
            natural[size_t(c)] = std::min(widest, header_widths_.back());
        }
        const size_t cells = size_t(std::max(0, table_.rows)) * size_t(columns_);
        cell_widths_.assign(cells, 0);
        for (int r = 0; r < table_.rows; ++r) {
            if (r % 8192 == 8191) report(progress, r, table_.rows, QStringLiteral("Laying out the report"));
            for (int c = 0; c < columns_; ++c) {
                const QString text = cell(r, c);
                qreal w = widths_.fast_width(text);
                float& stored = cell_widths_[size_t(r) * size_t(columns_) + size_t(c)];
                if (w < 0) {
                    w = widths_.exact_width(plain_line(text));
                    stored = float(-1 - w);
                } else {
                    stored = float(w);
                }
                qreal& n = natural[size_t(c)];
                n = std::max(n, std::min(widest, w));
                widest_cell[size_t(c)] = std::max(widest_cell[size_t(c)], w);
            }
        }
        for (qreal& n : natural)
            n += 2 * pad_x_ + 1;
        const std::vector<qreal> widths = column_widths(natural, width);
        x_.assign(1, 0);
        for (qreal w : widths)
            x_.push_back(x_.back() + w);

        header_lines_ = 1;
        for (int c = 0; c < columns_; ++c) {
            if (header_widths_[size_t(c)] > inner_width(c))
                header_lines_ = std::max<int>(header_lines_,
                    int(wrapped_lines(header_texts_[size_t(c)], bold_, &printer_, inner_width(c)).size()));
        }

        lines_.assign(size_t(std::max(0, table_.rows)), 1);
        for (int c = 0; c < columns_; ++c) {
            const qreal inner = inner_width(c);
            if (widest_cell[size_t(c)] <= inner) continue; // every cell fits
            for (int r = 0; r < table_.rows; ++r) {
                const CellWidth w = cell_width(r, c);
                if (w.width <= inner) continue;
                const int n
                    = int(w.fast ? widths_.fast_wrapped_lines(cell(r, c), inner).size()
                                 : wrapped_lines(plain_line(cell(r, c)), font_, &printer_, inner).size());
                lines_[size_t(r)] = uint8_t(std::max<int>(lines_[size_t(r)], n));
            }
        }
    }

    // A cell's text width from the first pass, and whether fast_width() gave it (the text is then shown as
    // it is; any other text goes through plain_line and is wrapped by a text layout).
    struct CellWidth {
        qreal width = 0;
        bool fast = true;
    };
    CellWidth cell_width(int r, int c) const
    {
        const float w = cell_widths_[size_t(r) * size_t(columns_) + size_t(c)];
        return w >= 0 ? CellWidth { w, true } : CellWidth { -1 - qreal(w), false };
    }

    // One cell's text: on one line when it fits, else wrapped; numbers to the right.
    void paint_cell(QPainter& painter, int c, qreal top, const QString& raw, bool header, CellWidth w) const
    {
        const bool right = is_number_column(table_.kind(c));
        const qreal inner = inner_width(c);
        const qreal x = left(c) + pad_x_;
        const qreal baseline = top + pad_y_ + ascent_;
        if (w.width <= inner) {
            const QString text = w.fast ? raw : plain_line(raw);
            if (text.isEmpty()) return;
            painter.drawText(QPointF(right ? x + inner - w.width : x, baseline), text);
            return;
        }
        if (w.fast) {
            const QStringList lines = widths_.fast_wrapped_lines(raw, inner);
            for (int i = 0; i < lines.size(); ++i) {
                const qreal shift = right ? inner - std::max<qreal>(0, widths_.fast_width(lines.at(i))) : 0;
                painter.drawText(QPointF(x + shift, baseline + i * line_), lines.at(i));
            }
            return;
        }
        const QFontMetricsF& metrics = header ? bold_metrics_ : widths_.metrics();
        const QString text = plain_line(raw);
        const QStringList lines = wrapped_lines(text, header ? bold_ : font_, &printer_, inner);
        for (int i = 0; i < lines.size(); ++i) {
            const qreal shift = right ? inner - metrics.horizontalAdvance(lines.at(i)) : 0;
            painter.drawText(QPointF(x + shift, baseline + i * line_), lines.at(i));
        }
    }

    const ReportTable& table_;
    QPrinter& printer_;
    int columns_;
    QFont font_;
    QFont bold_;
    TextWidths widths_;
    QFontMetricsF bold_metrics_;
    qreal pad_x_ = 0;
    qreal pad_y_ = 0;
    qreal line_ = 0;
    qreal ascent_ = 0;
    std::vector<qreal> x_; // the left edge of every column and the table's right edge
    QStringList header_texts_;
    std::vector<qreal> header_widths_;
    int header_lines_ = 1;
    std::vector<float> cell_widths_; // row by row; a text measured whole as -1 - its width
    std::vector<uint8_t> lines_; // per row
};

// The rules of one page's table: around the header, under every row and between the columns.
void paint_rules(QPainter& painter, const TableLayout& layout, qreal top, qreal header_bottom,
    const std::vector<qreal>& bottoms, qreal rule)
{
    const qreal right = layout.left(layout.columns());
    const qreal bottom = bottoms.empty() ? header_bottom : bottoms.back();
    QList<QLineF> lines;
    lines.reserve(qsizetype(bottoms.size()) + layout.columns() + 3);
    lines << QLineF(0, top, right, top);
    for (qreal y : bottoms)
        lines << QLineF(0, y, right, y);
    for (int c = 0; c <= layout.columns(); ++c)
        lines << QLineF(layout.left(c), top, layout.left(c), bottom);
    painter.setPen(QPen(Qt::black, rule));
    painter.drawLines(lines);
    // The header's lower rule a little heavier.
    painter.setPen(QPen(Qt::black, rule * 2.5));
    painter.drawLine(QLineF(0, header_bottom, right, header_bottom));
}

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
    AtomicFileTarget target(path);
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target.temp_path());
        if (table.headers.size() > 5) printer.setPageOrientation(QPageLayout::Landscape);
        printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        const QRectF page = printer.pageRect(QPrinter::DevicePixel);
        const qreal mm = printer.resolution() / 25.4;
        const qreal footer = PDF_FOOTER_MM * mm;
        const QSizeF body(page.width(), page.height() - footer);

        report(progress, 0, 0, QStringLiteral("Laying out the report"));
        TableLayout layout(table, printer, body.width(), progress);
        std::unique_ptr<QTextDocument> block = title_block(doc, printer, layout.font(), body.width());
        const qreal block_height = block->size().height() + PDF_BLOCK_GAP_MM * mm;
        const std::vector<int> starts = layout.paginate(body.height(), block_height);
        const qint64 total_pages = qint64(starts.size());

        QPainter painter;
        if (!painter.begin(&printer))
            throw ExportError(QStringLiteral("%1 could not be opened for writing.").arg(path));
        const QFont footer_font = report_font(PDF_FOOTER_POINTS, false);
        const QRectF footer_rect(0, body.height(), page.width(), footer);
        const qreal rule = PDF_RULE_MM * mm;

        for (qint64 p = 0; p < total_pages; ++p) {
            if (p > 0 && !printer.newPage()) fail_incomplete_file(path);
            qreal top = 0;
            if (p == 0) {
                QAbstractTextDocumentLayout::PaintContext ctx;
                // Black text on white paper, whatever the look of the screen.
                ctx.palette.setColor(QPalette::Text, Qt::black);
                ctx.clip = QRectF(QPointF(0, 0), body);
                block->documentLayout()->draw(&painter, ctx);
                top = block_height;
            }
            const int from = starts[size_t(p)];
            const int to = p + 1 < total_pages ? starts[size_t(p) + 1] : table.rows;
            if (from < to || p + 1 == total_pages) {
                painter.setPen(Qt::black);
                layout.paint_header(painter, top);
                const qreal header_bottom = top + layout.header_height();
                const std::vector<qreal> bottoms = layout.paint_rows(painter, from, to, header_bottom);
                paint_rules(painter, layout, top, header_bottom, bottoms, rule);
            }
            painter.setFont(footer_font);
            painter.setPen(Qt::black);
            painter.drawText(footer_rect, Qt::AlignRight | Qt::AlignBottom,
                QStringLiteral("Page %1 of %2").arg(p + 1).arg(total_pages));
            report(progress, p + 1, total_pages, QStringLiteral("Page %1").arg(p + 1));
        }
        if (!painter.end()) fail_incomplete_file(path);
    }
    // The PDF writer loses the errors of a full disk: a file without its end marker is cut short.
    if (!file_ends_with(target.temp_path(), "%%EOF")) fail_incomplete_file(path);
    target.commit();
}

} // namespace pos
