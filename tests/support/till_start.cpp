/*
 * Reads a till's starting state from the database through one session and derives its clock from
 * the highest stored invoice number.
 */
#include "support/till_start.h"

#include "core/db/database.h"
#include "core/db/loaders.h"

namespace pos::test {

TillStart load_till_start(size_t min_products)
{
    TillStart out;
    out.clock = QDateTime(QDate(2024, 6, 1), QTime(10, 0, 0), Qt::LocalTime);
    Session s = get_session();
    Query q = s.query(QStringLiteral("SELECT id FROM products WHERE is_active = 1 ORDER BY id"));
    std::vector<qint64> ids;
    while (q.next())
        ids.push_back(q.value(0).toLongLong());
    for (qint64 id : ids)
        out.products.push_back(*load_product(s, id));
    out.cashier_id = s.scalar(QStringLiteral("SELECT id FROM users WHERE name = 'Cashier'")).toLongLong();
    const QString last = s.scalar(QStringLiteral("SELECT MAX(invoice_no) FROM sales")).toString();
    // Skips a four-character prefix and parses the rest: 20240601100000 gives 10:00:01 on that
    // day. MAX compares text, which matches time order because the digits have a fixed width.
    if (!last.isEmpty())
        out.clock = QDateTime::fromString(last.mid(4), QStringLiteral("yyyyMMddHHmmss")).addSecs(1);
    if (out.products.size() < min_products)
        throw DbError(QStringLiteral("the crash test needs at least %1 products").arg(min_products));
    return out;
}

} // namespace pos::test
