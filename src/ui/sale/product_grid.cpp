/*
 * Shows products as a scrolling grid of tiles, read from the database one page at a time. A new
 * filter or column count rebuilds the grid from the first page, while scrolling near the end or a
 * view not yet filled appends the page after the last product shown. Tiles are pooled: the first
 * shown_ entries of tiles_ hold current products, and the later ones wait hidden until append
 * takes them again. Two flags gate further reads: loading_ while a page is being read and placed,
 * exhausted_ once there is nothing more to read.
 */
#include "ui/sale/product_grid.h"

#include "core/db/database.h"
#include "core/sales/catalog_query.h"
#include "ui/sale/product_tile.h"

#include <QGridLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <cmath>
#include <unordered_map>

namespace pos::ui {

namespace {

// The lowest a row of tiles can be; used to estimate how many rows fill the visible area.
constexpr int ROW_HEIGHT_ESTIMATE = ProductTile::MIN_HEIGHT + ProductGrid::TILE_SPACING;
constexpr int MIN_VISIBLE_ROWS = 4;

} // namespace

ProductGrid::ProductGrid(QWidget* parent)
    : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    content_ = new QWidget;
    grid_ = new QGridLayout(content_);
    grid_->setSpacing(TILE_SPACING);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    setWidget(content_);

    // Each start restarts the single shot, so a series of resize events leads to one reflow, after
    // they pause for REFLOW_DELAY_MS.
    reflow_timer_ = new QTimer(this);
    reflow_timer_->setSingleShot(true);
    reflow_timer_->setInterval(REFLOW_DELAY_MS);
    connect(reflow_timer_, &QTimer::timeout, this, &ProductGrid::reflow);

    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ProductGrid::maybe_load_more);
    // The range can change while the value stays put, as when the view grows, so listening to the
    // value alone would miss that the end has come near.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &ProductGrid::maybe_load_more);
}

int ProductGrid::columns_for_width(int width)
{
    // Each column is counted with one gap: 800 / (180 + 10) gives 4. A width below 190 would give
    // 0, hence the lower bound.
    return std::max(1, width / (TILE_MIN_WIDTH + TILE_SPACING));
}

void ProductGrid::set_filter(std::optional<qint64> category_id, const QString& search)
{
    category_id_ = category_id;
    search_ = search;
    populate_grid();
}

ProductTile* ProductGrid::tile(int index) const
{
    // The bound is shown_, not the pool size, because tiles past it still carry products of an
    // earlier page.
    return index >= 0 && index < shown_ ? tiles_[size_t(index)] : nullptr;
}

int ProductGrid::rows_per_page() const
{
    const int visible = int(std::ceil(double(viewport()->height()) / ROW_HEIGHT_ESTIMATE));
    return std::max(MIN_VISIBLE_ROWS, visible) + EXTRA_ROWS;
}

void ProductGrid::populate_grid()
{
    // Resetting the scroll bar below can emit valueChanged; the flag makes maybe_load_more ignore
    // it while the grid is half rebuilt.
    loading_ = true;
    // Tiles leave the layout but stay alive: the new page reuses them in order.
    for (int i = 0; i < shown_; ++i)
        grid_->removeWidget(tiles_[size_t(i)]);
    const int previously_shown = shown_;
    shown_ = 0;
    // Stays true if the query throws, so scrolling does not repeat a failed read.
    exhausted_ = true;
    verticalScrollBar()->setValue(0);

    // Equal stretch gives the columns equal widths whatever the lengths of the names in them.
    for (int c = 0; c < std::max(grid_->columnCount(), grid_columns_); ++c)
        grid_->setColumnStretch(c, c < grid_columns_ ? 1 : 0);

    const int page = std::max(1, grid_columns_) * rows_per_page();
    std::vector<Product> products;
    QString error;
    try {
        Session s = get_session();
        products = query_grid_products(s, category_id_, search_, 0, page);
        // A short page marks the end. With pages of 21 and exactly 42 products, the end is found
        // only by a third read that returns none.
        exhausted_ = int(products.size()) < page;
    } catch (const DbError& e) {
        error = e.message();
    }
    // After a failed read the list is empty, so the loop below hides all the old tiles and the
    // grid ends up empty.
    append(products);
    for (int i = shown_; i < previously_shown; ++i)
        tiles_[size_t(i)]->hide();

    // Scrolling far down once must not keep thousands of hidden tiles alive for good.
    const size_t keep = size_t(std::max(shown_, 2 * page));
    // keep is never below shown_, so only hidden tiles go. With 21 shown and a page of 21, a pool
    // of 105 shrinks to 42.
    while (tiles_.size() > keep) {
        tiles_.back()->deleteLater();
        tiles_.pop_back();
    }
    // Must be cleared before fill_viewport, whose loop does not run while it is set.
    loading_ = false;
    if (!error.isEmpty()) {
        Q_EMIT load_failed(error);
        return;
    }
    fill_viewport();
}

