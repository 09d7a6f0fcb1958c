#include "ui/sale/column_fit.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>

namespace pos::ui {

void fit_column_to_widest_text(QTableWidget* table, int column)
{
    table->ensurePolished();
    const QFontMetrics fm(table->font());
    int widest_row = -1;
    int widest = -1;
    for (int r = 0; r < table->rowCount(); ++r) {
        const QTableWidgetItem* item = table->item(r, column);
        if (!item) continue;
        if (const int w = fm.horizontalAdvance(item->text()); w > widest) {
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
