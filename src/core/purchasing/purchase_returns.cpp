/*
 * Records goods sent back to a supplier and lists past returns. A return touches three tables in
 * one unit of work: the product's stock falls, the ledger gets the matching negative change, and
 * the return itself is stored. A throw at any step abandons all three.
 */
#include "core/purchasing/purchase_returns.h"

#include "core/db/database.h"
#include "core/db/datetime.h"
#include "core/db/unit_of_work.h"
#include "core/error.h"

#include <cmath>

namespace pos {

double purchase_return_total(const PurchaseReturnRow& row)
{
    // Two finite factors can still overflow: 1e200 times 1e200 is infinite and so counts as 0.
    const double total = row.qty * row.unit_cost;
    return std::isfinite(total) ? total : 0.0;
}

std::vector<PurchaseReturnRow> list_purchase_returns()
{
    std::vector<PurchaseReturnRow> out;
    Session s = get_session();
    Query q = s.query(QStringLiteral("SELECT r.id, s.name, p.name, r.qty, r.unit_cost, r.created_at"
                                     " FROM purchase_returns r"
                                     " LEFT JOIN suppliers s ON s.id = r.supplier_id"
                                     " LEFT JOIN products p ON p.id = r.product_id"
                                     " ORDER BY r.created_at DESC, r.id DESC"));
    while (q.next())
        out.push_back({ q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
            q.value(3).toDouble(), q.value(4).toDouble(), from_db_datetime(q.value(5)) });
    return out;
}

qint64 record_purchase_return(const NewPurchaseReturn& ret)
{
    // The negated test also refuses NaN, and it runs before any session is opened.
    if (!(ret.qty > 0))
        throw InputError(
            QStringLiteral("Invalid Quantity"), QStringLiteral("Quantity must be greater than zero."));
    const QString reason = ret.reason.trimmed();
    const QString now = utc_now_db();
    return run_unit_of_work([&](Session& s) {
        const int changed = s.exec(
            QStringLiteral("UPDATE products SET stock_qty = COALESCE(stock_qty, 0) - ? WHERE id = ?"),
            { ret.qty, ret.product_id });
        // No row matched means the product is gone; throwing here keeps a ledger row or return
        // from being written for it.
        if (changed == 0) throw DbError(QStringLiteral("product %1 no longer exists").arg(ret.product_id));
        // Stock is not checked first: returning 3 from a stock of 2 leaves -1, and the ledger
        // still records -3.
        s.insert("inventory_ledger",
            { { "product_id", ret.product_id }, { "change_qty", -ret.qty },
                { "reason", QStringLiteral("purchase_return") },
                { "notes", reason.isEmpty() ? QStringLiteral("purchase return") : reason },
                { "created_at", now } });
        return s.insert("purchase_returns",
            { { "supplier_id", ret.supplier_id }, { "product_id", ret.product_id }, { "qty", ret.qty },
                { "unit_cost", ret.unit_cost }, { "reason", opt_text(reason) },
                { "created_by_id", opt(ret.created_by_id) }, { "created_at", now } });
    });
}

} // namespace pos
