#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <functional>
#include <vector>

class QPainter;
class QPrinter;

namespace pos::ui {

// One sticker's size and the gap between neighbours, across and down; page margins on every side.
inline constexpr double LABEL_WIDTH_MM = 63;
inline constexpr double LABEL_HEIGHT_MM = 33;
inline constexpr double LABEL_MARGIN_MM = 3;
inline constexpr double STICKER_PAGE_MARGIN_MM = 5;
// Characters of a product's name that fit on a sticker.
inline constexpr int STICKER_NAME_CHARS = 28;

// One sticker to print.
struct StickerLabel {
    QString name;
    double price = 0.0;
    QString code; // the value the barcode encodes
};

// The grid in device pixels: sticker size, gap, origin (the paint rectangle's top-left, in the
// painter's coordinates) and how many fit across and down a page.
struct StickerGrid {
    double mm = 0; // pixels per millimetre
    double w = 0, h = 0, gap = 0;
    double x0 = 0, y0 = 0;
    int columns = 1, rows = 1;

    int per_page() const { return columns * rows; }
    // Top-left of the n-th sticker of a page (n from 0), row by row, left to right.
    QPointF position(int n) const;
};

StickerGrid compute_sticker_grid(int resolution_dpi, const QRect& paint_rect);
StickerGrid sticker_grid_for(const QPrinter& printer);

// Draws the stickers on as many pages as they need (a new page on the printer for each page after the
// first). One barcode image is made per code value and reused for its copies. Between pages `progress`
// (may be empty) receives the number of stickers drawn so far.
void draw_stickers(QPainter& painter, QPrinter& printer, const std::vector<StickerLabel>& labels,
    const std::function<void(int drawn)>& progress = {});

} // namespace pos::ui
