/*
 * Turns the rows of finished reports into tables whose cells are formatted only when asked for.
 * Each table builder passes a shared pointer to its rows on to make_table, whose closures hold it,
 * so a table stays usable after its caller has let go of the report. The sales, profit and
 * inventory tables pair a header list and a kind list with switches on the column index, and these
 * must agree in order; the purchase and expense tables draw on declared TableColumn lists instead.
 * Exported numbers and measured sizes are derived from the raw values so that they follow the
 * displayed text.
 */
#include "core/reports/report_tables.h"

#include "core/app/currency.h"
#include "core/app/number_format.h"
#include "core/db/datetime.h"

#include <charconv>
#include <cmath>

namespace pos {

namespace {

QStringList list(std::initializer_list<const char*> names)
{
    QStringList out;
    for (const char* n : names)
        out << QString::fromUtf8(n);
    return out;
}

using K = ColumnKind;

// A table over a vector of rows whose cells `format` turns into text and `number` into the value of a
// numeric column.
template <typename Rows, typename Format, typename Number, typename Id>
ReportTable make_table(QStringList headers, std::vector<ColumnKind> kinds, std::shared_ptr<const Rows> rows,
    Format format, Number number, Id id)
{
    // The closures capture copies of the row pointer and of the callables, never `t` itself, which
    // is returned from here. Null rows give a table with headers and no rows, and each closure
    // checks its index again because a caller can pass any.
    ReportTable t;
    t.headers = std::move(headers);
    t.kinds = std::move(kinds);
    t.rows = rows ? int(rows->size()) : 0;
    t.cell = [rows, format](int r, int c) -> QString {
        if (!rows || r < 0 || r >= int(rows->size())) return {};
        return format((*rows)[size_t(r)], c);
    };
    // A Text column answers nullopt before `number` is called, so the callables need no meaningful
    // value for text cells. `number` supplies the raw value and shown_number rounds it here, once
    // for all tables: a Money value of 2.346 is exported as 2.35.
    t.number = [rows, number, kinds = t.kinds](int r, int c) -> std::optional<double> {
        if (!rows || r < 0 || r >= int(rows->size()) || c < 0 || c >= int(kinds.size())
            || kinds[size_t(c)] == ColumnKind::Text)
            return std::nullopt;
        return shown_number(kinds[size_t(c)], number((*rows)[size_t(r)], c));
    };
    // Text has to be formatted to be measured, whereas numeric cells are measured from the raw
    // value. The currency symbol is read on each call, so a table built earlier follows the symbol
    // in force when it is measured. A column out of range counts as Text and measures the empty
    // string that `format` gives for it.
    t.text_size = [rows, format, number, kinds = t.kinds](int r, int c) -> int {
        if (!rows || r < 0 || r >= int(rows->size())) return 0;
        const auto& row = (*rows)[size_t(r)];
        const ColumnKind kind = c >= 0 && c < int(kinds.size()) ? kinds[size_t(c)] : ColumnKind::Text;
        if (kind == ColumnKind::Text) return int(format(row, c).size());
        return shown_text_size(kind, number(row, c), get_currency_symbol().size());
    };
    // Zero stands for a row outside the table as well as for a row that keeps no record id.
    t.id = [rows, id](int r) -> qint64 {
        if (!rows || r < 0 || r >= int(rows->size())) return 0;
        return id((*rows)[size_t(r)]);
    };
    return t;
}

// Fills the `id` slot of the tables that offer no record id.
template <typename Row> qint64 no_id(const Row&)
{
    return 0;
}

// Plain digits without group separators, the form whose length shown_text_size takes for Count.
QString count_text(qint64 n)
{
    return QString::number(n);
}

template <typename Row> QStringList headers_of(const std::vector<TableColumn<Row>>& columns)
{
    QStringList out;
    for (const TableColumn<Row>& c : columns)
        out << c.header;
    return out;
}

// A table over rows whose cells the declared columns give.
template <typename Row, typename Id>
ReportTable column_table(
    std::vector<TableColumn<Row>> declared, std::shared_ptr<const std::vector<Row>> rows, Id id)
{
    // The text, value and range closures share one immutable column list through this pointer.
    // make_table copies its callables into several closures, and each copy then costs a pointer
    // rather than a whole list.
    auto columns = std::make_shared<const std::vector<TableColumn<Row>>>(std::move(declared));
    std::vector<ColumnKind> kinds;
    for (const TableColumn<Row>& c : *columns)
        kinds.push_back(c.kind);
    const auto in_range = [columns](int c) { return c >= 0 && c < int(columns->size()); };
    return make_table(
        headers_of(*columns), std::move(kinds), rows,
        [columns, in_range](const Row& r, int c) -> QString {
            return in_range(c) ? (*columns)[size_t(c)].text(r) : QString();
        },
        [columns, in_range](const Row& r, int c) -> double {
            // A column may be declared without `value`, and calling an empty std::function would
            // throw std::bad_function_call.
            if (!in_range(c) || !(*columns)[size_t(c)].value) return 0;
            return (*columns)[size_t(c)].value(r);
        },
        id);
}

// A point in time as a column's value (an unreadable one as 0, before every real one).
double moment_value(const std::optional<QDateTime>& moment)
{
    return moment && moment->isValid() ? double(moment->toMSecsSinceEpoch()) : 0.0;
}

} // namespace

// The date column keeps the default kind Text, so the table exports it as text; its Julian day
// serves only code that reads the column list directly, for sorting by date. An absent description
// or note shows as an empty cell.
std::vector<TableColumn<ExpenseRow>> expense_columns()
{
    using R = ExpenseRow;
    return {
        { .header = QStringLiteral("Date"),
            .text = [](const R& r) { return r.expense_date.toString(QStringLiteral("yyyy-MM-dd")); },
            .value = [](const R& r) { return double(r.expense_date.toJulianDay()); } },
        { .header = QStringLiteral("Category"), .text = [](const R& r) { return r.category_name; } },
        { .header = QStringLiteral("Description"),
            .text = [](const R& r) { return r.description.value_or(QString()); } },
        { .header = QStringLiteral("Payment"),
            .text = [](const R& r) { return capitalized(r.payment_method); } },
        { .header = QStringLiteral("Amount"),
            .kind = K::Money,
            .text = [](const R& r) { return fmt_money(r.amount); },
            .value = [](const R& r) { return r.amount; } },
        { .header = QStringLiteral("Notes"), .text = [](const R& r) { return r.notes.value_or(QString()); } },
    };
}

// Text and value of the total both call purchase_return_total, so the shown and the exported
// figure come from one calculation. The date is again a Text column whose value is there for
// sorting.
std::vector<TableColumn<PurchaseReturnRow>> purchase_return_columns()
{
    using R = PurchaseReturnRow;
    return {
        { .header = QStringLiteral("Supplier"), .text = [](const R& r) { return r.supplier_name; } },
        { .header = QStringLiteral("Product"), .text = [](const R& r) { return r.product_name; } },
        { .header = QStringLiteral("Qty"),
            .kind = K::Quantity,
            .text = [](const R& r) { return fmt_general(r.qty); },
            .value = [](const R& r) { return r.qty; } },
        { .header = QStringLiteral("Unit Cost"),
            .kind = K::Money,
            .text = [](const R& r) { return fmt_money(r.unit_cost); },
            .value = [](const R& r) { return r.unit_cost; } },
        { .header = QStringLiteral("Total"),
            .kind = K::Money,
            .text = [](const R& r) { return fmt_money(purchase_return_total(r)); },
            .value = [](const R& r) { return purchase_return_total(r); } },
        { .header = QStringLiteral("Date"),
            .text = [](const R& r) { return fmt_local_datetime(r.created_at); },
            .value = [](const R& r) { return moment_value(r.created_at); } },
    };
}

// Order Date shows the text from report_local_date but sorts by the parsed moment, with 0 for a
// date that yields no valid one. A column added here also reaches purchase_report_columns, and
// with it the report's headers and cells.
std::vector<TableColumn<PurchaseOrderRow>> purchase_order_columns()
{
    using R = PurchaseOrderRow;
    return {
        { .header = QStringLiteral("PO Number"), .text = [](const R& r) { return r.po_number; } },
        { .header = QStringLiteral("Supplier"), .text = [](const R& r) { return r.supplier_name; } },
        { .header = QStringLiteral("Status"), .text = [](const R& r) { return r.status; } },
        { .header = QStringLiteral("Order Date"),
            .text = [](const R& r) { return report_local_date(r.order_date); },
            .value = [](const R& r) { return moment_value(from_db_datetime(r.order_date)); } },
        { .header = QStringLiteral("Items"),
            .kind = K::Count,
            .text = [](const R& r) { return count_text(r.items); },
            .value = [](const R& r) { return double(r.items); } },
    };
}

namespace {

std::vector<TableColumn<PurchaseOrderRow>> purchase_report_columns()
{
    // The shared columns keep indexes 0 to 4 and the order's value follows at index 5.
    std::vector<TableColumn<PurchaseOrderRow>> columns = purchase_order_columns();
    columns.push_back({ .header = QStringLiteral("Order Value"),
        .kind = K::Money,
        .text = [](const PurchaseOrderRow& r) { return fmt_money(r.value); },
        .value = [](const PurchaseOrderRow& r) { return r.value; } });
    return columns;
}

} // namespace

double shown_number(ColumnKind kind, double value)
{
    // NaN and the infinities are exported as 0, in step with shown_text_size, which measures them
    // as "0.00" or "0".
    if (!std::isfinite(value)) return 0;
    switch (kind) {
    case ColumnKind::Money:
        // A tie goes to the even digit: 0.125 becomes 0.12 and 0.375 becomes 0.38.
        return round_half_even(value, 2);
    case ColumnKind::Quantity: {
        // The six significant digits of the general format, through the shortest exact decimal form.
        char buf[64];
        // Printing and reading back leaves the number whose digits are shown: 1234.5678 prints as
        // 1234.57, and 1234567 prints as 1.23457e+06, which reads back as 1234570. `out` starts as
        // `value`, so a failed read would leave the number unrounded.
        const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6).ptr;
        double out = value;
        std::from_chars(buf, end, out);
        return out;
    }
    case ColumnKind::Count:
    case ColumnKind::Text:
        break;
    }
    return value;
}

