#include "core/returns/sales_returns.h"

#include "core/db/datetime.h"
#include "core/returns/refund.h"
#include "core/shifts/shifts.h"

#include <algorithm>

namespace pos {

namespace {

// Sums of fractional quantities carry binary rounding; a remainder this small is nothing left.
constexpr double QTY_EPSILON = 1e-9;

// What has come back of one line by the loading rule, leaving out the return row `except_id` (the one
// being written).
double returned_for_line(Session& s, const SaleItem& item, qint64 except_id)
{
    const double own = s.scalar(QStringLiteral("SELECT COALESCE(SUM(qty), 0) FROM returns "
                                               "WHERE sale_id = ? AND sale_item_id = ? AND id <> ?"),
                            { opt(item.sale_id), item.id, except_id })
                           .toDouble();
    if (own != 0.0 || !item.product_id) return own;
    const QVariant by_product
        = s.scalar(QStringLiteral("SELECT SUM(qty) FROM returns WHERE sale_id = ? "
                                  "AND sale_item_id IS NULL AND product_id = ? AND id <> ?"),
            { opt(item.sale_id), *item.product_id, except_id });
    return by_product.isNull() ? 0.0 : by_product.toDouble();
}

std::optional<SaleItem> read_sale_item(Session& s, qint64 id)
{
    Query q = s.query(QStringLiteral("SELECT * FROM sale_items WHERE id = ?"), { id });
    if (!q.next()) return std::nullopt;
    return sale_item_from_row(q);
}

} // namespace

std::vector<SaleMatch> search_sales(const QString& text, int limit)
{
    std::vector<SaleMatch> out;
    if (text.isEmpty() || limit <= 0) return out;
    Session s = get_session();
    // Newest first through the created_at index, so a common text stops after the first few thousand
    // sales; pos_contains matches every character literally. The cashiers' names are matched once in the
    // small users table, so the scan over the sales reads no user row for a sale that does not match.
    Query q = s.query(
        QStringLiteral("SELECT s.id, s.invoice_no, s.customer_name, u.name, s.created_at, s.grand_total "
                       "FROM sales s LEFT JOIN users u ON u.id = s.cashier_id "
                       "WHERE pos_contains(s.invoice_no, ?1) OR pos_contains(s.customer_name, ?1) "
                       "OR s.cashier_id IN (SELECT id FROM users WHERE pos_contains(name, ?1)) "
                       "ORDER BY s.created_at DESC, s.id DESC LIMIT ?2"),
        { text, limit });
    while (q.next()) {
        SaleMatch m;
        m.id = q.value(0).toLongLong();
        m.invoice_no = q.value(1).toString();
        if (!q.value(2).isNull()) m.customer_name = q.value(2).toString();
        m.cashier_name = q.value(3).toString();
        m.created_at = from_db_datetime(q.value(4));
        m.grand_total = q.value(5).toDouble();
        out.push_back(std::move(m));
    }
    return out;
}

std::optional<LoadedSale> load_sale(qint64 sale_id)
{
    Session s = get_session();
    LoadedSale out;
    {
        Query q = s.query(QStringLiteral("SELECT * FROM sales WHERE id = ?"), { sale_id });
        if (!q.next()) return std::nullopt;
        out.sale = sale_from_row(q);
    }
    if (out.sale.cashier_id)
        out.cashier_name
            = s.scalar(QStringLiteral("SELECT name FROM users WHERE id = ?"), { *out.sale.cashier_id })
                  .toString();

    std::map<qint64, double> by_line;
    std::map<qint64, double> by_product;
    {
        Query q
            = s.query(QStringLiteral("SELECT sale_item_id, product_id, qty FROM returns WHERE sale_id = ?"),
                { sale_id });
        while (q.next()) {
            const double qty = q.value(2).toDouble();
            if (!q.value(0).isNull())
                by_line[q.value(0).toLongLong()] += qty;
            else if (!q.value(1).isNull())
                by_product[q.value(1).toLongLong()] += qty;
        }
    }

    Query q = s.query(QStringLiteral("SELECT si.*, p.name AS product_name FROM sale_items si "
                                     "LEFT JOIN products p ON p.id = si.product_id WHERE si.sale_id = ? "
                                     "ORDER BY si.id"),
        { sale_id });
    while (q.next()) {
        ReturnableLine line;
        line.item = sale_item_from_row(q);
        line.product_name = q.value("product_name").toString();
        const auto own = by_line.find(line.item.id);
        line.returned = own == by_line.end() ? 0.0 : own->second;
        if (line.returned == 0.0 && line.item.product_id) {
            const auto older = by_product.find(*line.item.product_id);
            if (older != by_product.end()) line.returned = older->second;
        }
        line.remaining = remaining_qty(line.item.qty, line.returned);
        out.returned_by_item[line.item.id] = line.returned;
        out.lines.push_back(std::move(line));
    }
    return out;
}

std::optional<SaleItem> load_sale_item(qint64 sale_item_id)
{
    Session s = get_session();
    return read_sale_item(s, sale_item_id);
}

double remaining_qty(double sold, double returned)
{
    const double left = sold - returned;
    return left <= QTY_EPSILON ? 0.0 : left;
}

ReturnResult record_return(const ReturnRequest& request)
{
    if (!(request.qty > 0.0)) throw Error("The quantity to return must be above zero.");
    Session s = get_session();
    std::optional<SaleItem> item = read_sale_item(s, request.sale_item_id);
    if (!item) throw Error("This sale line no longer exists.");
    const double refund = refund_due(s, *item, request.qty);

    // The return row is the first write: from here on this session holds the write lock, so the check
    // below sees every return committed before it and no other can slip in until the commit.
    const qint64 return_id = s.insert("returns",
        { { "sale_id", opt(item->sale_id) }, { "sale_item_id", item->id },
            { "product_id", opt(item->product_id) }, { "qty", request.qty },
            { "reason", opt_text(request.reason) }, { "restocked", request.restock },
            { "created_by_id", request.user_id }, { "created_at", utc_now_db() },
            { "refund_amount", refund } });
    // The refund is paid from the recording user's drawer when they have a shift open.
    attach_to_open_shift(s, "returns", return_id, request.user_id);
    item = read_sale_item(s, request.sale_item_id);
    if (!item) throw Error("This sale line no longer exists.");
    ReturnResult result;
    result.remaining = remaining_qty(item->qty, returned_for_line(s, *item, return_id));
    if (result.remaining <= 0.0) {
        result.outcome = ReturnOutcome::AlreadyReturned;
        return result; // the session rolls back
    }
    if (request.qty > result.remaining + QTY_EPSILON) {
        result.outcome = ReturnOutcome::QuantityChanged;
        return result;
    }

    if (request.restock && item->product_id) {
        // Inactive products are restocked alike; a product deleted since the sale has no stock to raise.
        const int changed = s.exec(
            QStringLiteral("UPDATE products SET stock_qty = COALESCE(stock_qty, 0) + ? WHERE id = ?"),
            { request.qty, *item->product_id });
        if (changed == 1)
            s.insert("inventory_ledger",
                { { "product_id", *item->product_id }, { "change_qty", request.qty },
                    { "reason", QStringLiteral("return") }, { "reference_id", opt(item->sale_id) },
                    { "notes",
                        request.reason.isEmpty() ? QStringLiteral("customer return") : request.reason } });
    }
    s.commit();
    result.return_id = return_id;
    result.refund = refund;
    return result;
}

} // namespace pos
