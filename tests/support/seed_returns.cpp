/*
 * Adds sales with a chosen time and customer on top of add_sale, bare return rows, and two helpers
 * that run or read a single statement.
 */
#include "support/seed_returns.h"

#include "core/db/database.h"
#include "core/db/datetime.h"
#include "support/seed.h"

namespace pos::test {

qint64 add_sale_at(const QString& invoice_no, const std::vector<std::pair<qint64, double>>& lines,
    std::optional<qint64> cashier_id, const QVariant& customer_name, const QString& created_at)
{
    const qint64 id = add_sale(invoice_no, lines, cashier_id);
    // add_sale has already committed, so this is a second session. Only the sales row is redated;
    // its ledger rows keep the time of the call.
    run_sql(QStringLiteral("UPDATE sales SET customer_name = ?, created_at = ? WHERE id = ?"),
        { customer_name, created_at, id });
    return id;
}

std::vector<qint64> sale_line_ids(qint64 sale_id)
{
    Session s = get_session();
    Query q = s.query(QStringLiteral("SELECT id FROM sale_items WHERE sale_id = ? ORDER BY id"), { sale_id });
    std::vector<qint64> out;
    while (q.next())
        out.push_back(q.value(0).toLongLong());
    return out;
}

qint64 add_return_row(qint64 sale_id, const QVariant& sale_item_id, qint64 product_id, double qty)
{
    Session s = get_session();
    // Only the return itself is stored: neither stock nor ledger changes, which fits restocked
    // being false.
    const qint64 id = s.insert("returns",
        { { "sale_id", sale_id }, { "sale_item_id", sale_item_id }, { "product_id", product_id },
            { "qty", qty }, { "restocked", false }, { "created_at", utc_now_db() } });
    s.commit();
    return id;
}

void run_sql(const QString& sql, const QVariantList& binds)
{
    Session s = get_session();
    s.exec(sql, binds);
    s.commit();
}

QVariant sql_value(const QString& sql, const QVariantList& binds)
{
    Session s = get_session();
    // Nothing is committed here, so statements that change rows belong in run_sql.
    return s.scalar(sql, binds);
}

} // namespace pos::test
