/*
 * Reads sales, returns, stock, purchasing and expense data from the database and turns it into
 * plain structs for report tables and detail views. report_bounds forms the text limits once, and
 * the date-bound runners hand them to their SQL as positional values. Rows are read by column
 * index, so a select list and its reader must change together. Numbers pass through finite_or_zero
 * on the way in, totals build up beside the rows, and the summary methods format those totals as
 * one line of text. One reading of product sales can serve both the top products and the profit
 * and loss.
 */
#include "core/reports/reports.h"

#include "core/app/clock.h"
#include "core/app/currency.h"
#include "core/db/database.h"
#include "core/db/datetime.h"
#include "core/reports/report_sql.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace pos {

namespace {

const QString SEP3 = QStringLiteral("   ");
const QString SEP4 = QStringLiteral("    ");

QString text_of(const Query& q, int column)
{
    return q.value(column).toString();
}

// Keeps a database NULL apart from an empty text, which text_of would merge into one empty string.
// Expense descriptions and notes rely on the difference.
std::optional<QString> optional_text_of(const Query& q, int column)
{
    const QVariant v = q.value(column);
    if (v.isNull()) return std::nullopt;
    return v.toString();
}

double number_of(const Query& q, int column)
{
    return finite_or_zero(q.value(column).toDouble());
}

// A sum the report SQL added up in whole millionths (NULL, a sum of nothing, is 0).
double summed_value(const QVariant& micros)
{
    return finite_or_zero(micros.toDouble() / report_sql::MICROS_PER_UNIT);
}

// The same scaling as summed_value but through the typed column read: a stored sum of 12500000
// comes back as 12.5. Use it for columns the SQL adds up in millionths; plain columns go through
// number_of, and mixing the two is wrong by a factor of a million.
double summed_of(const Query& q, int column)
{
    return finite_or_zero(q.real(column) / report_sql::MICROS_PER_UNIT);
}

// Values for the two placeholders of a query over UTC time stamps, in the order from, to. SQL used
// with this helper must take exactly these two, in this order.
QVariantList range_binds(const ReportBounds& b)
{
    return { b.from, b.to };
}

// Values for queries over expense dates. The second one is the day after the range, so the SQL has
// to compare it with "less than", not "less than or equal".
QVariantList day_binds(const ReportBounds& b)
{
    return { b.day_from, b.day_after };
}

} // namespace

// Replaces NaN and both infinities by 0 and passes every other value through, negative ones
// included.
double finite_or_zero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

// Forms both pairs of limits from the same two days. For a report on the 31st alone, day_from is
// the 31st and day_after the 1st of the next month; a text such as the 31st with a time behind it
// sorts between them.
ReportBounds report_bounds(const QDate& start, const QDate& end)
{
    const DbRange utc = local_day_bounds(start, end);
    // Expense dates are compared as calendar dates: from the start day's own text (every stored form of that
    // day sorts at or after it, with or without a time and fraction) up to, not including, the day after the
    // end day.
    return { utc.from, utc.to, start.toString(QStringLiteral("yyyy-MM-dd")),
        end.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) };
}

// Counts back from today in local time, so 0 gives today and 6 gives the first day of a seven-day
// range that ends today.
QDate report_default_start(int days_back)
{
    return Clock::now_local().date().addDays(-days_back);
}

QString report_datetime(const QString& stored)
{
    return fmt_local_datetime(from_db_datetime(stored));
}

