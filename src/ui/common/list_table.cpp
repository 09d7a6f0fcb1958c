#include "ui/common/list_table.h"

#include "ui/common/table_view.h"
#include "ui/common/text_table_model.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <numeric>

namespace pos::ui {

bool sort_key_less(const SortKey& a, const SortKey& b)
{
    if (a.index() != b.index()) return a.index() < b.index();
    if (const double* x = std::get_if<double>(&a)) return *x < std::get<double>(b);
    const QString& x = std::get<QString>(a);
    const QString& y = std::get<QString>(b);
    const int folded = x.compare(y, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : x < y;
}

SortKey time_sort_key(const std::optional<QDateTime>& moment)
{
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
    if (keys.size() != out.size()) return out;
    if (order == Qt::AscendingOrder)
        std::stable_sort(out.begin(), out.end(),
            [&](int a, int b) { return sort_key_less(keys[size_t(a)], keys[size_t(b)]); });
    else
        std::stable_sort(out.begin(), out.end(),
            [&](int a, int b) { return sort_key_less(keys[size_t(b)], keys[size_t(a)]); });
    return out;
}

ListTable::ListTable(QWidget* parent, std::vector<ColumnLook> columns)
    : QObject(parent)
    , columns_(std::move(columns))
{
    QStringList headers;
    int stretch = -1;
    for (size_t c = 0; c < columns_.size(); ++c) {
        headers << columns_[c].header;
        if (columns_[c].stretch) stretch = int(c);
    }
    model_ = new TextTableModel(headers, this);
    for (size_t c = 0; c < columns_.size(); ++c)
        if (columns_[c].alignment) model_->set_column_alignment(int(c), columns_[c].alignment);
    view_ = make_table_view(model_, parent, stretch);
    // One line per row: a long note is cut with an ellipsis instead of wrapping.
    view_->setWordWrap(false);
    QHeaderView* header = view_->horizontalHeader();
    for (size_t c = 0; c < columns_.size(); ++c)
        if (!columns_[c].stretch) header->resizeSection(int(c), columns_[c].width);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
        sort_column_ = column;
        sort_order_ = order;
        if (on_sort_) on_sort_(column, order);
    });
    view_->viewport()->installEventFilter(this);
}

bool ListTable::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_->viewport() && event->type() == QEvent::Resize) fit_columns();
    return QObject::eventFilter(watched, event);
}

void ListTable::fit_columns()
{
    QHeaderView* header = view_->horizontalHeader();
    const int available = view_->viewport()->width();
    int fixed = 0;
    int least = 0;
    for (const ColumnLook& c : columns_)
        (c.stretch ? least : fixed) += c.width;
    // Room for every starting width: the stretching column takes what is left.
    double scale = 1.0;
    if (fixed > 0 && fixed + least > available) scale = std::max(0.0, double(available - least) / fixed);
    for (size_t c = 0; c < columns_.size(); ++c) {
        if (columns_[c].stretch) continue;
        const int wanted = columns_[c].width;
        const int floor = std::min(wanted, header->sectionSizeHint(int(c)));
        const int width = std::max(floor, int(wanted * scale));
        if (header->sectionSize(int(c)) != width) header->resizeSection(int(c), width);
    }
}

void ListTable::keeping_place(const std::function<void()>& reload, const std::function<int(qint64)>& row_of)
{
    const qint64 id = current_row_id(view_);
    const int scroll = view_->verticalScrollBar()->value();
    reload();
    if (id) {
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
    return view->selectionModel()->isRowSelected(index.row(), QModelIndex()) ? index.row() : -1;
}

void select_view_row(QTableView* view, int row)
{
    view->selectRow(row);
}

} // namespace pos::ui
