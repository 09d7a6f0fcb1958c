#include "ui/sale/product_tile.h"

#include "core/app/currency.h"
#include "core/inventory/product_images.h"
#include "core/sales/amount_pricing.h"
#include "ui/common/tones.h"
#include "ui/sale/eliding_label.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmapCache>
#include <QPointer>
#include <QVBoxLayout>

namespace pos::ui {

namespace {

// The badge's colour comes from the theme by its kind.
QLabel* badge(const QString& text, const char* kind, const QString& tooltip)
{
    // Created without a parent; the tile takes ownership when the row holding the badge joins its
    // layout.
    auto* label = new QLabel(text);
    label->setProperty("badge", QString::fromLatin1(kind));
    label->setStyleSheet(
        QStringLiteral("font-size: 7.5pt; font-weight: bold; border-radius: 4px; padding: 2px 5px;"));
    label->setToolTip(tooltip);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return label;
}

} // namespace

// Leaves the tile without a product: both badges stay enabled and the texts empty until
// set_product runs, so call that before showing it.
ProductTile::ProductTile(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("productTile"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(2);

    picture_ = new QLabel;
    picture_->setAlignment(Qt::AlignCenter);
    // Hidden explicitly, so showing the tile does not bring up an empty picture and has_picture
    // starts out false.
    picture_->hide();
    layout->addWidget(picture_, 0, Qt::AlignHCenter);

    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    // Names are plain text: markup in a name must not fake a second price line.
    // At most 40 px of name: what does not fit ends in an ellipsis (the tooltip has it all).
    name_ = new ElidingLabel(40);
    name_->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 10.5pt;"));
    // The name alone stretches; the badges keep their fixed size and take their width from it.
    row->addWidget(name_, 1, Qt::AlignTop);
    bulk_badge_
        = badge(QStringLiteral("Bulk"), "bulk", QStringLiteral("Volume pricing available for this item"));
    amount_badge_ = badge(QStringLiteral("By amt"), "amount",
        QStringLiteral("Loose item: enter an amount or a quantity when adding"));
    row->addWidget(bulk_badge_, 0, Qt::AlignTop);
    row->addWidget(amount_badge_, 0, Qt::AlignTop);
    layout->addLayout(row);

    // Takes up the spare height, keeping stock, price and discount at the bottom edge when the
    // name is short.
    layout->addStretch(1);
    stock_ = new QLabel;
    stock_->setStyleSheet(QStringLiteral("font-size: 9pt; font-weight: 600;"));
    set_text_tone(stock_, "stock");
    layout->addWidget(stock_);
    price_ = new QLabel;
    price_->setStyleSheet(QStringLiteral("font-size: 9.5pt; font-weight: 700;"));
    layout->addWidget(price_);
    discount_ = new QLabel;
    discount_->setStyleSheet(QStringLiteral("font-size: 9pt; font-weight: 600;"));
    set_text_tone(discount_, "discount");
    layout->addWidget(discount_);
}

ProductTile::ProductTile(const Product& product, QWidget* parent)
    : ProductTile(parent)
{
    set_product(product);
}

void ProductTile::set_product(const Product& product)
{
    product_id_ = product.id;
    picture_set_ = false;
    set_picture(product.image_path);

    name_->set_full_text(product.name);
    name_->setToolTip(plain_tooltip(product.name));
    bulk_badge_->setVisible(!product.volume_tiers.empty());
    amount_badge_->setVisible(product.sell_by_amount);

    set_stock(product.stock_qty, product.reorder_level);
    price_->setText(QStringLiteral("Price: ") + fmt_money(product.sale_price));
    if (product.discount_percent != 0.0) {
        discount_->setText(
            QStringLiteral("Disc: ") + QString::number(product.discount_percent, 'g', 6) + QLatin1Char('%'));
        discount_->show();
    } else {
        discount_->hide();
    }
}

void ProductTile::set_stock(double stock_qty, double reorder_level)
{
    const QString text = QStringLiteral("Stock: ") + fmt_qty(stock_qty);
    if (stock_->text() != text) stock_->setText(text);
    // Re-polishing costs, so a reused tile only does it when the tone really changes.
    set_text_tone(stock_, stock_qty <= reorder_level ? "stock_low" : "stock");
}

void ProductTile::set_picture(const std::optional<QString>& image_path)
{
    if (picture_set_ && image_path == image_path_) return;
    picture_set_ = true;
    image_path_ = image_path;
    const bool has_path = image_path && !image_path->isEmpty();
    setMinimumSize(MIN_WIDTH, has_path ? MIN_HEIGHT_WITH_PICTURE : MIN_HEIGHT);

    // On a shop's server the picture may first have to come from the database into this till's cache.
    const QPixmap pixmap = has_path ? load_picture(product_image_store().local_file(*image_path)) : QPixmap();
    if (pixmap.isNull()) {
        picture_->clear();
        picture_->hide();
    } else {
        picture_->setPixmap(pixmap);
        picture_->show();
    }
}

bool ProductTile::has_picture() const
{
    // Asks for the label's own hidden flag; isVisible would also be false whenever the tile or a
    // parent is not on screen.
    return !picture_->isHidden();
}

// Returns a null pixmap for a missing or unreadable file. Failures are not cached, so the next
// call tries the file again.
QPixmap ProductTile::load_picture(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile()) return {};
    // Keyed by the file's time and size as well, so a replaced picture is read again.
    const QString key = QStringLiteral("tile:%1:%2:%3")
                            .arg(info.absoluteFilePath())
                            .arg(info.lastModified().toMSecsSinceEpoch())
                            .arg(info.size());
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) return pixmap;
    QImageReader reader(path);
    // Applies the orientation stored in the file, so the scaling below works on the upright size.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) return {};
    // Fits the longer side to PICTURE_SIZE: an 800 x 400 picture becomes full width and half
    // height. Smaller pictures are enlarged.
    pixmap = QPixmap::fromImage(
        image.scaled(PICTURE_SIZE, PICTURE_SIZE, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

void ProductTile::mousePressEvent(QMouseEvent* event)
{
    // Adding may open a modal dialog; the tile must still exist to pass the press on.
    QPointer<ProductTile> self(this);
    Q_EMIT clicked(product_id_);
    if (self) QFrame::mousePressEvent(event);
}

} // namespace pos::ui
