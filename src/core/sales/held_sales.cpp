/*
 * Parks a cart in the database and brings it back later. hold_cart writes a header row and one
 * item row per line, list_held_sales summarises the headers, and resume_held_sale deletes both
 * kinds of row while rebuilding the cart from them, so a held sale can be resumed once.
 * delete_held_sale discards one without rebuilding it.
 */
#include "core/sales/held_sales.h"

#include "core/db/database.h"
#include "core/db/loaders.h"
#include "core/db/unit_of_work.h"

#include <algorithm>

namespace pos {

qint64 hold_cart(
    qint64 cashier_id, const QString& label, double overall_discount_pct, const std::vector<CartLine>& lines)
{
    Session s = get_session();
    // discount_total holds the overall discount as a percentage; resume_in reads it back into
    // overall_discount_pct.
    const qint64 held_id = s.insert("held_sales",
        { { "cashier_id", cashier_id }, { "label", opt_text(label.trimmed()) },
            { "discount_total", overall_discount_pct } });
    // Of each line only the product id and quantity are kept, so a resumed line is priced from the
    // product as it stands when resumed. The rows are inserted in cart order, which resume_in
    // relies on.
    for (const CartLine& line : lines)
        s.insert("held_sale_items",
            { { "held_sale_id", held_id }, { "product_id", line.product.id }, { "qty", line.qty } });
    s.commit();
    return held_id;
}

std::vector<HeldSaleSummary> list_held_sales()
{
    Session s = get_session();
    // The left join keeps a held sale whose cashier no longer exists; its cashier name is then
    // empty.
    Query q = s.query(
        QStringLiteral("SELECT h.*, u.name AS cashier_name,"
                       " (SELECT COUNT(*) FROM held_sale_items i WHERE i.held_sale_id = h.id) AS item_count"
                       " FROM held_sales h LEFT JOIN users u ON u.id = h.cashier_id"
                       " ORDER BY h.created_at DESC, h.id DESC"));
    std::vector<HeldSaleSummary> out;
    while (q.next()) {
        const HeldSale h = held_sale_from_row(q);
        HeldSaleSummary row;
        row.id = h.id;
        row.label = h.label && !h.label->isEmpty() ? *h.label : QStringLiteral("(no label)");
        row.cashier_name = q.value("cashier_name").toString();
        row.created_at = h.created_at;
        row.item_count = q.value("item_count").toLongLong();
        out.push_back(std::move(row));
    }
    return out;
}

namespace {

// Consumes the held sale, in the unit of work's transaction.
std::optional<ResumedSale> resume_in(Session& s, qint64 id)
{
    ResumedSale resumed;
    // Deleting first opens the write transaction, so the held sale is read, consumed and priced at one
    // moment: a second program resuming the same held sale finds it gone instead of duplicating it.
    {
        Query h
            = s.query(QStringLiteral("DELETE FROM held_sales WHERE id = ? RETURNING discount_total"), { id });
        if (!h.next()) return std::nullopt;
        const QVariant pct = h.value(0);
        resumed.overall_discount_pct = pct.isNull() ? 0.0 : pct.toDouble();
        // Steps the statement to its end, so that this DELETE is finished before the next one
        // runs.
        while (h.next()) { }
    }
    std::vector<HeldSaleItem> items;
    {
        Query q = s.query(
            QStringLiteral("DELETE FROM held_sale_items WHERE held_sale_id = ? RETURNING *"), { id });
        while (q.next())
            items.push_back(held_sale_item_from_row(q));
    }
    // RETURNING gives no order; the items were written in cart order, so their ids keep it.
    std::sort(
        items.begin(), items.end(), [](const HeldSaleItem& a, const HeldSaleItem& b) { return a.id < b.id; });
    for (const HeldSaleItem& item : items) {
        // Lines without a product, or whose product is gone or inactive, are dropped, so the
        // resumed cart can be shorter than the held one, or even empty.
        if (!item.product_id) continue;
        std::optional<Product> p = load_product(s, *item.product_id);
        if (!p || !p->is_active) continue;
        resumed.lines.emplace_back(std::move(*p), item.qty);
    }
    return resumed;
}

} // namespace

std::optional<ResumedSale> resume_held_sale(qint64 id)
{
    return run_unit_of_work([&](Session& s) { return resume_in(s, id); });
}

bool delete_held_sale(qint64 id)
{
    Session s = get_session();
    s.exec(QStringLiteral("DELETE FROM held_sale_items WHERE held_sale_id = ?"), { id });
    // The count of deleted headers tells whether the held sale was there: a second call with the
    // same id returns false.
    const bool existed = s.exec(QStringLiteral("DELETE FROM held_sales WHERE id = ?"), { id }) > 0;
    s.commit();
    return existed;
}

} // namespace pos
