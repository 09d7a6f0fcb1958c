#pragma once

#include "ui/reports/report_tab.h"

class QComboBox;
class QModelIndex;

namespace pos::ui {

// The sales tabs.
class SalesReportTab : public ReportTab {
public:
    explicit SalesReportTab(QWidget* parent = nullptr);
    void run() override;
};
class TopProductsTab : public ReportTab {
public:
    explicit TopProductsTab(QWidget* parent = nullptr);
    void run() override;
    // Shows product sales already read for the tab's dates.
    void show_product_sales(const std::vector<ProductSalesRow>& sales);
};
class SalesByCashierTab : public ReportTab {
public:
    explicit SalesByCashierTab(QWidget* parent = nullptr);
    void run() override;
};
class SalesByCustomerTab : public ReportTab {
public:
    explicit SalesByCustomerTab(QWidget* parent = nullptr);
    void run() override;
};
class SalesReturnsTab : public ReportTab {
public:
    explicit SalesReturnsTab(QWidget* parent = nullptr);
    void run() override;
};

// Profit, stock, purchase and expense tabs.
class ProfitLossTab : public ReportTab {
public:
    explicit ProfitLossTab(QWidget* parent = nullptr);
    void run() override;
    // Runs the report from product sales already read for the tab's dates.
    void run_with(const std::vector<ProductSalesRow>& sales);
    ReportBounds current_bounds() const { return bounds(); }
};
class InventoryValuationTab : public ReportTab {
public:
    explicit InventoryValuationTab(QWidget* parent = nullptr);
    void run() override;
    QPushButton* refresh_button() const { return refresh_; }

private:
    QPushButton* refresh_ = nullptr;
};
class PurchaseReportTab : public ReportTab {
public:
    explicit PurchaseReportTab(QWidget* parent = nullptr);
    void run() override;
};
class PurchaseReturnsTab : public ReportTab {
public:
    explicit PurchaseReturnsTab(QWidget* parent = nullptr);
    void run() override;
};
class ExpensesTab : public ReportTab {
public:
    // Reads the expense categories once; throws when they cannot be read.
    explicit ExpensesTab(QWidget* parent = nullptr);
    void run() override;
    QComboBox* category_box() const { return category_; }

private:
    QComboBox* category_ = nullptr;
};

// Opens the detail dialog of the clicked row's sale or purchase order, when the row keeps one.
void open_invoice_detail(QWidget* parent, qint64 sale_id);
void open_purchase_order_detail(QWidget* parent, qint64 po_id);

} // namespace pos::ui
