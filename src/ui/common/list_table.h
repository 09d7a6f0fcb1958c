#pragma once

#include "core/reports/report_tables.h"
#include "ui/common/text_table_model.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class QTableView;

namespace pos::ui {

constexpr Qt::Alignment NUMBER_ALIGNMENT = Qt::AlignRight | Qt::AlignVCenter;

// What a column sorts by: a number (amounts, quantities, dates as a point in time) by value, a text
// without regard to case.
using SortKey = std::variant<double, QString>;
bool sort_key_less(const SortKey& a, const SortKey& b);
// A point in time as a sort key (an unreadable one first).
SortKey time_sort_key(const std::optional<QDateTime>& moment);

// How a column of a list looks, whatever its rows are.
struct ColumnLook {
    QString header;
    // Starting width in pixels; for the column that takes the spare width, the least it keeps before the
    // others give up some of theirs.
    int width = 100;
    Qt::Alignment alignment {};
    bool stretch = false;
    // The least a column other than the stretching one shrinks to in a narrow view (0: its header's width).
    int least = 0;
};

// A column of a back-office list, declared once: its look, the cell text of a row and what it sorts by
// (the cell text when `sort` is empty).
template <typename Row> struct ListColumn {
    QString header;
    std::function<QString(const Row&)> text;
    int width = 100;
    Qt::Alignment alignment {};
    bool stretch = false;
    std::function<SortKey(const Row&)> sort;
    int least = 0;

    ColumnLook look() const { return { header, width, alignment, stretch, least }; }
};

// How a screen sizes a column declared in core (see list_columns).
struct ColumnSize {
    int width = 100;
    bool stretch = false;
    int least = 0;
};

// The screen's columns over columns declared in core for a report and a screen alike, one size each in
// order: header and cell text as declared, numbers right-aligned, the declared value as the sort key.
template <typename Row>
std::vector<ListColumn<Row>> list_columns(
    const std::vector<TableColumn<Row>>& declared, const std::vector<ColumnSize>& sizes)
{
    std::vector<ListColumn<Row>> out;
    for (size_t i = 0; i < declared.size(); ++i) {
        const TableColumn<Row>& c = declared[i];
        const ColumnSize size = i < sizes.size() ? sizes[i] : ColumnSize {};
        ListColumn<Row> column { .header = c.header,
            .text = c.text,
            .width = size.width,
            .alignment = c.kind == ColumnKind::Text ? Qt::Alignment {} : NUMBER_ALIGNMENT,
            .stretch = size.stretch,
            .least = size.least };
        if (c.value) column.sort = [value = c.value](const Row& r) { return SortKey(value(r)); };
        out.push_back(std::move(column));
    }
    return out;
}

// Cell texts that many lists share: "Yes"/"No", and an optional text field shown empty when absent.
QString yes_no(bool value);
template <typename Row> std::function<QString(const Row&)> optional_text(std::optional<QString> Row::*field)
{
    return [field](const Row& r) { return (r.*field).value_or(QString()); };
}

// Keeps a view's columns fitted to its width (on every resize): starting widths while they fit, the
// stretching column taking the spare width; in a narrow view the others give up width first, down to what
// their usual texts need, then the stretching one down to two thirds, then the others down to their
// header's text, so a list needs a horizontal scroll bar only for texts long in themselves.
class ColumnFit : public QObject {
public:
    ColumnFit(QTableView* view, std::vector<ColumnLook> columns);
    void fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableView* view_;
    // Kept apart from the view: the filter also sees the viewport's events while the view is being torn
    // down, when the view's own members may no longer be called.
    QWidget* viewport_;
    std::vector<ColumnLook> columns_;
};

// The table of a list screen: a read-only view (make_table_view) over a TextTableModel with the declared
// columns' headers, alignments and starting widths. The stretching column takes the spare width; when the
// view is too narrow for the starting widths the other columns give up width first, down to their
// header's, so a list needs a horizontal scroll bar only for texts long in themselves. A click on a header
// asks for that column's order (again: reversed); with none asked for, the rows keep the order they came in.
class ListTable : public QObject {
public:
    ListTable(QWidget* parent, std::vector<ColumnLook> columns);

    QTableView* view() const { return view_; }
    TextTableModel* model() const { return model_; }

    // Whether a header click sorts (it does unless turned off).
    void set_sortable(bool sortable);
    // Called with the column and direction when a header is clicked.
    void on_sort(std::function<void(int column, Qt::SortOrder order)> handler)
    {
        on_sort_ = std::move(handler);
    }
    int sort_column() const { return sort_column_; }
    Qt::SortOrder sort_order() const { return sort_order_; }

