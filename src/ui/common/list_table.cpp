/*
 * Provides the parts of a list screen's table that do not depend on the row type: ordering, column
 * fitting and keeping the user's place. A header click reaches ListTable, which stores the column
 * and direction and calls the handler; RecordList then computes an order with sorted_order() and
 * swaps the model's source inside keeping_place(). ColumnFit works on the view alone and shares no
 * state with the sorting.
 */
#include "ui/common/list_table.h"

#include "ui/common/table_view.h"
#include "ui/common/text_table_model.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace pos::ui {

bool sort_key_less(const SortKey& a, const SortKey& b)
{
    // Keys of different kinds compare by their place in the variant, so numbers come before texts.
    if (a.index() != b.index()) return a.index() < b.index();
    if (const double* x = std::get_if<double>(&a)) return *x < std::get<double>(b);
    const QString& x = std::get<QString>(a);
    const QString& y = std::get<QString>(b);
    const int folded = x.compare(y, Qt::CaseInsensitive);
    // Texts equal but for case fall back to an exact comparison, so "ABC" comes before "abc"
    // whatever order they arrived in.
    return folded != 0 ? folded < 0 : x < y;
}

SortKey time_sort_key(const std::optional<QDateTime>& moment)
{
    // A missing or invalid time gets 0.0, the key of 1970-01-01 UTC, and so precedes later
    // moments.
    return moment && moment->isValid() ? double(moment->toMSecsSinceEpoch()) : 0.0;
}

QString yes_no(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

std::vector<int> sorted_order(int rows, const std::vector<SortKey>& keys, Qt::SortOrder order)
{
    std::vector<int> out(size_t(std::max(rows, 0)));
    std::iota(out.begin(), out.end(), 0);
    // No keys means no sorted column, and the rows keep their order.
    if (keys.size() != out.size()) return out;
    if (order == Qt::AscendingOrder)
        std::stable_sort(out.begin(), out.end(),
            [&](int a, int b) { return sort_key_less(keys[size_t(a)], keys[size_t(b)]); });
    else
        std::stable_sort(out.begin(), out.end(),
            [&](int a, int b) { return sort_key_less(keys[size_t(b)], keys[size_t(a)]); });
    // Descending swaps the operands instead of reversing the result, so ties stay in arrival
    // order: keys 5, 3, 5 give 0, 2, 1, where a reversed ascending order would give 2, 0, 1.
    return out;
}

ColumnFit::ColumnFit(QTableView* view, std::vector<ColumnLook> columns)
    : QObject(view)
    , view_(view)
    , columns_(std::move(columns))
{
    view_->setWordWrap(false);
    QHeaderView* header = view_->horizontalHeader();
    int stretch = -1;
    for (size_t c = 0; c < columns_.size(); ++c) {
        if (columns_[c].stretch)
            stretch = int(c);
        else
            header->resizeSection(int(c), columns_[c].width);
    }
    if (stretch >= 0) header->setSectionResizeMode(stretch, QHeaderView::Stretch);
    view_->viewport()->installEventFilter(this);
}

bool ColumnFit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_->viewport() && event->type() == QEvent::Resize) fit();
    return QObject::eventFilter(watched, event);
}

