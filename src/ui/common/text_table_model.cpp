/*
 * Serves one table from either of two stores: rows_ holds finished texts, source_ computes them
 * when asked. Setting one store empties the other inside a model reset, so attached views drop
 * their old indexes and read afresh. The readers look at source_ first and fall back to rows_.
 * Display, tooltips and all_texts() take their cell text from text(), which checks the bounds.
 */
#include "ui/common/text_table_model.h"

#include "ui/common/tones.h"

namespace pos::ui {

// headers_ is declared before column_alignment_ and so is already filled when its size is read
// here. A zero alignment means none was set.
TextTableModel::TextTableModel(QStringList headers, QObject* parent)
    : QAbstractTableModel(parent)
    , headers_(std::move(headers))
    , column_alignment_(size_t(headers_.size()), Qt::Alignment())
{
}

void TextTableModel::set_rows(std::vector<Row> rows)
{
    beginResetModel();
    // The source has to go, because the readers prefer it and would keep the new rows hidden.
    source_.reset();
    rows_ = std::move(rows);
    endResetModel();
}

void TextTableModel::set_source(Source source)
{
    beginResetModel();
    rows_.clear();
    // The cell function must be set whenever there are rows, since text() calls it without a
    // check; the other functions are tested before use.
    source_ = std::move(source);
    endResetModel();
}

void TextTableModel::clear()
{
    set_rows({});
}

void TextTableModel::set_column_alignment(int column, Qt::Alignment alignment)
{
    if (column >= 0 && column < int(column_alignment_.size())) column_alignment_[size_t(column)] = alignment;
}

int TextTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    if (parent.isValid()) return 0;
    return source_ ? source_->rows : int(rows_.size());
}

int TextTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(headers_.size());
}

QString TextTableModel::text(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return {};
    if (source_) return source_->cell(row, column);
    const QStringList& cells = rows_[size_t(row)].cells;
    // A row may hold fewer cells than there are headers; the missing ones read as empty.
    return column < cells.size() ? cells.at(column) : QString();
}

qint64 TextTableModel::row_id(int row) const
{
    if (row < 0 || row >= rowCount()) return 0;
    if (source_) return source_->id ? source_->id(row) : 0;
    return rows_[size_t(row)].id;
}

QVariant TextTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return text(row, column);
    case Qt::ToolTipRole:
        return plain_tooltip(text(row, column));
    case Qt::ForegroundRole: {
        std::optional<QColor> c;
        if (source_) {
            if (source_->foreground) c = source_->foreground(row);
        } else {
            c = rows_[size_t(row)].foreground;
        }
        return c ? QVariant(*c) : QVariant();
    }
    case Qt::BackgroundRole:
        if (!source_ && rows_[size_t(row)].background) return *rows_[size_t(row)].background;
        return {};
    case Qt::TextAlignmentRole: {
        // The source's alignment for the cell wins, then the column's. When both are zero, an
        // invalid QVariant leaves the choice to the view.
        if (source_ && source_->alignment) {
            const Qt::Alignment a = source_->alignment(row, column);
            if (a) return int(a);
        }
        const Qt::Alignment a = column_alignment_[size_t(column)];
        return a ? QVariant(int(a)) : QVariant();
    }
    default:
        return {};
    }
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A first click on a header sorts upwards; the next one reverses.
    if (role == Qt::InitialSortOrderRole && orientation == Qt::Horizontal) return int(Qt::AscendingOrder);
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return section < headers_.size() ? headers_.at(section) : QVariant();
    // Vertical headers count from 1, so row 0 shows 1.
    return section + 1;
}

Qt::ItemFlags TextTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    bool selectable = true;
    if (source_) {
        if (source_->selectable) selectable = source_->selectable(index.row());
    } else {
        selectable = rows_[size_t(index.row())].selectable;
    }
    // An unselectable row stays enabled, so it isn't drawn greyed out.
    return selectable ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable) : Qt::ItemIsEnabled;
}

// With a source, this calls the cell function for each cell of the table. Each list has as many
// entries as there are headers, because text() fills short rows with empty strings.
std::vector<QStringList> TextTableModel::all_texts() const
{
    std::vector<QStringList> out;
    const int n = rowCount();
    out.reserve(size_t(n));
    for (int r = 0; r < n; ++r) {
        QStringList cells;
        for (int c = 0; c < columnCount(); ++c)
            cells << text(r, c);
        out.push_back(std::move(cells));
    }
    return out;
}

} // namespace pos::ui
