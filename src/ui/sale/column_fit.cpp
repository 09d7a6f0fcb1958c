#include "ui/sale/column_fit.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>

namespace pos::ui {

namespace {

// A cell remembers the width of the text it was last measured with, and in which font, so that a refresh
// measures only the cells whose text changed (shaping the text is most of the cost).
constexpr int MEASURED_TEXT_ROLE = Qt::UserRole + 0x5a1;
constexpr int MEASURED_WIDTH_ROLE = Qt::UserRole + 0x5a2;
constexpr int MEASURED_FONT_ROLE = Qt::UserRole + 0x5a3;

int text_width(QTableWidgetItem* item, const QFontMetrics& fm, const QString& font_key)
{
    const QString text = item->text();
    if (item->data(MEASURED_FONT_ROLE).toString() == font_key
        && item->data(MEASURED_TEXT_ROLE).toString() == text)
        return item->data(MEASURED_WIDTH_ROLE).toInt();
    const int width = fm.horizontalAdvance(text);
    item->setData(MEASURED_TEXT_ROLE, text);
    item->setData(MEASURED_WIDTH_ROLE, width);
    item->setData(MEASURED_FONT_ROLE, font_key);
    return width;
}

} // namespace

void fit_column_to_widest_text(QTableWidget* table, int column)
{
    table->ensurePolished();
    const QFontMetrics fm(table->font());
    const QString font_key = table->font().key();
    int widest_row = -1;
    int widest = -1;
    for (int r = 0; r < table->rowCount(); ++r) {
        QTableWidgetItem* item = table->item(r, column);
        if (!item) continue;
        if (const int w = text_width(item, fm, font_key); w > widest) {
            widest = w;
            widest_row = r;
        }
    }
    QHeaderView* header = table->horizontalHeader();
    int width = header->isHidden() ? 0 : header->sectionSizeHint(column);
    if (widest_row >= 0) {
        // As QTableView::sizeHintForColumn counts it: the cell's hint and one pixel for the grid line.
        const int cell = table->sizeHintForIndex(table->model()->index(widest_row, column)).width()
            + (table->showGrid() ? 1 : 0);
        width = std::max(width, cell);
    }
    if (header->sectionSize(column) != width) header->resizeSection(column, width);
}

} // namespace pos::ui
