#include "core/returns/sales_returns.h"

#include "core/app/quantities.h"
#include "core/db/datetime.h"
#include "core/db/unit_of_work.h"
#include "core/returns/refund.h"
#include "core/shifts/shifts.h"

#include <algorithm>
#include <cmath>

namespace pos {

namespace {

struct LineQty {
    qint64 id = 0;
    std::optional<qint64> product_id;
    double qty = 0.0;
};

// What has come back of each line of a sale, leaving out the return row `except_id` (the one being
// written). Returns naming a line count for it. Older returns name only a product: they count against
// that product's lines in line order, each line taking no more than is left on it, whatever other returns
// exist, so no line shows more returned than was sold.
std::map<qint64, double> returned_by_line(Session& s, qint64 sale_id, qint64 except_id = 0)
{
    std::vector<LineQty> lines;
    {
        Query q = s.query(
            QStringLiteral("SELECT id, product_id, qty FROM sale_items WHERE sale_id = ? ORDER BY id"),
            { sale_id });
        while (q.next())
            lines.push_back({ q.value(0).toLongLong(),
                q.value(1).isNull() ? std::nullopt : std::optional(q.value(1).toLongLong()),
                q.value(2).toDouble() });
    }
    std::map<qint64, double> by_line;
    std::map<qint64, double> by_product;
    {
        Query q = s.query(
            QStringLiteral("SELECT sale_item_id, product_id, qty FROM returns WHERE sale_id = ? AND id <> ?"),
            { sale_id, except_id });
        while (q.next()) {
            const double qty = q.value(2).toDouble();
            if (!q.value(0).isNull())
                by_line[q.value(0).toLongLong()] += qty;
            else if (!q.value(1).isNull())
                by_product[q.value(1).toLongLong()] += qty;
        }
    }
    std::map<qint64, double> out;
    for (const LineQty& line : lines) {
        double returned = by_line[line.id];
        if (line.product_id) {
            const auto older = by_product.find(*line.product_id);
            if (older != by_product.end() && older->second > 0.0) {
                const double taken = std::min(older->second, qty_left(line.qty, returned));
                returned += taken;
                older->second -= taken;
            }
        }
        out[line.id] = returned;
    }
    return out;
}

// What has come back of one line (see returned_by_line).
double returned_for_line(Session& s, const SaleItem& item, qint64 except_id)
{
    if (!item.sale_id)
        return s
            .scalar(QStringLiteral(
                        "SELECT COALESCE(SUM(qty), 0) FROM returns WHERE sale_item_id = ? AND id <> ?"),
                { item.id, except_id })
            .toDouble();
    return returned_by_line(s, *item.sale_id, except_id)[item.id];
}

// Whether the quantity dialog cannot tell `qty` from what is left: within half its last step of it, or its
// smallest quantity when less than one step is left (0.740741 kg is offered as 0.741, 0.0004 as 0.001).
bool returns_what_is_left(double qty, double left)
{
    const double step = std::pow(10.0, -RETURN_QTY_DECIMALS);
    const double slack = QTY_TOLERANCE * std::max(1.0, left);
    if (std::fabs(qty - left) <= step / 2 + slack) return true;
    return left < step && qty >= left && qty <= step + slack;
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

    const std::map<qint64, double> returned = returned_by_line(s, sale_id);

    Query q = s.query(QStringLiteral("SELECT si.*, p.name AS product_name FROM sale_items si "
                                     "LEFT JOIN products p ON p.id = si.product_id WHERE si.sale_id = ? "
                                     "ORDER BY si.id"),
        { sale_id });
    while (q.next()) {
        ReturnableLine line;
        line.item = sale_item_from_row(q);
        line.product_name = q.value("product_name").toString();
        const auto it = returned.find(line.item.id);
        line.returned = it == returned.end() ? 0.0 : it->second;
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
    return qty_left(sold, returned);
}

namespace {

// The return's writes, in the unit of work's transaction; a refusal rolls them back.
ReturnResult record_return_in(Session& s, const ReturnRequest& request)
{
    s.write_lock("returns");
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
        s.rollback();
        return result;
    }
    double qty = request.qty;
    if (returns_what_is_left(qty, result.remaining)) {
        qty = result.remaining;
        s.exec(QStringLiteral("UPDATE returns SET qty = ? WHERE id = ?"), { qty, return_id });
    }
    if (qty_exceeds(qty, result.remaining)) {
        result.outcome = ReturnOutcome::QuantityChanged;
        s.rollback();
        return result;
    }

    if (request.restock && item->product_id) {
        // Inactive products are restocked alike; a product deleted since the sale has no stock to raise.
        const int changed = s.exec(
            QStringLiteral("UPDATE products SET stock_qty = COALESCE(stock_qty, 0) + ? WHERE id = ?"),
            { qty, *item->product_id });
        if (changed == 1)
            s.insert("inventory_ledger",
                { { "product_id", *item->product_id }, { "change_qty", qty },
                    { "reason", QStringLiteral("return") }, { "reference_id", opt(item->sale_id) },
                    { "notes",
                        request.reason.isEmpty() ? QStringLiteral("customer return") : request.reason } });
    }
    result.return_id = return_id;
    result.refund = refund;
    return result;
}

} // namespace

ReturnResult record_return(const ReturnRequest& request)
{
    if (!(request.qty > 0.0)) throw Error("The quantity to return must be above zero.");
    return run_unit_of_work([&](Session& s) { return record_return_in(s, request); });
}

} // namespace pos