int shown_text_size(ColumnKind kind, double value, qsizetype symbol_size)
{
    char buf[400]; // any finite double in fixed notation with two decimals
    switch (kind) {
    case ColumnKind::Money: {
        if (!std::isfinite(value)) return int(symbol_size) + 4; // "0.00"
        const auto end
            = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, 2).ptr;
        // The three characters taken off are the point and the two decimals. For 1234567.5 the
        // buffer holds 1234567.50, ten characters with seven integer digits, so (7 - 1) / 3 adds 2
        // group separators and the size is 12 plus the symbol; three digits add none. The minus
        // sign is counted separately because fabs removed it.
        const int integer_digits = int(end - buf) - 3;
        return int(symbol_size) + (value < 0 ? 1 : 0) + int(end - buf) + (integer_digits - 1) / 3;
    }
    case ColumnKind::Quantity: {
        // Negative zero needs this branch too: it equals 0.0, but to_chars would write it as "-0",
        // two characters.
        if (!std::isfinite(value) || value == 0.0) return 1; // "0"
        return int(std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6).ptr - buf);
    }
    case ColumnKind::Count:
        // The cast selects the integer form, so the digits match count_text. Counts arrive as
        // doubles, which hold whole numbers exactly up to 2^53.
        return int(std::to_chars(buf, buf + sizeof buf, qint64(value)).ptr - buf);
    case ColumnKind::Text:
        break;
    }
    // Reached for Text only. make_table measures such cells from their formatted text and does not
    // call this function for them.
    return 0;
}

