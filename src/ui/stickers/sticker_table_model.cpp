/*
 * Keeps all products and their copies in load order and shows a selection of them through shown_,
 * a list of indexes into those vectors. A view row is translated through shown_ before a product
 * or its copies are touched. Loading products, filtering and sorting each store their input and
 * then call reshow(), which rebuilds the index list inside a model reset. Changing copies only
 * announces the changed cells, so rows sorted by Copies stay where they are until the next
 * rebuild. Categories are matched to products by position, so they must be given after the
 * products.
 */
#include "ui/stickers/sticker_table_model.h"

#include "core/app/currency.h"
#include "core/app/text_match.h"
#include "ui/common/list_table.h"

#include <algorithm>
#include <unordered_set>

namespace pos::ui {

StickerTableModel::StickerTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void StickerTableModel::set_products(std::vector<StickerProduct> products)
{
    products_ = std::move(products);
    // Copies restart at 0 on each load; counts are not carried over by product id.
    copies_.assign(products_.size(), 0);
    // The old entries follow the old positions. Once emptied, has_product_categories() asks for
    // new ones, unless there are no products.
    product_category_.clear();
    reshow();
}

// Does not call reshow(): a filter already set takes the new categories into account only at the
// next set_filter(), sort_by() or set_products().
void StickerTableModel::set_product_categories(const QHash<qint64, qint64>& categories)
{
    product_category_.assign(products_.size(), 0);
    for (size_t i = 0; i < products_.size(); ++i)
        product_category_[i] = categories.value(products_[i].id, 0);
}

const StickerProduct* StickerTableModel::product(int row) const
{
    if (row < 0 || row >= rowCount()) return nullptr;
    return &products_[size_t(shown_[size_t(row)])];
}

void StickerTableModel::set_copies(int row, int copies)
{
    if (row < 0 || row >= rowCount()) return;
    // Out-of-range counts are pulled in, not refused: 600 becomes 500 and -3 becomes 0.
    copies_[size_t(shown_[size_t(row)])] = std::clamp(copies, 0, MAX_COPIES);
    const QModelIndex i = index(row, CopiesColumn);
    Q_EMIT dataChanged(i, i);
}

int StickerTableModel::set_copies_of_shown(int copies)
{
    // Products hidden by the filter keep their copies.
    for (int i : shown_)
        copies_[size_t(i)] = std::clamp(copies, 0, MAX_COPIES);
    if (!shown_.empty()) Q_EMIT dataChanged(index(0, CopiesColumn), index(rowCount() - 1, CopiesColumn));
    return int(shown_.size());
}

void StickerTableModel::set_filter(const QString& text, std::optional<qint64> category_id)
{
    filter_text_ = text;
    filter_category_ = category_id;
    reshow();
}

void StickerTableModel::sort_by(int column, Qt::SortOrder order)
{
    sort_column_ = column;
    sort_order_ = order;
    reshow();
}

// Builds the new row list in locals, filter first and sort second, and swaps it in at the end.
void StickerTableModel::reshow()
{
    // The categories whose name holds the text: each product then checks its category by id.
    std::unordered_set<qint64> named;
    if (!filter_text_.isEmpty())
        for (auto it = category_names_.cbegin(); it != category_names_.cend(); ++it)
            if (contains_folded(it.value(), filter_text_)) named.insert(it.key());
    std::vector<int> shown;
    shown.reserve(products_.size());
    for (int i = 0; i < int(products_.size()); ++i) {
        const StickerProduct& p = products_[size_t(i)];
        // Until categories are given each product counts as category 0, so a filter on a real
        // category shows nothing.
        const qint64 category = product_category_.empty() ? 0 : product_category_[size_t(i)];
        if (filter_category_ && category != *filter_category_) continue;
        if (!filter_text_.isEmpty() && !contains_folded(p.sku, filter_text_)
            && !contains_folded(p.barcode, filter_text_) && !contains_folded(p.name, filter_text_)
            && !(category && named.count(category)))
            continue;
        shown.push_back(i);
    }
    if (sort_column_ >= 0 && sort_column_ < ColumnCount) {
        // keys[k] belongs to shown[k], and sorted_order() returns positions in shown, not product
        // indexes. With shown {4, 7, 9} and order {2, 0, 1} the rows become 9, 4, 7.
        std::vector<SortKey> keys;
        keys.reserve(shown.size());
        for (int i : shown) {
            const StickerProduct& p = products_[size_t(i)];
            switch (sort_column_) {
            case SkuColumn:
                keys.emplace_back(p.sku);
                break;
            case NameColumn:
                keys.emplace_back(p.name);
                break;
            case BarcodeColumn:
                keys.emplace_back(p.code_value());
                break;
            case PriceColumn:
                keys.emplace_back(p.sale_price);
                break;
            default:
                keys.emplace_back(double(copies_[size_t(i)]));
                break;
            }
        }
        const std::vector<int> order = sorted_order(int(shown.size()), keys, sort_order_);
        std::vector<int> sorted;
        sorted.reserve(shown.size());
        for (int k : order)
            sorted.push_back(shown[size_t(k)]);
        shown = std::move(sorted);
    }
    // Views may hold indexes into the old rows, so shown_ changes only between these two calls.
    beginResetModel();
    shown_ = std::move(shown);
    endResetModel();
}

int StickerTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows, so a valid parent gives 0.
    return parent.isValid() ? 0 : int(shown_.size());
}

int StickerTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant StickerTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const size_t at = size_t(shown_[size_t(index.row())]);
    const StickerProduct& p = products_[at];
    // Only Copies answers EditRole, with a plain int for the editor.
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
            return copies_[at];
        }
    }
    if (role == Qt::TextAlignmentRole && index.column() == CopiesColumn) return int(Qt::AlignCenter);
    // The product's id is available from a cell in whichever column.
    if (role == Qt::UserRole) return p.id;
    return {};
}

// Text that is no whole number is refused; a number out of range is clamped and still returns
// true.
bool StickerTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != CopiesColumn || role != Qt::EditRole) return false;
    bool ok = false;
    const int copies = value.toInt(&ok);
    if (!ok) return false;
    set_copies(index.row(), copies);
    return true;
}

QVariant StickerTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::InitialSortOrderRole) return int(Qt::AscendingOrder);
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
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