    // Runs `reload` (which resets the model); the current record stays current where it now stands
    // (`row_of` finds it, -1 when it is gone) and the view keeps its scroll position.
    void keeping_place(const std::function<void()>& reload, const std::function<int(qint64)>& row_of);

private:
    TextTableModel* model_ = nullptr;
    QTableView* view_ = nullptr;
    std::function<void(int, Qt::SortOrder)> on_sort_;
    int sort_column_ = -1;
    Qt::SortOrder sort_order_ = Qt::AscendingOrder;
};

// The order in which rows are shown: `keys` of every row in the sorted column, sorted stably (ties keep
// the order the rows came in); the identity when `keys` is empty.
std::vector<int> sorted_order(int rows, const std::vector<SortKey>& keys, Qt::SortOrder order);

// A list screen's records: holds the rows it shows (one snapshot per load, shared with the model, so the
// view may ask for a cell at any time), formats a cell only when the view asks for it, sorts on a header
// click and keeps the selected record and the scroll position across a load.
template <typename Row> class RecordList {
public:
    RecordList(QWidget* parent, std::vector<ListColumn<Row>> columns, std::function<qint64(const Row&)> id_of)
        : columns_(std::make_shared<const std::vector<ListColumn<Row>>>(std::move(columns)))
        , id_of_(std::move(id_of))
    {
        std::vector<ColumnLook> looks;
        for (const ListColumn<Row>& c : *columns_)
            looks.push_back(c.look());
        table_ = new ListTable(parent, std::move(looks));
        table_->on_sort([this](int, Qt::SortOrder) { show(shown_->rows_ptr); });
    }
    ~RecordList() { table_->on_sort({}); }
    RecordList(const RecordList&) = delete;
    RecordList& operator=(const RecordList&) = delete;

    QTableView* view() const { return table_->view(); }
    TextTableModel* model() const { return table_->model(); }
    ListTable* table() const { return table_; }

    // Per-row looks: a foreground colour, whether the row can be selected.
    void set_foreground(std::function<std::optional<QColor>(const Row&)> f) { foreground_ = std::move(f); }
    void set_selectable(std::function<bool(const Row&)> f) { selectable_ = std::move(f); }

    // Shows these rows (in this order until a header is clicked), keeping the place in the list.
    void set_rows(std::vector<Row> rows) { show(std::make_shared<const std::vector<Row>>(std::move(rows))); }
    void clear() { set_rows({}); }

    int size() const { return int(shown_->order.size()); }
    // The record shown at a row of the view; nullptr out of range.
    const Row* at(int row) const
    {
        if (row < 0 || row >= size()) return nullptr;
        return &(*shown_->rows_ptr)[size_t(shown_->order[size_t(row)])];
    }
    // The view's row of a record, or -1.
    int row_of(qint64 id) const
    {
        for (int r = 0; r < size(); ++r)
            if (id_of_(*at(r)) == id) return r;
        return -1;
    }
    // The selected record, or nullptr.
    const Row* current() const;
    qint64 current_id() const
    {
        const Row* r = current();
        return r ? id_of_(*r) : 0;
    }
    bool select(qint64 id);

private:
    struct Shown {
        std::shared_ptr<const std::vector<Row>> rows_ptr = std::make_shared<const std::vector<Row>>();
        std::vector<int> order;
    };

    void show(std::shared_ptr<const std::vector<Row>> rows);

    std::shared_ptr<const std::vector<ListColumn<Row>>> columns_;
    std::function<qint64(const Row&)> id_of_;
    std::function<std::optional<QColor>(const Row&)> foreground_;
    std::function<bool(const Row&)> selectable_;
    ListTable* table_ = nullptr;
    std::shared_ptr<const Shown> shown_ = std::make_shared<const Shown>();
};

// ---- the view helpers the template uses

int current_view_row(const QTableView* view); // -1 when no row is selected
void select_view_row(QTableView* view, int row);

template <typename Row> void RecordList<Row>::show(std::shared_ptr<const std::vector<Row>> rows)
{
    auto next = std::make_shared<Shown>();
    next->rows_ptr = std::move(rows);
    const std::vector<Row>& list = *next->rows_ptr;
    std::vector<SortKey> keys;
    const int column = table_->sort_column();
    if (column >= 0 && column < int(columns_->size())) {
        const ListColumn<Row>& c = (*columns_)[size_t(column)];
        keys.reserve(list.size());
        for (const Row& r : list)
            keys.push_back(c.sort ? c.sort(r) : SortKey(c.text(r)));
    }
    next->order = sorted_order(int(list.size()), keys, table_->sort_order());
    table_->keeping_place(
        [&] {
            shown_ = next;
            const std::shared_ptr<const Shown> shown = next;
            const auto columns = columns_;
            const auto record = [shown](int row) -> const Row& {
                return (*shown->rows_ptr)[size_t(shown->order[size_t(row)])];
            };
            TextTableModel::Source source;
            source.rows = int(shown->order.size());
            source.cell
                = [record, columns](int row, int col) { return (*columns)[size_t(col)].text(record(row)); };
            source.id = [record, id_of = id_of_](int row) { return id_of(record(row)); };
            if (foreground_)
                source.foreground = [record, f = foreground_](int row) { return f(record(row)); };
            if (selectable_)
                source.selectable = [record, f = selectable_](int row) { return f(record(row)); };
            table_->model()->set_source(std::move(source));
        },
        [this](qint64 id) { return row_of(id); });
}

template <typename Row> const Row* RecordList<Row>::current() const
{
    return at(current_view_row(table_->view()));
}

template <typename Row> bool RecordList<Row>::select(qint64 id)
{
    const int row = row_of(id);
    if (row < 0) return false;
    select_view_row(table_->view(), row);
    return true;
}

} // namespace pos::ui