// The order is a contract with daily_sales_table: its kinds and both of its switches address these
// columns by position, so inserting a header means shifting all three. The same holds for the
// other literal lists down to inventory_headers.
QStringList daily_sales_headers()
{
    return list({ "Invoice", "Cashier", "Date/Time", "Subtotal", "Tax", "Total" });
}
QStringList top_products_headers()
{
    return list({ "Product", "Qty Sold", "Revenue", "Sale Count" });
}
QStringList sales_by_cashier_headers()
{
    return list({ "Cashier", "Sale Count", "Total Revenue" });
}
QStringList sales_by_customer_headers()
{
    return list({ "Customer", "Sale Count", "Total Revenue" });
}
QStringList sales_returns_headers()
{
    return list({ "Invoice", "Product", "Qty Returned", "Value", "Restocked", "Processed By", "Date" });
}
QStringList profit_loss_headers()
{
    return list({ "Product", "Qty Sold", "Revenue", "COGS", "Gross Profit" });
}
QStringList inventory_headers()
{
    return list({ "SKU", "Name", "Stock Qty", "Cost Price", "Stock Value" });
}
// This and the next two functions take their headers from the declared columns, the same source
// column_table uses, so headers and cells can't drift apart.
QStringList purchase_report_headers()
{
    return headers_of(purchase_report_columns());
}
QStringList purchase_returns_headers()
{
    return headers_of(purchase_return_columns());
}
QStringList expenses_headers()
{
    return headers_of(expense_columns());
}