// The date is taken after the conversion to local time, because the UTC date can be a different
// day: 23:30 UTC is already the next day in a zone two hours ahead. Text that can't be read as a
// moment gives an empty string.
QString report_local_date(const QString& stored)
{
    const auto moment = from_db_datetime(stored);
    if (!moment || !moment->isValid()) return {};
    return moment->toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

QString customer_display_name(const QString& stored)
{
    return stored.isEmpty() ? QStringLiteral("Walk-in Customer") : stored;
}

// ---- Sales Report

QString DailySalesReport::summary() const
{
    return QStringLiteral("Sales: ") + QString::number(rows.size()) + SEP3 + QStringLiteral("Subtotal: ")
        + fmt_money(subtotal) + SEP3 + QStringLiteral("Tax: ") + fmt_money(tax) + SEP3
        + QStringLiteral("Discount: ") + fmt_money(discount) + SEP3 + QStringLiteral("Grand Total: ")
        + fmt_money(total);
}

// Reads one row per sale and adds up the four totals in the same pass, so the summary needs no
// second query.
DailySalesReport run_daily_sales(const ReportBounds& bounds)
{
    DailySalesReport report;
    Session s = get_session();
    Query q = s.query(QString::fromLatin1(report_sql::DAILY_SALES), range_binds(bounds));
    // A few cashiers over many rows: each name is kept once.
    QSet<QString> cashiers;
    while (q.next()) {
        // Typed reads: a QVariant per value costs as much as the rest of the row.
        QString cashier = q.text(2);
        // QString shares its buffer between copies. Replacing the freshly read name with the copy
        // from the set lets the new buffer go, so a thousand sales by one cashier hold a single
        // text.
        const auto known = cashiers.constFind(cashier);
        if (known != cashiers.cend())
            cashier = *known;
        else
            cashiers.insert(cashier);
        // Moving the cashier here leaves the set intact, since it holds its own reference to the
        // same text. The name must not be read from the local variable after this point.
        DailySaleRow row { .id = q.int64(0),
            .invoice_no = q.text(1),
            .cashier = std::move(cashier),
            .created_at = DbTime::parse(q.text(3)),
            .subtotal = finite_or_zero(q.real(4)),
            .tax = finite_or_zero(q.real(5)),
            .total = finite_or_zero(q.real(7)) };
        report.subtotal += row.subtotal;
        report.tax += row.tax;
        // The discount goes into the report total alone; a row has no field for it, which is why
        // column 6 is missing from the initializer above.
        report.discount += finite_or_zero(q.real(6));
        report.total += row.total;
        report.rows.push_back(std::move(row));
    }
    return report;
}

// ---- Sales per product, Top Products

std::vector<ProductSalesRow> run_product_sales(const ReportBounds& bounds)
{
    std::vector<ProductSalesRow> rows;
    Session s = get_session();
    Query q = s.query(QString::fromLatin1(report_sql::PRODUCT_SALES), range_binds(bounds));
    // Quantity and revenue arrive as sums in millionths, while the cost price is a plain column,
    // hence the two different readers.
    while (q.next())
        rows.push_back({ .name = q.text(0),
            .cost_price = number_of(q, 1),
            .qty = summed_of(q, 2),
            .revenue = summed_of(q, 3),
            .line_count = q.int64(4),
            .product_id = q.int64(5) });
    // pos.db hands the groups over by product id already; the server in any order.
    auto by_id
        = [](const ProductSalesRow& a, const ProductSalesRow& b) { return a.product_id < b.product_id; };
    // The check costs one pass and spares the sort when the rows are already in order. The order
    // matters later: the stable sorts of the top products and the profit and loss use it to settle
    // ties.
    if (!std::is_sorted(rows.begin(), rows.end(), by_id)) std::sort(rows.begin(), rows.end(), by_id);
    return rows;
}

// Copies the rows without cost price and product id and leaves the input untouched, so the same
// vector can still go to run_profit_loss.
std::vector<TopProductRow> top_products_from(const std::vector<ProductSalesRow>& sales)
{
    std::vector<TopProductRow> rows;
    rows.reserve(sales.size());
    for (const ProductSalesRow& r : sales)
        rows.push_back({ .name = r.name, .qty = r.qty, .revenue = r.revenue, .line_count = r.line_count });
    // Equal quantities keep their incoming order. With products 1, 2 and 3 sold 5, 9 and 5 times,
    // the result is 2, 1, 3, the same on every run.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.qty > b.qty; });
    return rows;
}

std::vector<TopProductRow> run_top_products(const ReportBounds& bounds)
{
    return top_products_from(run_product_sales(bounds));
}

// ---- Sales by Cashier / Customer

namespace {

// Shared reader for both groupings. The SQL must return name, number of sales and total in
// millionths, in that order; the rows are kept in the order the database delivers them. With
// customer set, an empty name becomes the walk-in label, while an empty cashier name stays empty.
std::vector<SalesGroupRow> run_grouped(const char* sql, const ReportBounds& bounds, bool customer)
{
    std::vector<SalesGroupRow> rows;
    Session s = get_session();
    Query q = s.query(QString::fromLatin1(sql), range_binds(bounds));
    while (q.next()) {
        const QString name = text_of(q, 0);
        rows.push_back({ .name = customer ? customer_display_name(name) : name,
            .sale_count = q.value(1).toLongLong(),
            .total = summed_of(q, 2) });
    }
    return rows;
}

} // namespace

std::vector<SalesGroupRow> run_sales_by_cashier(const ReportBounds& bounds)
{
    return run_grouped(report_sql::SALES_BY_CASHIER, bounds, false);
}

std::vector<SalesGroupRow> run_sales_by_customer(const ReportBounds& bounds)
{
    return run_grouped(report_sql::SALES_BY_CUSTOMER, bounds, true);
}

// ---- Sales Returns

QString SalesReturnsReport::summary() const
{
    return QStringLiteral("Returns: ") + QString::number(rows.size()) + SEP3 + QStringLiteral("Total Value: ")
        + fmt_money(total);
}

SalesReturnsReport run_sales_returns(const ReportBounds& bounds)
{
    SalesReturnsReport report;
    Session s = get_session();
    Query q = s.query(QString::fromLatin1(report_sql::SALES_RETURNS), range_binds(bounds));
    while (q.next()) {
        SalesReturnRow row;
        // A NULL sale id leaves the optional empty. Converting it directly would give 0, which
        // looks like a real id.
        if (!q.value(0).isNull()) row.sale_id = q.value(0).toLongLong();
        row.invoice_no = text_of(q, 1);
        row.product = text_of(q, 2);
        row.qty = number_of(q, 3);
        row.value = finite_or_zero(row.qty * number_of(q, 4)); // no sale line: unit price NULL, value 0
        row.restocked = q.value(5).toBool();
        row.processed_by = text_of(q, 6);
        row.created_at = text_of(q, 7);
        report.total += row.value;
        report.rows.push_back(std::move(row));
    }
    return report;
}

// ---- Profit & Loss

QString ProfitLossReport::summary() const
{
    // One decimal; a margin that rounds to zero reads 0.0, never -0.0.
    double margin = std::round(finite_or_zero(margin_percent) * 10.0) / 10.0;
    // Negative zero compares equal to 0.0, so this assignment does change something: a margin of
    // -0.04 becomes -0.4, rounds to -0.0, and would otherwise print with a minus sign.
    if (margin == 0.0) margin = 0.0;
    return QStringLiteral("Net Sales Revenue: ") + fmt_money(net_sales) + SEP4 + QStringLiteral("COGS: ")
        + fmt_money(cogs) + SEP4 + QStringLiteral("Gross Profit: ") + fmt_money(gross_profit) + SEP4
        + QStringLiteral("Gross Margin: ") + QString::number(margin, 'f', 1) + QStringLiteral("%") + SEP4
        + QStringLiteral("Expenses: ") + fmt_money(expenses) + SEP4 + QStringLiteral("Net Profit: ")
        + fmt_money(net_profit);
}

ProfitLossReport run_profit_loss(const ReportBounds& bounds)
{
    return run_profit_loss(bounds, run_product_sales(bounds));
}

// The caller must pass sales read for the same bounds, because net sales and expenses are queried
// here with those bounds and nothing checks that they match. Cost comes from the product rows, but
// net sales come from their own query, so the gross profits of the rows need not add up to the
// gross profit of the report.
ProfitLossReport run_profit_loss(const ReportBounds& bounds, const std::vector<ProductSalesRow>& sales)
{
    ProfitLossReport report;
    report.rows.reserve(sales.size());
    for (const ProductSalesRow& r : sales) {
        ProfitLossRow row { .name = r.name, .qty = r.qty, .revenue = r.revenue };
        // Cost is the quantity sold times the product's present cost price. Changing that price
        // therefore changes the result for past periods too.
        row.cogs = finite_or_zero(row.qty * r.cost_price);
        row.gross_profit = finite_or_zero(row.revenue - row.cogs);
        report.cogs += row.cogs;
        report.rows.push_back(std::move(row));
    }
    // Highest revenue first; products with equal revenue stay in the order of the vector passed
    // in.
    std::stable_sort(report.rows.begin(), report.rows.end(),
        [](const auto& a, const auto& b) { return a.revenue > b.revenue; });
    Session s = get_session();
    {
        Query q = s.query(QString::fromLatin1(report_sql::NET_SALES), range_binds(bounds));
        // The sum is in column 1, not column 0. Without a row net_sales keeps its initial 0.
        if (q.next()) report.net_sales = summed_of(q, 1);
    }
    // Expenses use the calendar-day limits, unlike the two sales figures above, which use the UTC
    // ones.
    report.expenses
        = summed_value(s.scalar(QString::fromLatin1(report_sql::EXPENSE_TOTAL), day_binds(bounds)));
    // The order counts from here on, as each figure is built from the ones before it. Net sales of
    // 200, cost of 120 and expenses of 50 give a gross profit of 80, a margin of 40 percent and a
    // net profit of 30.
    report.cogs = finite_or_zero(report.cogs);
    report.gross_profit = finite_or_zero(report.net_sales - report.cogs);
    // Without net sales the margin is set to 0 rather than divided by zero.
    report.margin_percent
        = report.net_sales == 0.0 ? 0.0 : finite_or_zero(report.gross_profit / report.net_sales * 100.0);
    report.net_profit = finite_or_zero(report.gross_profit - report.expenses);
    return report;
}

// ---- Inventory Valuation

QString InventoryReport::summary() const
{
    return QStringLiteral("Total stock value: ") + fmt_money(total);
}

// Takes no bounds: it values the stock as it stands at the moment of the query.
InventoryReport run_inventory_report()
{
    InventoryReport report;
    Session s = get_session();
    Query q = s.query(QString::fromStdString(report_sql::INVENTORY));
    while (q.next()) {
        InventoryRow row { .sku = text_of(q, 0),
            .name = text_of(q, 1),
            .stock_qty = number_of(q, 2),
            .cost_price = number_of(q, 3) };
        // The sign of the stock count is kept, so -2 pieces at a cost of 5 lower the total by 10.
        row.value = finite_or_zero(row.stock_qty * row.cost_price);
        report.total += row.value;
        report.rows.push_back(std::move(row));
    }
    report.total = finite_or_zero(report.total);
    return report;
}

// ---- Purchase Report

QString PurchaseReport::summary() const
{
    return QStringLiteral("Purchase Orders: ") + QString::number(rows.size()) + SEP3
        + QStringLiteral("Total Order Value: ") + fmt_money(total);
}

// The value of an order is summed by the SQL in millionths and scaled back here; the item count is
// read as a whole number.
PurchaseReport run_purchase_report(const ReportBounds& bounds)
{
    PurchaseReport report;
    Session s = get_session();
    Query q = s.query(QString::fromLatin1(report_sql::PURCHASE_REPORT), range_binds(bounds));
    while (q.next()) {
        PurchaseOrderRow row { .id = q.value(0).toLongLong(),
            .po_number = text_of(q, 1),
            .supplier_name = text_of(q, 2),
            .status = text_of(q, 3),
            .order_date = text_of(q, 4),
            .items = q.value(5).toLongLong(),
            .value = summed_of(q, 6) };
        report.total += row.value;
        report.rows.push_back(std::move(row));
    }
    report.total = finite_or_zero(report.total);
    return report;
}

// ---- Purchase Returns

QString PurchaseReturnsReport::summary() const
{
    return QStringLiteral("Returns: ") + QString::number(rows.size()) + SEP3 + QStringLiteral("Total Value: ")
        + fmt_money(total);
}

PurchaseReturnsReport run_purchase_returns(const ReportBounds& bounds)
{
    PurchaseReturnsReport report;
    Session s = get_session();
    Query q = s.query(QString::fromLatin1(report_sql::PURCHASE_RETURNS), range_binds(bounds));
    while (q.next()) {
        PurchaseReturnRow row { .supplier_name = text_of(q, 0),
            .product_name = text_of(q, 1),
            .qty = number_of(q, 2),
            .unit_cost = number_of(q, 3),
            .created_at = from_db_datetime(q.value(4)) };
        // The row holds quantity and unit cost but no total, so the amount is worked out by
        // purchase_return_total and added before the row is moved into the list.
        report.total += purchase_return_total(row);
        report.rows.push_back(std::move(row));
    }
    report.total = finite_or_zero(report.total);
    return report;
}

// ---- Expenses

std::vector<ExpenseCategoryChoice> report_expense_categories()
{
    std::vector<ExpenseCategoryChoice> out;
    Session s = get_session();
    Query q = s.query(QStringLiteral("SELECT id, name FROM expense_categories ORDER BY name"));
    while (q.next())
        out.push_back({ q.value(0).toLongLong(), text_of(q, 1) });
    return out;
}

QString ExpensesReport::summary(const QString& category_text) const
{
    return QStringLiteral("Category: ") + category_text + SEP3 + QStringLiteral("Expenses: ")
        + QString::number(rows.size()) + SEP3 + QStringLiteral("Total: ") + fmt_money(total);
}

// An absent category means all expenses. The test is on presence, not value, so an id of 0 still
// filters.
ExpensesReport run_expenses_report(const ReportBounds& bounds, std::optional<qint64> category_id)
{
    ExpensesReport report;
    Session s = get_session();
    // The category query takes the same two day limits first and the id third; the placeholders in
    // its SQL must follow that order.
    Query q = category_id ? s.query(QString::fromLatin1(report_sql::EXPENSES_IN_CATEGORY),
                  { bounds.day_from, bounds.day_after, *category_id })
                          : s.query(QString::fromLatin1(report_sql::EXPENSES), day_binds(bounds));
    while (q.next()) {
        ExpenseRow row { .expense_date = stored_expense_date(q.value(0)),
            .category_name = text_of(q, 1),
            .description = optional_text_of(q, 2),
            .payment_method = text_of(q, 3),
            .amount = number_of(q, 4),
            .notes = optional_text_of(q, 5) };
        report.total += row.amount;
        report.rows.push_back(std::move(row));
    }
    report.total = finite_or_zero(report.total);
    return report;
}

// ---- Detail dialogs

std::optional<InvoiceDetail> load_invoice_detail(qint64 sale_id)
{
    Session s = get_session();
    Query head
        = s.query(QStringLiteral("SELECT s.invoice_no, s.created_at, u.name, s.customer_name, s.subtotal, "
                                 "s.discount_total, s.tax_total, s.grand_total, s.notes FROM sales s "
                                 "LEFT JOIN users u ON u.id = s.cashier_id WHERE s.id = ?"),
            { sale_id });
    if (!head.next()) return std::nullopt;
    InvoiceDetail d;
    d.invoice_no = text_of(head, 0);
    d.created_at = text_of(head, 1);
    d.cashier = text_of(head, 2);
    d.customer_name = text_of(head, 3);
    d.subtotal = number_of(head, 4);
    d.discount = number_of(head, 5);
    d.tax = number_of(head, 6);
    d.grand_total = number_of(head, 7);
    d.notes = text_of(head, 8);
    Query lines = s.query(QStringLiteral("SELECT p.name, si.qty, si.unit_price, si.line_total, si.tax_amount "
                                         "FROM sale_items si LEFT JOIN products p ON p.id = si.product_id "
                                         "WHERE si.sale_id = ? ORDER BY si.id"),
        { sale_id });
    while (lines.next()) {
        InvoiceDetail::Line line { text_of(lines, 0), number_of(lines, 1), number_of(lines, 2),
            number_of(lines, 3), std::nullopt };
        const double tax = number_of(lines, 4);
        // Guards the division: a quantity this close to zero leaves charged_price empty. The
        // absolute value lets negative quantities through.
        if (std::fabs(line.qty) > 1e-9) {
            // Tax is taken off before dividing: a line total of 23 with 3 tax for 2 pieces gives
            // 10 each.
            const double charged = (line.line_total - tax) / line.qty;
            if (std::isfinite(charged)) line.charged_price = charged;
        }
        d.lines.push_back(std::move(line));
    }
    Query paid = s.query(
        QStringLiteral("SELECT method, amount FROM payments WHERE sale_id = ? ORDER BY id"), { sale_id });
    while (paid.next())
        d.payments.push_back({ text_of(paid, 0), number_of(paid, 1) });
    return d;
}

// Compares both prices rounded to two places but returns the unrounded one. Against a base price
// of 10.00, a charge of 9.996 counts as the same and gives nothing, while 9.99 is returned.
std::optional<double> charged_price_if_different(const InvoiceDetail::Line& line)
{
    if (!line.charged_price) return std::nullopt;
    if (round_half_even(*line.charged_price, 2) == round_half_even(line.unit_price, 2)) return std::nullopt;
    return line.charged_price;
}

// Works like load_invoice_detail: nullopt for an unknown id, and left joins so that a lost
// supplier, user or product leaves an empty name instead of dropping the record.
std::optional<PurchaseOrderDetail> load_purchase_order_detail(qint64 po_id)
{
    Session s = get_session();
    Query head
        = s.query(QStringLiteral("SELECT po.po_number, sup.name, po.status, po.order_date, u.name, po.notes "
                                 "FROM purchase_orders po LEFT JOIN suppliers sup ON sup.id = po.supplier_id "
                                 "LEFT JOIN users u ON u.id = po.created_by_id WHERE po.id = ?"),
            { po_id });
    if (!head.next()) return std::nullopt;
    PurchaseOrderDetail d;
    d.po_number = text_of(head, 0);
    d.supplier = text_of(head, 1);
    d.status = text_of(head, 2);
    d.order_date = text_of(head, 3);
    d.created_by = text_of(head, 4);
    d.notes = text_of(head, 5);
    Query lines
        = s.query(QStringLiteral("SELECT p.name, i.qty_ordered, i.qty_received, i.unit_cost "
                                 "FROM purchase_order_items i LEFT JOIN products p ON p.id = i.product_id "
                                 "WHERE i.po_id = ? ORDER BY i.id"),
            { po_id });
    while (lines.next()) {
        PurchaseOrderDetail::Line line { text_of(lines, 0), number_of(lines, 1), number_of(lines, 2),
            number_of(lines, 3) };
        // The total follows the ordered quantity, not the received one: 10 ordered and 4 received
        // at 2.00 count as 20.
        d.total += line.qty_ordered * line.unit_cost;
        d.lines.push_back(std::move(line));
    }
    d.total = finite_or_zero(d.total);
    return d;
}

} // namespace pos
