/*
 * Declares the inventory screen: public slots load the four lists and carry out the actions,
 * private builders create the tabs, and getters expose the views and models. The slots take no
 * arguments, so a button can be connected straight to one, and an action on an existing entry
 * finds it through the current row of the matching view. The product and low stock lists depend on
 * two pagers owned here.
 */
#pragma once

#include "core/db/records.h"

#include <QWidget>
#include <memory>

class QPushButton;
class QTabWidget;
class QTableView;

namespace pos {
class ProductListPager;
}

namespace pos::ui {

class TextTableModel;

// The back-office screen of the product catalogue: products with their actions, categories, units and
// low stock. What the user may do is taken once, when the screen is built.
class InventoryWindow : public QWidget {
    Q_OBJECT
public:
    explicit InventoryWindow(const User& user, QWidget* parent = nullptr);
    // Defined in the source file, where ProductListPager is a complete type; the unique_ptr
    // members need that to delete it.
    ~InventoryWindow() override;

    bool may_manage() const { return may_manage_; }
    bool may_adjust() const { return may_adjust_; }
    QTabWidget* tabs() const { return tabs_; }
    QTableView* products_view() const { return products_view_; }
    QTableView* categories_view() const { return categories_view_; }
    QTableView* units_view() const { return units_view_; }
    QTableView* low_stock_view() const { return low_stock_view_; }
    TextTableModel* products_model() const { return products_model_; }
    TextTableModel* categories_model() const { return categories_model_; }
    TextTableModel* units_model() const { return units_model_; }
    TextTableModel* low_stock_model() const { return low_stock_model_; }

public Q_SLOTS:
    void load_products();
    void load_categories();
    void load_units();
    void load_low_stock();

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
    // Both flags start false, so a permission that has not been read counts as missing.
    bool may_manage_ = false;
    bool may_adjust_ = false;
    // The models hold functions with raw pointers to these pagers, so a pager must be reloaded in
    // place; replacing the object would leave its model pointing at a deleted one.
    std::unique_ptr<ProductListPager> products_;
    std::unique_ptr<ProductListPager> low_stock_;

    QTabWidget* tabs_ = nullptr;
    QTableView* products_view_ = nullptr;
    QTableView* categories_view_ = nullptr;
    QTableView* units_view_ = nullptr;
    QTableView* low_stock_view_ = nullptr;
    TextTableModel* products_model_ = nullptr;
    TextTableModel* categories_model_ = nullptr;
    TextTableModel* units_model_ = nullptr;
    TextTableModel* low_stock_model_ = nullptr;
};

} // namespace pos::ui