ReportTable daily_sales_table(std::shared_ptr<const DailySalesReport> report)
{
    // The aliasing constructor makes a pointer to the rows that shares ownership of the whole
    // report: nothing is copied, and the report lives as long as a closure holds it. A null report
    // gives a null pointer, which make_table treats as no rows. The other tables built from a
    // report struct do the same.
    auto rows = std::shared_ptr<const std::vector<DailySaleRow>>(report, report ? &report->rows : nullptr);
    // One LocalTimeFormat serves the whole table: the lambda is copied into both the cell and the
    // text_size closure, and the copies share it.
    auto local = std::make_shared<const LocalTimeFormat>();
    return make_table(
        daily_sales_headers(), { K::Text, K::Text, K::Text, K::Money, K::Money, K::Money }, rows,
        [local](const DailySaleRow& r, int c) -> QString {
            switch (c) {
            case 0:
                return r.invoice_no;
            case 1:
                return r.cashier;
            case 2:
                return local->datetime(r.created_at);
            case 3:
                return fmt_money(r.subtotal);
            case 4:
                return fmt_money(r.tax);
            case 5:
                return fmt_money(r.total);
            }
            return {};
        },
        [](const DailySaleRow& r, int c) -> double {
            switch (c) {
            case 3:
                return r.subtotal;
            case 4:
                return r.tax;
            case 5:
                return r.total;
            }
            // Reached only for Text columns, which make_table filters out before calling; the same
            // goes for the final return of the other number switches.
            return 0;
        },
        [](const DailySaleRow& r) { return r.id; });
}

// The rows come as a shared vector of their own rather than inside a report struct, so the pointer
// is passed on directly.
ReportTable top_products_table(std::shared_ptr<const std::vector<TopProductRow>> rows)
{
    return make_table(
        top_products_headers(), { K::Text, K::Quantity, K::Money, K::Count }, rows,
        [](const TopProductRow& r, int c) -> QString {
            switch (c) {
            case 0:
                return r.name;
            case 1:
                return fmt_general(r.qty);
            case 2:
                return fmt_money(r.revenue);
            case 3:
                return count_text(r.line_count);
            }
            return {};
        },
        [](const TopProductRow& r, int c) -> double {
            switch (c) {
            case 1:
                return r.qty;
            case 2:
                return r.revenue;
            case 3:
                return double(r.line_count);
            }
            return 0;
        },
        no_id<TopProductRow>);
}

namespace {

// Sales by cashier and by customer share row type, kinds and cells. Only the header list differs,
// and it must hold three entries in the order name, count, total.
ReportTable group_table(QStringList headers, std::shared_ptr<const std::vector<SalesGroupRow>> rows)
{
    return make_table(
        std::move(headers), { K::Text, K::Count, K::Money }, rows,
        [](const SalesGroupRow& r, int c) -> QString {
            switch (c) {
            case 0:
                return r.name;
            case 1:
                return count_text(r.sale_count);
            case 2:
                return fmt_money(r.total);
            }
            return {};
        },
        [](const SalesGroupRow& r, int c) -> double {
            switch (c) {
            case 1:
                return double(r.sale_count);
            case 2:
                return r.total;
            }
            return 0;
        },
        no_id<SalesGroupRow>);
}

} // namespace

ReportTable sales_by_cashier_table(std::shared_ptr<const std::vector<SalesGroupRow>> rows)
{
    return group_table(sales_by_cashier_headers(), std::move(rows));
}

ReportTable sales_by_customer_table(std::shared_ptr<const std::vector<SalesGroupRow>> rows)
{
    return group_table(sales_by_customer_headers(), std::move(rows));
}