void ColumnFit::fit()
{
    QHeaderView* header = view_->horizontalHeader();
    const size_t count = columns_.size();
    // A narrow view takes width in three steps, each only as far as needed: the other columns go down to
    // their least (what their usual texts need), then the stretching one down to two thirds of its
    // starting width, then the others down to their header's width. Only then does a scroll bar appear.
    std::vector<int> width(count), least(count), shrunk(count), floor(count);
    int wanted = 0;
    for (size_t c = 0; c < count; ++c) {
        const ColumnLook& look = columns_[c];
        width[c] = look.width;
        wanted += look.width;
        // The header's own text with its padding; the sort arrow may overlap it in a narrow view.
        const int header_text = header->fontMetrics().horizontalAdvance(look.header) + 20;
        floor[c] = look.stretch ? look.width : std::min(look.width, header_text);
        // floor is capped at the column's width above, which keeps the clamp's lower bound from
        // exceeding its upper one.
        least[c] = look.stretch ? look.width : std::clamp(look.least, floor[c], look.width);
    }
    for (size_t c = 0; c < count; ++c) {
        shrunk[c] = columns_[c].stretch ? columns_[c].width * 2 / 3 : least[c];
        if (columns_[c].stretch) floor[c] = shrunk[c];
    }
    int deficit = std::max(0, wanted - view_->viewport()->width());
    // Example: a stretching column of 200 and another of 160 with least 100 and floor 60, in a
    // view 200 wide, lack 160. Step one takes the other to 100, step two the stretching one to
    // 133, and step three takes the last 33, leaving 67.
    for (const std::vector<int>* down_to : { &least, &shrunk, &floor }) {
        int slack = 0;
        for (size_t c = 0; c < count; ++c)
            slack += std::max(0, width[c] - (*down_to)[c]);
        if (deficit <= 0 || slack <= 0) continue;
        const int taken = std::min(deficit, slack);
        for (size_t c = 0; c < count; ++c) {
            const int spare = std::max(0, width[c] - (*down_to)[c]);
            // Each column gives in proportion to its spare, so none drops below its limit.
            // Rounding can miss by a pixel or so: 10 taken from three spares of 10 removes 9.
            width[c] -= int(std::lround(double(taken) * spare / slack));
        }
        deficit -= taken;
    }
    // The stretching column itself is sized by the header; it keeps at least what it was given here.
    for (size_t c = 0; c < count; ++c) {
        if (columns_[c].stretch) continue;
        if (header->sectionSize(int(c)) != width[c]) header->resizeSection(int(c), width[c]);
    }
}

ListTable::ListTable(QWidget* parent, std::vector<ColumnLook> columns)
    : QObject(parent)
{
    QStringList headers;
    int stretch = -1;
    for (size_t c = 0; c < columns.size(); ++c) {
        headers << columns[c].header;
        if (columns[c].stretch) stretch = int(c);
    }
    model_ = new TextTableModel(headers, this);
    for (size_t c = 0; c < columns.size(); ++c)
        if (columns[c].alignment) model_->set_column_alignment(int(c), columns[c].alignment);
    view_ = make_table_view(model_, parent, stretch);
    // Moves the columns away, so headers, alignments and the stretching column are read before
    // this.
    new ColumnFit(view_, std::move(columns));
    QHeaderView* header = view_->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Set before the connection below, so clearing the indicator does not count as a request to
    // sort.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
        // Stored before the handler runs, because RecordList::show() reads both values back from
        // the table.
        sort_column_ = column;
        sort_order_ = order;
        if (on_sort_) on_sort_(column, order);
    });
}

void ListTable::set_sortable(bool sortable)
{
    QHeaderView* header = view_->horizontalHeader();
    header->setSectionsClickable(sortable);
    header->setSortIndicatorShown(sortable);
}

void ListTable::keeping_place(const std::function<void()>& reload, const std::function<int(qint64)>& row_of)
{
    // Id and scroll position are taken first, since resetting the model loses the selection.
    const qint64 id = current_row_id(view_);
    const int scroll = view_->verticalScrollBar()->value();
    reload();
    if (id) {
        // Looked up after the reload, so the row belongs to the new order.
        const int row = row_of(id);
        if (row >= 0 && row < model_->rowCount()) view_->selectRow(row);
    }
    // Selecting scrolls to the row; the list stays where the user left it.
    view_->verticalScrollBar()->setValue(scroll);
}

int current_view_row(const QTableView* view)
{
    const QModelIndex index = view->currentIndex();
    if (!index.isValid() || !view->selectionModel()) return -1;
    // An index can stay current after its row is deselected, so the selection is checked as well.
    return view->selectionModel()->isRowSelected(index.row(), QModelIndex()) ? index.row() : -1;
}

void select_view_row(QTableView* view, int row)
{
    view->selectRow(row);
}

} // namespace pos::ui
