/*
 * Declares the product catalogue screen and what it holds together: a pager and a table for each
 * of the two product lists, and a record list for categories and for units. The slots are the
 * targets of its buttons and filter boxes, and they can also be called directly. The getters give
 * access to the finished widgets.
 */
#pragma once

#include "core/db/records.h"
#include "core/inventory/product_query.h"
#include "ui/common/list_table.h"

#include <QWidget>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace pos {
class ProductListPager;
}

namespace pos::ui {

// The back-office screen of the product catalogue: products with their actions, categories, units and
// low stock. What the user may do is taken once, when the screen is built.
class InventoryWindow : public QWidget {
    Q_OBJECT
public:
    explicit InventoryWindow(const User& user, QWidget* parent = nullptr);
    // Defined in the .cpp file, where ProductListPager is a complete type; unique_ptr needs that
    // to delete the pagers.
    ~InventoryWindow() override;

    bool may_manage() const { return may_manage_; }
    bool may_adjust() const { return may_adjust_; }
    QTabWidget* tabs() const { return tabs_; }
    QLineEdit* product_filter_edit() const { return filter_edit_; }
    QComboBox* category_filter_box() const { return category_box_; }
    QTableView* products_view() const;
    QTableView* categories_view() const;
    QTableView* units_view() const;
    QTableView* low_stock_view() const;
    TextTableModel* products_model() const;
    TextTableModel* categories_model() const;
    TextTableModel* units_model() const;
    TextTableModel* low_stock_model() const;

public Q_SLOTS:
    void load_products();
    void load_categories();
    void load_units();
    void load_low_stock();
    // Reads the Products tab's filter box and category drop-down and shows what they select.
    void apply_product_filter();

    void add_product();
    void edit_product();
    void deactivate_product();
    void adjust_stock();
    void open_bulk_import();
    void add_category();
    void rename_category();
    void add_unit();
    void edit_unit();
    void delete_unit();

private:
    QWidget* build_products_tab();
    QWidget* build_categories_tab();
    QWidget* build_units_tab();
    QWidget* build_low_stock_tab();

    User user_;
    // Both flags must be set before the build functions run, which read them to choose the
    // buttons.
    bool may_manage_ = false;
    bool may_adjust_ = false;
    // The table models read through plain pointers to these pagers, so the destructor clears the
    // models first.
    std::unique_ptr<ProductListPager> products_;
    std::unique_ptr<ProductListPager> low_stock_;

    QTabWidget* tabs_ = nullptr;
    QLineEdit* filter_edit_ = nullptr;
    QComboBox* category_box_ = nullptr;
    // Shared with the cell sources of the tables, which keep a reference of their own.
    std::shared_ptr<const std::vector<ListColumn<ProductListRow>>> product_columns_;
    std::shared_ptr<const std::vector<ListColumn<ProductListRow>>> low_stock_columns_;
    ListTable* products_table_ = nullptr;
    ListTable* low_stock_table_ = nullptr;
    std::unique_ptr<RecordList<Category>> categories_;
    std::unique_ptr<RecordList<Unit>> units_;
};

} // namespace pos::ui
