/*
 * Sets up the shared list view and translates its selection into a row id. The id comes from the
 * TextTableModel under the view, so callers work with ids and need not map rows themselves.
 */
#include "ui/common/table_view.h"

#include "ui/common/text_table_model.h"

#include <QHeaderView>

namespace pos::ui {

QTableView* make_table_view(TextTableModel* model, QWidget* parent, int stretch_column)
{
    auto* view = new QTableView(parent);
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setAlternatingRowColors(true);
    view->verticalHeader()->setVisible(false);
    // Fixed row heights: the view never measures every row of a long list.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(34);
    view->horizontalHeader()->setHighlightSections(false);
    const int columns = model->columnCount();
    if (columns > 0) {
        // With four columns, -1 picks column 3; any other value must be a valid column.
        const int stretch = stretch_column < 0 ? columns - 1 : stretch_column;
        view->horizontalHeader()->setSectionResizeMode(stretch, QHeaderView::Stretch);
    }
    return view;
}

qint64 current_row_id(const QTableView* view)
{
    const QModelIndex index = view->currentIndex();
    if (!index.isValid()) return 0;
    // A row can stay current after it was deselected; without this check an action would hit a row
    // that no longer looks selected.
    if (!view->selectionModel() || !view->selectionModel()->isRowSelected(index.row(), QModelIndex()))
        return 0;
    // A view over another kind of model, such as a proxy, gives 0.
    const auto* model = dynamic_cast<const TextTableModel*>(view->model());
    return model ? model->row_id(index.row()) : 0;
}

} // namespace pos::ui
