#pragma once

#include <QTableView>

namespace pos::ui {

class TextTableModel;

// The read-only list view of the back office over a TextTableModel: whole rows selected one at a time,
// no editing, alternating rows, no row numbers; `stretch_column` takes the spare width (-1: the last).
QTableView* make_table_view(TextTableModel* model, QWidget* parent, int stretch_column = -1);

// The id of the view's current row, or 0 when no row is current.
qint64 current_row_id(const QTableView* view);

} // namespace pos::ui
