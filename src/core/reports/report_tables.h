#pragma once

#include "core/reports/reports.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pos {

// What a report column holds, declared with the report: a workbook writes money, quantities and counts
// as numbers whose shown format gives the table's text, and everything else as text.
enum class ColumnKind { Text, Money, Quantity, Count };

// A report's rows as the texts its table shows, formatted cell by cell when asked (a view asks only for
// the rows it paints), and the record id a row keeps (0 for none). The export reads the same texts and,
// for the numeric columns, the number behind a text (none where the cell shows no number, such as "—").
struct ReportTable {
    QStringList headers;
    std::vector<ColumnKind> kinds; // one per column; missing ones are Text
    int rows = 0;
    std::function<QString(int row, int column)> cell;
    std::function<qint64(int row)> id;
    std::function<std::optional<double>(int row, int column)> number; // may be empty: every cell is text
    // The size of cell(row, column) in UTF-16 units, a number cell's taken from its number without
    // formatting it (a long export measures every cell); may be empty.
    std::function<int(int row, int column)> text_size;

    ColumnKind kind(int column) const
    {
        return column >= 0 && column < int(kinds.size()) ? kinds[size_t(column)] : ColumnKind::Text;
    }
};

// A column declared once for a report and for the screen that lists the same rows: its header, what it
// holds, the cell text of a row and the value behind the text (what a numeric column exports, and what
// any column sorts by: a date as its point in time; a column without one sorts by its text).
template <typename Row> struct TableColumn {
    QString header;
    ColumnKind kind = ColumnKind::Text;
    std::function<QString(const Row&)> text;
    std::function<double(const Row&)> value;
};

// Expenses: "Date", "Category", "Description", "Payment", "Amount", "Notes".
std::vector<TableColumn<ExpenseRow>> expense_columns();
// Purchase returns: "Supplier", "Product", "Qty", "Unit Cost", "Total", "Date".
std::vector<TableColumn<PurchaseReturnRow>> purchase_return_columns();
// What the Purchase Orders screen and the Purchase Report both show of an order: "PO Number", "Supplier",
// "Status", "Order Date", "Items" (the screen adds the notes, the report the order's value).
std::vector<TableColumn<PurchaseOrderRow>> purchase_order_columns();

// The number a cell of `kind` stands for, as its text shows it: money rounded to two decimals (ties to
// even, as fmt_money rounds), a quantity to six significant digits (as fmt_general), a count as it is.
double shown_number(ColumnKind kind, double value);

// The size in UTF-16 units of the text a cell of `kind` shows for `value` (fmt_money with the currency
// symbol of `symbol_size` units, fmt_general, or the count), found without building the text.
int shown_text_size(ColumnKind kind, double value, qsizetype symbol_size);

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
