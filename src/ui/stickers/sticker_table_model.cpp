/*
 * Keeps the products and their copy counts in two vectors matched by row number, and makes cell
 * values from them on request. An edit arrives in setData(), passes through set_copies(), which
 * clamps it, and leaves as dataChanged() so that views repaint the cell.
 */
#include "ui/stickers/sticker_table_model.h"

#include "core/app/currency.h"

#include <algorithm>

namespace pos::ui {

StickerTableModel::StickerTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void StickerTableModel::set_products(std::vector<StickerProduct> products)
{
    // Both vectors change inside the reset, so no view sees them with different lengths. Loading
    // products also sets every count back to 0.
    beginResetModel();
    products_ = std::move(products);
    copies_.assign(products_.size(), 0);
    endResetModel();
}

void StickerTableModel::set_copies(int row, int copies)
{
    // A row out of range is ignored without a signal. In a valid row 700 is stored as 500 and -3
    // as 0.
    if (row < 0 || row >= rowCount()) return;
    copies_[size_t(row)] = std::clamp(copies, 0, MAX_COPIES);
    const QModelIndex i = index(row, CopiesColumn);
    Q_EMIT dataChanged(i, i);
}

int StickerTableModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so any valid parent answers 0.
    return parent.isValid() ? 0 : int(products_.size());
}

int StickerTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant StickerTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const StickerProduct& p = products_[size_t(index.row())];
    // Only the Copies column answers the edit role, and with a plain int, which the delegate reads
    // for both its picture and its editor.
    if (role == Qt::DisplayRole || (role == Qt::EditRole && index.column() == CopiesColumn)) {
        switch (index.column()) {
        case SkuColumn:
            return p.sku;
        case NameColumn:
            return p.name;
        case BarcodeColumn:
            return p.code_value();
        case PriceColumn:
            return fmt_money(p.sale_price);
        case CopiesColumn:
            return copies_[size_t(index.row())];
        }
    }
    if (role == Qt::TextAlignmentRole && index.column() == CopiesColumn) return int(Qt::AlignCenter);
    // The product's id is available from any column of its row.
    if (role == Qt::UserRole) return p.id;
    return {};
}

bool StickerTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != CopiesColumn || role != Qt::EditRole) return false;
    bool ok = false;
    const int copies = value.toInt(&ok);
    // Text such as "12" converts, while "abc" is refused and leaves the old count. A number
    // outside the range is clamped and still reported as accepted.
    if (!ok) return false;
    set_copies(index.row(), copies);
    return true;
}

QVariant StickerTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // The order must follow the Column enum, since the section number is the index here.
    static const char* const headers[] = { "SKU", "Name", "Barcode", "Price", "Copies" };
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(headers[section]) : QVariant();
}

Qt::ItemFlags StickerTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == CopiesColumn) f |= Qt::ItemIsEditable;
    return f;
}

} // namespace pos::ui
