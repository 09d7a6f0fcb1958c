#pragma once

#include "core/reports/reports.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace pos {

// A report's rows as the texts its table shows, formatted cell by cell when asked (a view asks only for
// the rows it paints), and the record id a row keeps (0 for none). The export reads the same texts.
struct ReportTable {
    QStringList headers;
    int rows = 0;
    std::function<QString(int row, int column)> cell;
    std::function<qint64(int row)> id;
};

// The column headers of each report (fixed, so a table can be built before its first run).
QStringList daily_sales_headers();
QStringList top_products_headers();
QStringList sales_by_cashier_headers();
QStringList sales_by_customer_headers();
QStringList sales_returns_headers();
QStringList profit_loss_headers();
QStringList inventory_headers();
QStringList purchase_report_headers();
QStringList purchase_returns_headers();
QStringList expenses_headers();

ReportTable daily_sales_table(std::shared_ptr<const DailySalesReport> report);
ReportTable top_products_table(std::shared_ptr<const std::vector<TopProductRow>> rows);
ReportTable sales_by_cashier_table(std::shared_ptr<const std::vector<SalesGroupRow>> rows);
ReportTable sales_by_customer_table(std::shared_ptr<const std::vector<SalesGroupRow>> rows);
ReportTable sales_returns_table(std::shared_ptr<const SalesReturnsReport> report);
ReportTable profit_loss_table(std::shared_ptr<const ProfitLossReport> report);
ReportTable inventory_table(std::shared_ptr<const InventoryReport> report);
ReportTable purchase_report_table(std::shared_ptr<const PurchaseReport> report);
ReportTable purchase_returns_table(std::shared_ptr<const PurchaseReturnsReport> report);
ReportTable expenses_table(std::shared_ptr<const ExpensesReport> report);

} // namespace pos
