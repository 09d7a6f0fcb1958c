#pragma once

#include "core/stickers/sticker_products.h"

#include <QAbstractTableModel>
#include <vector>

namespace pos::ui {

// The sticker screen's table: SKU, Name, Barcode (the code value), Price and the editable Copies
// (0 to 500) of every product. Texts are made only for the rows the view shows.
class StickerTableModel : public QAbstractTableModel {
public:
    enum Column { SkuColumn, NameColumn, BarcodeColumn, PriceColumn, CopiesColumn, ColumnCount };
    static constexpr int MAX_COPIES = 500;

    explicit StickerTableModel(QObject* parent = nullptr);

    void set_products(std::vector<StickerProduct> products);
    const std::vector<StickerProduct>& products() const { return products_; }
    int copies(int row) const { return copies_.at(size_t(row)); }
    void set_copies(int row, int copies); // clamped to 0..MAX_COPIES

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<StickerProduct> products_;
    std::vector<int> copies_;
};

} // namespace pos::ui
