/*
 * Lays labels out in a grid on the printer's pages and draws each with barcode, name, price and
 * code. Sizes are fixed in millimetres and turned into device pixels through the printer's
 * resolution, so page margins and resolution must be set before drawing. draw_stickers fills the
 * grid row by row, starts pages as needed and keeps one barcode image per code. The caller begins
 * and ends the painter.
 */
#include "ui/stickers/sticker_sheet.h"

#include "core/app/currency.h"
#include "core/app/outside_text.h"
#include "core/app/text_cut.h"
#include "services/barcode_generator.h"

#include <QHash>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <optional>

namespace pos::ui {

// Counts along the rows: with 3 columns, label 4 lands in column 1 of row 1, both counted from 0.
// The number is not wrapped at the end of a page.
QPointF StickerGrid::position(int n) const
{
    const int column = n % columns;
    const int row = n / columns;
    return { x0 + column * (w + gap), y0 + row * (h + gap) };
}

StickerGrid compute_sticker_grid(int resolution_dpi, const QRect& paint_rect)
{
    StickerGrid g;
    g.mm = resolution_dpi / 25.4;
    g.w = LABEL_WIDTH_MM * g.mm;
    g.h = LABEL_HEIGHT_MM * g.mm;
    g.gap = LABEL_MARGIN_MM * g.mm;
    // Each label is counted with a gap, the last one too, so a column needs that extra gap to fit.
    // The minimum of 1 keeps the division in position() valid when the area is smaller than a
    // label.
    g.columns = std::max(1, int(std::floor(paint_rect.width() / (g.w + g.gap))));
    g.rows = std::max(1, int(std::floor(paint_rect.height() / (g.h + g.gap))));
    g.x0 = paint_rect.left();
    g.y0 = paint_rect.top();
    return g;
}

StickerGrid sticker_grid_for(const QPrinter& printer)
{
    const int r = printer.resolution();
    return compute_sticker_grid(r, printer.pageLayout().paintRectPixels(r));
}

namespace {

QFont sticker_font(int pixel_size, bool bold)
{
    QFont f;
    // Arial where installed, else its metric twin.
    f.setFamilies({ QStringLiteral("Arial"), QStringLiteral("Liberation Sans") });
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixel_size);
    f.setBold(bold);
    return f;
}

// The barcode image of a code value, or nothing when it cannot be made (drawn as "Barcode error").
std::optional<QImage> barcode_for(const QString& code)
{
    try {
        // Data that does not decode to an image ends like a BarcodeError: one bad code spoils its
        // own sticker, not the whole job.
        QImage image = QImage::fromData(generate_barcode_png_bytes(code), "PNG");
        if (image.isNull()) return std::nullopt;
        return image;
    } catch (const BarcodeError&) {
        return std::nullopt;
    }
}

void draw_one(QPainter& p, const StickerGrid& g, const QPointF& at, const StickerLabel& label,
    const std::optional<QImage>& barcode, const QFont& name_font, const QFont& detail_font)
{
    // Saved and restored around each label, so the shifted origin, pens and fonts do not carry
    // over to the next.
    p.save();
    p.translate(at);
    const QRectF bars(4, 4, g.w - 8, 0.55 * g.h);
    if (barcode) {
        p.drawImage(bars, *barcode);
    } else {
        p.setPen(QPen(Qt::red));
        p.drawText(bars, Qt::AlignCenter, QStringLiteral("Barcode error"));
    }
    // The outline after the bars, so their white quiet zone does not cover it.
    p.setPen(QPen(Qt::gray));
    // Without this, a brush set on the painter would fill the outline and hide the bars.
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0, 0, g.w, g.h));

    p.setPen(QPen(Qt::black));
    p.setFont(name_font);
    // On a 33 mm high label the name takes 19.65 to 23.65 mm from the top and the price line ends
    // at 27.15 mm.
    const QRectF name_rect(4, 0.55 * g.h + 1.5 * g.mm, g.w - 8, 4.0 * g.mm);
    // One line: a line break in the name would run it into the barcode above.
    p.drawText(name_rect, Qt::AlignCenter, left_chars(plain_line(label.name), STICKER_NAME_CHARS));
    p.setFont(detail_font);
    const QRectF detail_rect(4, 0.55 * g.h + 1.5 * g.mm + 4.0 * g.mm, g.w - 8, 3.5 * g.mm);
    p.drawText(detail_rect, Qt::AlignCenter, fmt_money(label.price) + QStringLiteral("   ") + label.code);
    p.restore();
}

} // namespace

void draw_stickers(QPainter& painter, QPrinter& printer, const std::vector<StickerLabel>& labels,
    const std::function<void(int drawn)>& progress)
{
    const StickerGrid g = sticker_grid_for(printer);
    // At 300 dpi a millimetre is about 11.8 pixels, giving 35 pixels for the name and 29 for the
    // details; the lower limits matter only at low resolutions.
    const QFont name_font = sticker_font(std::max(8, int(std::floor(3.0 * g.mm))), true);
    const QFont detail_font = sticker_font(std::max(7, int(std::floor(2.5 * g.mm))), false);
    // One image per code value: the PDF then holds each picture once, however many copies use it.
    QHash<QString, std::optional<QImage>> barcodes;

    int column = 0;
    int row = 0;
    int drawn = 0;
    for (const StickerLabel& label : labels) {
        // Wrapping is checked before drawing, so a page starts only when a label needs it and a
        // full last page is not followed by a blank one. With 3 columns and 2 rows, the 7th label
        // opens page 2 after 6 were reported.
        if (column >= g.columns) {
            column = 0;
            ++row;
        }
        if (row >= g.rows) {
            column = 0;
            row = 0;
            if (progress) progress(drawn);
            printer.newPage();
        }
        auto it = barcodes.find(label.code);
        // A failed code is stored as well, so it is tried only once.
        if (it == barcodes.end()) it = barcodes.insert(label.code, barcode_for(label.code));
        const QPointF at(g.x0 + column * (g.w + g.gap), g.y0 + row * (g.h + g.gap));
        draw_one(painter, g, at, label, *it, name_font, detail_font);
        ++column;
        ++drawn;
    }
    // Reports the last page, which the loop does not; an empty list reports 0.
    if (progress) progress(drawn);
}

} // namespace pos::ui
