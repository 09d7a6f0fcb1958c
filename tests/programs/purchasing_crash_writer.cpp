// Creates purchase orders, receives them in one or two receipts and records purchase returns in an endless
// loop on the pos.db of the folder given as the argument, for the crash test, which kills it at random
// moments. With s the order number's seconds, an order has 1 + s % 5 lines (line i orders 10 + i of
// product i at cost 1 + i); the first receipt takes i + 1 of every line, and on even seconds a second
// receipt takes the rest; then one unit of product s % 5 goes back to the supplier.
#include "core/app/app_paths.h"
#include "core/app/clock.h"
#include "core/db/database.h"
#include "core/purchasing/purchase_orders.h"
#include "core/purchasing/purchase_returns.h"

#include <cstdio>

using namespace pos;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: purchasing_crash_writer <application folder>\n");
        return 2;
    }
    try {
        set_app_dir_for_tests(QString::fromLocal8Bit(argv[1]));
        std::vector<qint64> products;
        qint64 supplier_id = 0;
        QDateTime start(QDate(2024, 6, 1), QTime(10, 0, 0), Qt::LocalTime);
        {
            Session s = get_session();
            Query q = s.query(QStringLiteral("SELECT id FROM products WHERE is_active = 1 ORDER BY id"));
            while (q.next())
                products.push_back(q.value(0).toLongLong());
            supplier_id = s.scalar(QStringLiteral("SELECT MIN(id) FROM suppliers")).toLongLong();
            // Continue one second after the last stored order so numbers stay unique across restarts.
            const QString last
                = s.scalar(QStringLiteral("SELECT MAX(po_number) FROM purchase_orders")).toString();
            if (!last.isEmpty())
                start = QDateTime::fromString(last.mid(3), QStringLiteral("yyyyMMddHHmmss")).addSecs(1);
        }
        if (products.size() < 5 || supplier_id == 0)
            throw DbError("the crash test needs five products and a supplier");
        Clock::set_fixed(start);
        std::printf("ready\n");
        std::fflush(stdout);

        for (;;) {
            const int sec = Clock::now_local().time().second();
            NewPurchaseOrder order;
            order.supplier_id = supplier_id;
            for (int i = 0; i < 1 + sec % 5; ++i)
                order.lines.push_back({ products[size_t(i)], QString(), 10.0 + i, 1.0 + i });
            const CreatedPo po = create_purchase_order(order);

            std::vector<ReceiveQuantity> first, rest;
            {
                Session s = get_session();
                Query q = s.query(
                    QStringLiteral(
                        "SELECT id, qty_ordered FROM purchase_order_items WHERE po_id = ? ORDER BY id"),
                    { po.id });
                for (int i = 0; q.next(); ++i) {
                    first.push_back({ q.value(0).toLongLong(), double(i + 1) });
                    rest.push_back({ q.value(0).toLongLong(), q.value(1).toDouble() - (i + 1) });
                }
            }
            receive_purchase_order(po.id, first);
            if (sec % 2 == 0) receive_purchase_order(po.id, rest);

            NewPurchaseReturn ret;
            ret.supplier_id = supplier_id;
            ret.product_id = products[size_t(sec % 5)];
            ret.qty = 1.0;
            ret.unit_cost = 2.0;
            ret.reason = sec % 3 ? QStringLiteral("damaged") : QString();
            record_purchase_return(ret);
            Clock::advance_ms(1000);
        }
    } catch (const Error& e) {
        std::fprintf(stderr, "purchasing_crash_writer: %s\n", e.what());
        return 1;
    }
}
