#pragma once

#include <QHeaderView>
#include <QTableView>
#include <initializer_list>
#include <utility>

namespace pos::ui {

// Starting widths of the columns beside the stretching one (a long list is never measured row by row),
// and one line per row: long notes are cut with an ellipsis instead of wrapping.
inline void set_list_columns(QTableView* view, std::initializer_list<std::pair<int, int>> widths)
{
    view->setWordWrap(false);
    for (const auto& [column, width] : widths)
        view->horizontalHeader()->resizeSection(column, width);
}

} // namespace pos::ui
