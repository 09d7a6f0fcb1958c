#pragma once

// The statements of the report queries, shared with the benchmarks that time them bare. Every order ends
// in the rows' ids, so that rows with equal keys come in one order on either backend. Bound values:
// ?1 and ?2 are the report's bounds; ?3, where present, the expense category.
#include "core/db/records.h"

#include <string>

namespace pos::report_sql {

// Amounts and quantities are summed as whole millionths, TOTAL(ROUND(x * 1000000)): whole numbers
// add up exactly in any order (up to 2^53 millionths, nine thousand million of a currency), so a sum is the
// same on either backend however the database walks the rows, where a sum of doubles can land on either
// side of half a cent. TOTAL rather than SUM: past that size a sum grows inexact rather than fail on an
// integer overflow, and it is 0.0 over no rows. Readers divide by MICROS_PER_UNIT.
inline constexpr double MICROS_PER_UNIT = 1000000.0;

inline constexpr const char* DAILY_SALES
    = "SELECT s.id, s.invoice_no, u.name, s.created_at, s.subtotal, s.tax_total, s.discount_total, "
      "s.grand_total FROM sales s LEFT JOIN users u ON u.id = s.cashier_id "
      "WHERE s.created_at >= ?1 AND s.created_at <= ?2 AND s.payment_status = 'paid' "
      "ORDER BY s.created_at, s.id";

// Sales per product (Top Products, and the rows of the profit and loss with the current cost price). The
// lines are summed per product first and only the sums meet the products table: one product lookup per
// product sold rather than per line.
inline constexpr const char* PRODUCT_SALES
    = "SELECT p.name, p.cost_price, t.qty, t.revenue, t.lines, t.product_id FROM "
      "(SELECT si.product_id AS product_id, TOTAL(ROUND(si.qty * 1000000)) AS qty, "
      "TOTAL(ROUND(si.line_total * 1000000)) AS revenue, COUNT(*) AS lines "
      "FROM sales s JOIN sale_items si ON si.sale_id = s.id "
      "WHERE s.created_at >= ?1 AND s.created_at <= ?2 AND s.payment_status = 'paid' "
      "GROUP BY si.product_id) t JOIN products p ON p.id = t.product_id";

inline constexpr const char* NET_SALES
    = "SELECT COUNT(*), TOTAL(ROUND((s.grand_total - s.tax_total) * 1000000)) "
      "FROM sales s "
      "WHERE s.created_at >= ?1 AND s.created_at <= ?2 AND s.payment_status = 'paid'";

inline constexpr const char* EXPENSE_TOTAL = "SELECT TOTAL(ROUND(e.amount * 1000000)) FROM expenses e "
                                             "WHERE e.expense_date >= ?1 AND e.expense_date < ?2";

inline constexpr const char* SALES_BY_CASHIER
    = "SELECT u.name, COUNT(*), TOTAL(ROUND(s.grand_total * 1000000)) AS total "
      "FROM sales s JOIN users u ON u.id = s.cashier_id "
      "WHERE s.created_at >= ?1 AND s.created_at <= ?2 AND s.payment_status = 'paid' "
      "GROUP BY u.id ORDER BY total DESC, u.id";

inline constexpr const char* SALES_BY_CUSTOMER
    = "SELECT s.customer_name, COUNT(*), "
      "TOTAL(ROUND(s.grand_total * 1000000)) AS total "
      "FROM sales s WHERE s.created_at >= ?1 AND s.created_at <= ?2 AND s.payment_status = 'paid' "
      "GROUP BY s.customer_name ORDER BY total DESC, s.customer_name";

inline constexpr const char* SALES_RETURNS
    = "SELECT r.sale_id, s.invoice_no, p.name, r.qty, si.unit_price, r.restocked, u.name, r.created_at "
      "FROM returns r LEFT JOIN sales s ON s.id = r.sale_id LEFT JOIN products p ON p.id = r.product_id "
      "LEFT JOIN sale_items si ON si.id = r.sale_item_id LEFT JOIN users u ON u.id = r.created_by_id "
      "WHERE r.created_at >= ?1 AND r.created_at <= ?2 ORDER BY r.created_at DESC, r.id DESC";

// Active products as every list counts them. "+p.name": one pass over the table and a sort beat a walk
// of the name index with a lookup per row.
inline const std::string INVENTORY
    = std::string("SELECT p.sku, p.name, p.stock_qty, p.cost_price FROM products p WHERE ")
    + IS_ACTIVE_CONDITION + " ORDER BY +p.name, p.id";

inline constexpr const char* PURCHASE_REPORT
    = "SELECT po.id, po.po_number, sup.name, po.status, po.order_date, "
      "(SELECT COUNT(*) FROM purchase_order_items i WHERE i.po_id = po.id), "
      "(SELECT TOTAL(ROUND(i.qty_ordered * i.unit_cost * 1000000)) "
      "FROM purchase_order_items i WHERE i.po_id = po.id) "
      "FROM purchase_orders po LEFT JOIN suppliers sup ON sup.id = po.supplier_id "
      "WHERE po.order_date >= ?1 AND po.order_date <= ?2 ORDER BY po.order_date DESC, po.id DESC";

inline constexpr const char* PURCHASE_RETURNS
    = "SELECT sup.name, p.name, pr.qty, pr.unit_cost, pr.created_at FROM purchase_returns pr "
      "LEFT JOIN suppliers sup ON sup.id = pr.supplier_id LEFT JOIN products p ON p.id = pr.product_id "
      "WHERE pr.created_at >= ?1 AND pr.created_at <= ?2 ORDER BY pr.created_at DESC, pr.id DESC";

// Every category, and one category (?3). Two statements rather than one "?3 IS NULL OR ..." condition: the
// server plans a prepared statement once for any values, and for that condition it expects a single row
// and joins the categories row by row.
inline constexpr const char* EXPENSES
    = "SELECT e.expense_date, c.name, e.description, e.payment_method, e.amount, e.notes FROM expenses e "
      "LEFT JOIN expense_categories c ON c.id = e.category_id "
      "WHERE e.expense_date >= ?1 AND e.expense_date < ?2 ORDER BY e.expense_date DESC, e.id DESC";
inline constexpr const char* EXPENSES_IN_CATEGORY
    = "SELECT e.expense_date, c.name, e.description, e.payment_method, e.amount, e.notes FROM expenses e "
      "LEFT JOIN expense_categories c ON c.id = e.category_id "
      "WHERE e.expense_date >= ?1 AND e.expense_date < ?2 AND e.category_id = ?3 "
      "ORDER BY e.expense_date DESC, e.id DESC";

} // namespace pos::report_sql
