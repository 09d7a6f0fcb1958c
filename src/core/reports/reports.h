#pragma once

#include "core/app/number_format.h" // capitalized
#include "core/db/datetime.h"
#include "core/expenses/expense_rows.h"
#include "core/purchasing/purchasing_rows.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace pos {

// The bounds of a report over local calendar days, formed once for every tab: time stamps written in UTC
// (sales, returns, purchase orders, purchase returns) are compared with `from`/`to` (local midnight to
// the last microsecond of the end day, converted to UTC); expense dates, which hold a calendar date at
// midnight, with `day_from` (inclusive) and `day_after` (exclusive), unconverted. An end day before the
// start day gives bounds that nothing lies between.
struct ReportBounds {
    QString from;
    QString to;
    QString day_from;
    QString day_after;
};
ReportBounds report_bounds(const QDate& start, const QDate& end);

// Default first day of a tab's range: today, or today minus `days_back`.
QDate report_default_start(int days_back);

// ---- Sales Report: paid sales in the bounds, oldest first.
struct DailySaleRow {
    qint64 id = 0;
    QString invoice_no;
    QString cashier; // empty when there is none; one text shared by the rows of one cashier
    DbTime created_at;
    double subtotal = 0;
    double tax = 0;
    double total = 0;
};
struct DailySalesReport {
    std::vector<DailySaleRow> rows;
    double subtotal = 0;
    double tax = 0;
    double discount = 0;
    double total = 0;
    QString summary() const;
};
DailySalesReport run_daily_sales(const ReportBounds& bounds);

// ---- Sales per product in the bounds (paid sales), by product id: the rows of Top Products and of the
// profit and loss (which keep that order among equal amounts), read once when both cover the same days.
struct ProductSalesRow {
    QString name;
    double cost_price = 0; // the product's current cost price
    double qty = 0;
    double revenue = 0;
    qint64 line_count = 0;
    qint64 product_id = 0;
};
std::vector<ProductSalesRow> run_product_sales(const ReportBounds& bounds);

// ---- Top Products: per product sold in the bounds, highest quantity first.
struct TopProductRow {
    QString name;
    double qty = 0;
    double revenue = 0;
    qint64 line_count = 0;
};
std::vector<TopProductRow> run_top_products(const ReportBounds& bounds);
std::vector<TopProductRow> top_products_from(const std::vector<ProductSalesRow>& sales);

// ---- Sales by Cashier / by Customer: highest total first.
struct SalesGroupRow {
    QString name; // the cashier's name, or the customer name as shown ("Walk-in Customer" for none)
    qint64 sale_count = 0;
    double total = 0;
};
std::vector<SalesGroupRow> run_sales_by_cashier(const ReportBounds& bounds);
std::vector<SalesGroupRow> run_sales_by_customer(const ReportBounds& bounds);

// ---- Sales Returns: returns recorded in the bounds, newest first.
struct SalesReturnRow {
    std::optional<qint64> sale_id;
    QString invoice_no;
    QString product;
    double qty = 0;
    double value = 0; // qty times the sale line's unit price, 0 without a sale line
    bool restocked = false;
    QString processed_by;
    QString created_at;
};
struct SalesReturnsReport {
    std::vector<SalesReturnRow> rows;
    double total = 0;
    QString summary() const;
};
SalesReturnsReport run_sales_returns(const ReportBounds& bounds);

// ---- Profit & Loss.
struct ProfitLossRow {
    QString name;
    double qty = 0;
    double revenue = 0;
    double cogs = 0;
    double gross_profit = 0;
};
struct ProfitLossReport {
    std::vector<ProfitLossRow> rows; // highest revenue first
    double net_sales = 0;
    double cogs = 0;
    double gross_profit = 0;
    double margin_percent = 0; // 0 when there are no net sales; never NaN or infinite
    double expenses = 0;
    double net_profit = 0;
    QString summary() const;
};
ProfitLossReport run_profit_loss(const ReportBounds& bounds);
// The same from product sales already read for these bounds.
ProfitLossReport run_profit_loss(const ReportBounds& bounds, const std::vector<ProductSalesRow>& sales);

// ---- Inventory Valuation: active products by name.
struct InventoryRow {
    QString sku;
    QString name;
    double stock_qty = 0;
    double cost_price = 0;
    double value = 0;
};
struct InventoryReport {
    std::vector<InventoryRow> rows;
    double total = 0;
    QString summary() const;
};
InventoryReport run_inventory_report();

// ---- Purchase Report: orders dated in the bounds, any status, newest first. The rows are those of the
// Purchase Orders screen, with their value and without their notes.
struct PurchaseReport {
    std::vector<PurchaseOrderRow> rows;
    double total = 0;
    QString summary() const;
};
PurchaseReport run_purchase_report(const ReportBounds& bounds);

// ---- Purchase Returns: newest first; the rows of the Purchase Returns screen (without their ids).
struct PurchaseReturnsReport {
    std::vector<PurchaseReturnRow> rows;
    double total = 0;
    QString summary() const;
};
PurchaseReturnsReport run_purchase_returns(const ReportBounds& bounds);

// ---- Expenses: dated in the bounds (and of the category, when one is given), newest first.
struct ExpenseCategoryChoice {
    qint64 id = 0;
    QString name;
};
std::vector<ExpenseCategoryChoice> report_expense_categories(); // by name

// The rows of the Expenses screen (without their ids).
struct ExpensesReport {
    std::vector<ExpenseRow> rows;
    double total = 0;
    QString summary(const QString& category_text) const;
};
ExpensesReport run_expenses_report(const ReportBounds& bounds, std::optional<qint64> category_id);

// ---- Detail dialogs.
struct InvoiceDetail {
    struct Line {
        QString product; // empty when the product is gone
        double qty = 0;
        double unit_price = 0; // the base price at the time of sale
        double line_total = 0;
        // What one unit was charged after its tier and discount, before tax: (line total - tax) / qty;
        // none for a line without quantity.
        std::optional<double> charged_price;
    };
    struct Paid {
        QString method;
        double amount = 0;
    };
    QString invoice_no;
    QString created_at;
    QString cashier; // empty when there is none
    QString customer_name;
    std::vector<Line> lines;
    std::vector<Paid> payments;
    double subtotal = 0;
    double discount = 0;
    double tax = 0;
    double grand_total = 0;
    QString notes;
};
std::optional<InvoiceDetail> load_invoice_detail(qint64 sale_id);
// The charged price when it shows another amount than the base price (to the cent), else none.
std::optional<double> charged_price_if_different(const InvoiceDetail::Line& line);

struct PurchaseOrderDetail {
    struct Line {
        QString product;
        double qty_ordered = 0;
        double qty_received = 0;
        double unit_cost = 0;
    };
    QString po_number;
    QString supplier;
    QString status;
    QString order_date;
    QString created_by;
    std::vector<Line> lines;
    double total = 0;
    QString notes;
};
std::optional<PurchaseOrderDetail> load_purchase_order_detail(qint64 po_id);

// ---- Shared display rules of the report tables.
QString report_datetime(const QString& stored); // local "YYYY-MM-DD HH:MM"
QString report_local_date(const QString& stored); // local "YYYY-MM-DD"
QString customer_display_name(const QString& stored); // empty -> "Walk-in Customer"
// A finite number or 0: sums and ratios never carry NaN or infinity to a screen or a file.
double finite_or_zero(double value);

} // namespace pos