// A row's id is that of the sale the goods came from, not of the return, so two returns of one
// sale carry the same id; a return without a sale gives 0.
ReportTable sales_returns_table(std::shared_ptr<const SalesReturnsReport> report)
{
    auto rows = std::shared_ptr<const std::vector<SalesReturnRow>>(report, report ? &report->rows : nullptr);
    auto local = std::make_shared<const LocalTimeFormat>();
    return make_table(
        sales_returns_headers(), { K::Text, K::Text, K::Quantity, K::Money, K::Text, K::Text, K::Text }, rows,
        [local](const SalesReturnRow& r, int c) -> QString {
            switch (c) {
            case 0:
                return r.invoice_no;
            case 1:
                return r.product;
            case 2:
                return fmt_general(r.qty);
            case 3:
                return fmt_money(r.value);
            case 4:
                return r.restocked ? QStringLiteral("Yes") : QStringLiteral("No");
            case 5:
                return r.processed_by;
            case 6:
                // The stored time is parsed each time this cell is formatted or measured, so
                // building the table costs nothing per row.
                return local->datetime(DbTime::parse(r.created_at));
            }
            return {};
        },
        [](const SalesReturnRow& r, int c) -> double {
            switch (c) {
            case 2:
                return r.qty;
            case 3:
                return r.value;
            }
            return 0;
        },
        [](const SalesReturnRow& r) { return r.sale_id.value_or(0); });
}

// COGS and gross profit are read from the row as they stand, not worked out again from rounded
// cells.
ReportTable profit_loss_table(std::shared_ptr<const ProfitLossReport> report)
{
    auto rows = std::shared_ptr<const std::vector<ProfitLossRow>>(report, report ? &report->rows : nullptr);
    return make_table(
        profit_loss_headers(), { K::Text, K::Quantity, K::Money, K::Money, K::Money }, rows,
        [](const ProfitLossRow& r, int c) -> QString {
            switch (c) {
            case 0:
                return r.name;
            case 1:
                return fmt_general(r.qty);
            case 2:
                return fmt_money(r.revenue);
            case 3:
                return fmt_money(r.cogs);
            case 4:
                return fmt_money(r.gross_profit);
            }
            return {};
        },
        [](const ProfitLossRow& r, int c) -> double {
            switch (c) {
            case 1:
                return r.qty;
            case 2:
                return r.revenue;
            case 3:
                return r.cogs;
            case 4:
                return r.gross_profit;
            }
            return 0;
        },
        no_id<ProfitLossRow>);
}

// Stock value comes from the row instead of being multiplied here, so cell text and exported
// number rest on the same stored figure.
ReportTable inventory_table(std::shared_ptr<const InventoryReport> report)
{
    auto rows = std::shared_ptr<const std::vector<InventoryRow>>(report, report ? &report->rows : nullptr);
    return make_table(
        inventory_headers(), { K::Text, K::Text, K::Quantity, K::Money, K::Money }, rows,
        [](const InventoryRow& r, int c) -> QString {
            switch (c) {
            case 0:
                return r.sku;
            case 1:
                return r.name;
            case 2:
                return fmt_general(r.stock_qty);
            case 3:
                return fmt_money(r.cost_price);
            case 4:
                return fmt_money(r.value);
            }
            return {};
        },
        [](const InventoryRow& r, int c) -> double {
            switch (c) {
            case 2:
                return r.stock_qty;
            case 3:
                return r.cost_price;
            case 4:
                return r.value;
            }
            return 0;
        },
        no_id<InventoryRow>);
}

// Each row keeps its purchase order's id, unlike the two tables that follow, which pass no_id.
ReportTable purchase_report_table(std::shared_ptr<const PurchaseReport> report)
{
    auto rows
        = std::shared_ptr<const std::vector<PurchaseOrderRow>>(report, report ? &report->rows : nullptr);
    return column_table(purchase_report_columns(), rows, [](const PurchaseOrderRow& r) { return r.id; });
}

ReportTable purchase_returns_table(std::shared_ptr<const PurchaseReturnsReport> report)
{
    auto rows
        = std::shared_ptr<const std::vector<PurchaseReturnRow>>(report, report ? &report->rows : nullptr);
    return column_table(purchase_return_columns(), rows, no_id<PurchaseReturnRow>);
}

// Headers, kinds, texts and numbers all come from expense_columns, so a column is changed there
// alone.
ReportTable expenses_table(std::shared_ptr<const ExpensesReport> report)
{
    auto rows = std::shared_ptr<const std::vector<ExpenseRow>>(report, report ? &report->rows : nullptr);
    return column_table(expense_columns(), rows, no_id<ExpenseRow>);
}

} // namespace pos
