#pragma once

#include "core/db/records.h"
#include "ui/sale/eliding_label.h"

#include <QFrame>
#include <optional>

class QLabel;

namespace pos::ui {

// One product on the sale screen's grid. A tile can be given another product later (the grid reuses
// tiles instead of building new ones on every keystroke).
class ProductTile : public QFrame {
    Q_OBJECT
public:
    static constexpr int MIN_WIDTH = 170;
    static constexpr int MIN_HEIGHT = 120;
    static constexpr int MIN_HEIGHT_WITH_PICTURE = 150;
    static constexpr int PICTURE_SIZE = 60;

    explicit ProductTile(QWidget* parent = nullptr);
    ProductTile(const Product& product, QWidget* parent = nullptr);

    void set_product(const Product& product);
    // "Stock: {qty}", red at or below the reorder level.
    void set_stock(double stock_qty, double reorder_level);
    // The product's picture (its image_path); nothing happens when it is the one shown already.
    void set_picture(const std::optional<QString>& image_path);
    qint64 product_id() const { return product_id_; }

    bool has_picture() const;
    QLabel* picture_label() const { return picture_; }
    ElidingLabel* name_label() const { return name_; }
    QLabel* bulk_badge() const { return bulk_badge_; }
    QLabel* amount_badge() const { return amount_badge_; }
    QLabel* stock_label() const { return stock_; }
    QLabel* price_label() const { return price_; }
    QLabel* discount_label() const { return discount_; }

    // The picture scaled to fit PICTURE_SIZE, or a null pixmap when the path names no readable image.
    static QPixmap load_picture(const QString& path);

Q_SIGNALS:
    // On press of any mouse button, not on release.
    void clicked(qint64 product_id);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    qint64 product_id_ = 0;
    std::optional<QString> image_path_;
    bool picture_set_ = false; // image_path_ has been shown once
    QLabel* picture_ = nullptr;
    ElidingLabel* name_ = nullptr;
    QLabel* bulk_badge_ = nullptr;
    QLabel* amount_badge_ = nullptr;
    QLabel* stock_ = nullptr;
    QLabel* price_ = nullptr;
    QLabel* discount_ = nullptr;
};

} // namespace pos::ui
