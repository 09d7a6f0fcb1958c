#pragma once

#include "core/inventory/product_query.h"

#include <QAbstractListModel>
#include <QWidget>
#include <memory>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;

namespace pos {
class ProductListPager;
}

namespace pos::ui {

// The active products as a drop-down's entries ("{name} ({sku})", by name), narrowed to those whose name
// or SKU contains a typed text (letters A-Z without regard to case, every other character literal). The
// list is read a page at a time as the drop-down shows it, so a catalogue of 100,000 products costs a count
// and a page, not 100,000 entries.
class ProductChoiceModel : public QAbstractListModel {
public:
    explicit ProductChoiceModel(QObject* parent = nullptr);
    ~ProductChoiceModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Shows only the products whose name or SKU contains `text` (all when it is empty). Throws DbError.
    void narrow(const QString& text);
    // The product at a row, nullptr out of range (or when its page cannot be read).
    const ProductListRow* choice(int row) const;
    int row_of(qint64 product_id) const; // -1 when not shown
    bool empty() const { return unfiltered_count_ == 0; }

private:
    std::unique_ptr<ProductListPager> pager_;
    int unfiltered_count_ = 0;
};

// A search box above the drop-down of products: typing any part of a name or SKU narrows the list. The
// chosen product stays chosen while it is shown; otherwise the first shown product is.
class ProductPickList : public QWidget {
    Q_OBJECT
public:
    explicit ProductPickList(QWidget* parent); // throws DbError when the products cannot be read

    bool empty() const { return model_->empty(); }
    const ProductListRow* current() const;
    QComboBox* box() const { return box_; }
    QLineEdit* search_edit() const { return search_; }
    // Keeps `cost` at the chosen product's cost price, now and whenever another product is chosen.
    void follow_cost(QDoubleSpinBox* cost);

Q_SIGNALS:
    void product_changed();

private:
    ProductChoiceModel* model_ = nullptr;
    QLineEdit* search_ = nullptr;
    QComboBox* box_ = nullptr;
};

// The drop-down's text of a product: "{name} ({sku})".
QString product_choice_label(const ProductListRow& product);

} // namespace pos::ui
