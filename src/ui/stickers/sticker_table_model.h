#pragma once

#include "core/stickers/sticker_products.h"

#include <QAbstractTableModel>
#include <QHash>
#include <optional>
#include <vector>

namespace pos::ui {

// The sticker screen's table: SKU, Name, Barcode (the code value), Price and the editable Copies
// (0 to 500) of every product. Texts are made only for the rows the view shows. A filter shows only the
// products whose SKU, barcode, name or category name holds a text (the product searches' rule) and of one
// category; a sort orders the shown rows by a column. Copies belong to the product and stay with it
// whatever is shown. Rows are the shown rows; products() are all of them, in load order.
class StickerTableModel : public QAbstractTableModel {
public:
    enum Column { SkuColumn, NameColumn, BarcodeColumn, PriceColumn, CopiesColumn, ColumnCount };
    static constexpr int MAX_COPIES = 500;

    explicit StickerTableModel(QObject* parent = nullptr);

    void set_products(std::vector<StickerProduct> products);
    // The category names the filter text also looks in.
    void set_category_names(QHash<qint64, QString> names) { category_names_ = std::move(names); }
    // The category of each product (product id to category id); a filter needs them.
    void set_product_categories(const QHash<qint64, qint64>& categories);
    bool has_product_categories() const { return !product_category_.empty() || products_.empty(); }
    const std::vector<StickerProduct>& products() const { return products_; }
    // The copies of every product, in load order.
    const std::vector<int>& all_copies() const { return copies_; }
    const StickerProduct* product(int row) const; // the shown row's product; nullptr out of range
    int copies(int row) const { return copies_.at(size_t(shown_.at(size_t(row)))); }
    void set_copies(int row, int copies); // clamped to 0..MAX_COPIES
    // Sets the copies of every shown product; returns how many were set.
    int set_copies_of_shown(int copies);

    // Shows the products the text (empty: all) and the category (absent: all) select, in the sort order.
    void set_filter(const QString& text, std::optional<qint64> category_id);
    // Orders the shown rows by a column (-1: load order), numbers by value, texts without regard to case.
    void sort_by(int column, Qt::SortOrder order);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void reshow();

    std::vector<StickerProduct> products_;
    std::vector<int> copies_;
    std::vector<int> shown_; // indexes into products_, in the order shown
    std::vector<qint64> product_category_; // per product, 0 without one; empty until given
    QHash<qint64, QString> category_names_;
    QString filter_text_;
    std::optional<qint64> filter_category_;
    int sort_column_ = -1;
    Qt::SortOrder sort_order_ = Qt::AscendingOrder;
};

} // namespace pos::ui