void ProductGrid::fill_viewport()
{
    // The first page is sized from an estimate of the visible rows, often made before the grid has its
    // final height; a page that leaves the view without a scroll bar would never be scrolled on, so
    // read on until the grid scrolls past the view or nothing is left.
    for (int guard = 0; guard < MAX_FILL_PAGES && !loading_ && !exhausted_; ++guard) {
        // The size hint is used because a resizable scroll area stretches the content to the view,
        // so its actual height would not tell how far the tiles reach.
        if (content_->sizeHint().height() - viewport()->height() >= ROW_HEIGHT_ESTIMATE) break;
        if (!load_more()) break;
    }
}

bool ProductGrid::load_more()
{
    // Without a shown tile there is no last name and id to continue from.
    if (exhausted_ || shown_ == 0) return false;
    loading_ = true;
    const int page = std::max(1, grid_columns_) * rows_per_page();
    std::vector<Product> products;
    QString error;
    try {
        Session s = get_session();
        products = query_grid_products_after(s, category_id_, search_, last_name_, last_id_, page);
        exhausted_ = int(products.size()) < page;
    } catch (const DbError& e) {
        // Stops scrolling from retrying the failed read; populate_grid sets the flag anew.
        exhausted_ = true;
        error = e.message();
    }
    append(products);
    loading_ = false;
    if (!error.isEmpty()) Q_EMIT load_failed(error);
    return !products.empty();
}

void ProductGrid::refresh_stock()
{
    if (shown_ == 0) return;
    std::vector<qint64> ids;
    ids.reserve(size_t(shown_));
    for (int i = 0; i < shown_; ++i)
        ids.push_back(tiles_[size_t(i)]->product_id());
    std::vector<TileStock> stock;
    try {
        Session s = get_session();
        stock = query_tile_stock(s, ids);
    } catch (const DbError& e) {
        Q_EMIT load_failed(e.message());
        return;
    }
    // The map points into stock, which must stay unchanged while it is used. A tile whose id is
    // not found keeps what it shows.
    std::unordered_map<qint64, const TileStock*> by_id;
    for (const TileStock& t : stock)
        by_id.emplace(t.id, &t);
    for (int i = 0; i < shown_; ++i) {
        ProductTile* tile = tiles_[size_t(i)];
        if (const auto found = by_id.find(tile->product_id()); found != by_id.end()) {
            tile->set_stock(found->second->stock_qty, found->second->reorder_level);
            tile->set_picture(found->second->image_path);
        }
    }
}

void ProductGrid::append(const std::vector<Product>& products)
{
    const int columns = std::max(1, grid_columns_);
    for (const Product& p : products) {
        ProductTile* t = nullptr;
        if (size_t(shown_) < tiles_.size()) {
            t = tiles_[size_t(shown_)];
        } else {
            t = new ProductTile(content_);
            // Connected once, at creation: a reused tile keeps its connection, and a second one
            // would report each click twice.
            connect(t, &ProductTile::clicked, this, &ProductGrid::product_clicked);
            tiles_.push_back(t);
        }
        t->set_product(p);
        // With 3 columns, the tile at index 7 goes to row 2, column 1.
        grid_->addWidget(t, shown_ / columns, shown_ % columns, Qt::AlignTop);
        if (t->isHidden()) t->show();
        ++shown_;
        last_name_ = p.name;
        last_id_ = p.id;
    }
}

void ProductGrid::maybe_load_more()
{
    if (loading_ || exhausted_) return;
    const QScrollBar* bar = verticalScrollBar();
    if (bar->maximum() - bar->value() < ROW_HEIGHT_ESTIMATE) load_more();
}

void ProductGrid::schedule_reflow()
{
    reflow_timer_->start();
}

void ProductGrid::reflow()
{
    const int columns = columns_for_width(viewport()->width());
    if (columns == grid_columns_) {
        // A taller view may need more rows.
        fill_viewport();
        return;
    }
    grid_columns_ = columns;
    // A tile's row and column depend on the column count, so all are placed again, which also
    // returns the view to the top.
    populate_grid();
}

void ProductGrid::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    schedule_reflow();
}

void ProductGrid::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    schedule_reflow();
}

} // namespace pos::ui
