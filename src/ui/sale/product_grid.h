#pragma once

#include "core/db/records.h"

#include <QScrollArea>
#include <optional>
#include <vector>

class QGridLayout;
class QTimer;

namespace pos::ui {

class ProductTile;

// The sale screen's product grid: active products of the chosen category whose names contain the search
// text, in name order, product i at row i / columns and column i % columns. Only the tiles on screen and
// a few rows below are made; further pages are read and shown as the grid is scrolled towards its end.
class ProductGrid : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int TILE_MIN_WIDTH = 180;
    static constexpr int TILE_SPACING = 10;
    static constexpr int REFLOW_DELAY_MS = 120;
    // Rows made beyond the visible ones, so that scrolling a little shows tiles at once.
    static constexpr int EXTRA_ROWS = 2;

    explicit ProductGrid(QWidget* parent = nullptr);

    // Columns for a visible width: width / (TILE_MIN_WIDTH + TILE_SPACING), at least 1.
    static int columns_for_width(int width);

    // Sets the filter and rebuilds the grid.
    void set_filter(std::optional<qint64> category_id, const QString& search);
    // Reads the first page of products again and shows it from the top.
    void populate_grid();
    // Reads and shows the next page; false when there was nothing more.
    bool load_more();
    // Reads the stock (and the picture) of the shown tiles again and shows it, without reading or rebuilding
    // the grid.
    // A failure is reported through load_failed.
    void refresh_stock();

    // (Re)starts the reflow timer; when it fires the columns follow the visible width.
    void schedule_reflow();
    // The reflow itself: rebuilds only when the column count changes.
    void reflow();

    int grid_columns() const { return grid_columns_; }
    std::optional<qint64> category_id() const { return category_id_; }
    QString search_text() const { return search_; }
    // Tiles shown, in product order.
    int tile_count() const { return shown_; }
    ProductTile* tile(int index) const;
    bool all_loaded() const { return exhausted_; }
    QGridLayout* grid_layout() const { return grid_; }
    QTimer* reflow_timer() const { return reflow_timer_; }

Q_SIGNALS:
    void product_clicked(qint64 product_id);
    // The products could not be read; the message is the database's description.
    void load_failed(const QString& error);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int rows_per_page() const;
    // Reads further pages while the shown tiles do not reach past the view.
    void fill_viewport();
    static constexpr int MAX_FILL_PAGES = 50;
    void append(const std::vector<Product>& products);
    void maybe_load_more();

    QWidget* content_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QTimer* reflow_timer_ = nullptr;
    std::vector<ProductTile*> tiles_; // the first shown_ are in the grid, the rest wait hidden for reuse
    int shown_ = 0;
    int grid_columns_ = 3;
    std::optional<qint64> category_id_;
    QString search_;
    bool exhausted_ = true;
    bool loading_ = false;
    QString last_name_;
    qint64 last_id_ = 0;
};

} // namespace pos::ui
