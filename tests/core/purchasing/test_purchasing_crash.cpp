// Kills a process that receives purchase orders and records purchase returns at random moments, and checks
// that stock, ledger, order lines and statuses on disk agree.
#include "core/db/database.h"
#include "core/purchasing/po_status.h"
#include "support/app_fixture.h"
#include "support/kill_loop.h"
#include "support/seed.h"
#include "support/seed_purchasing.h"

#include <QFileInfo>
#include <QtTest>
#include <map>

using namespace pos;

namespace {

constexpr int KILLS = 22;
constexpr int PRODUCTS = 5;

// POS_BINARY_DIR has to be defined by the build as a string literal, because it is joined with the
// path at compile time.
QString writer_path()
{
    return QStringLiteral(POS_BINARY_DIR "/tests/purchasing_crash_writer");
}

// Returns the first value of the query as a whole number. A SUM over no rows is NULL in SQL, so
// queries that may find nothing wrap it in COALESCE.
qint64 count(Session& s, const char* sql)
{
    return s.scalar(QString::fromLatin1(sql)).toLongLong();
}

} // namespace

class TestPurchasingCrash : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killed_writer_leaves_consistent_stock()
    {
        QVERIFY2(QFileInfo::exists(writer_path()), "build the purchasing_crash_writer target first");
        test::TempApp app;
        // The opening stock of 100 must have its own ledger row, or the comparison of stock with
        // the ledger sum below would be off by 100.
        for (int i = 0; i < PRODUCTS; ++i)
            test::add_product(
                { .name = QStringLiteral("P%1").arg(i), .cost_price = 0.5, .stock_qty = 100.0 });
        test::add_supplier(QStringLiteral("Supplier"));
        // Lets go of this process's connections before the separate writer process opens the same
        // database.
        close_all_connections();

        const test::KillLoopResult killed = test::kill_writer_repeatedly(writer_path(), app.dir(), KILLS);
        QVERIFY2(killed.error.isEmpty(), qPrintable(killed.error));

        // Opened only after the last kill, so the checks read what a restarted program would find
        // on disk.
        Session s = get_session();
        QCOMPARE(s.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        const qint64 orders = count(s, "SELECT COUNT(*) FROM purchase_orders");
        const qint64 receipts = count(s, "SELECT COUNT(*) FROM inventory_ledger WHERE reason = 'purchase'");
        const qint64 returns = count(s, "SELECT COUNT(*) FROM purchase_returns");
        qInfo("%lld orders, %lld purchase ledger rows, %lld returns", orders, receipts, returns);
        // Without orders and receipts the loops below would have nothing to compare and the test
        // would pass without proving much.
        QVERIFY(orders > 0 && receipts > 0);

        // Every product's stock equals the sum of its ledger rows.
        Query stock = s.query(
            QStringLiteral("SELECT p.name, p.stock_qty,"
                           " (SELECT SUM(change_qty) FROM inventory_ledger l WHERE l.product_id = p.id)"
                           " FROM products p"));
        int products = 0;
        while (stock.next()) {
            ++products;
            QVERIFY2(qAbs(stock.value(1).toDouble() - stock.value(2).toDouble()) < 1e-6,
                qPrintable(stock.value(0).toString()));
        }
        QCOMPARE(products, PRODUCTS);

        // Per order and product, what the lines received equals the order's "purchase" ledger rows.
        std::map<std::pair<qint64, qint64>, double> received, journalled;
        Query lines = s.query(QStringLiteral("SELECT po_id, product_id, SUM(qty_received) FROM "
                                             "purchase_order_items GROUP BY po_id, product_id"));
        while (lines.next())
            received[{ lines.value(0).toLongLong(), lines.value(1).toLongLong() }]
                = lines.value(2).toDouble();
        Query ledger
            = s.query(QStringLiteral("SELECT reference_id, product_id, SUM(change_qty) FROM inventory_ledger"
                                     " WHERE reason = 'purchase' GROUP BY reference_id, product_id"));
        while (ledger.next())
            journalled[{ ledger.value(0).toLongLong(), ledger.value(1).toLongLong() }]
                = ledger.value(2).toDouble();
        for (const auto& [key, qty] : received) {
            // A line that has received nothing has no ledger row, so a missing entry counts as 0.
            const double in_ledger = journalled.count(key) ? journalled[key] : 0.0;
            QVERIFY2(qAbs(qty - in_ledger) < 1e-6,
                qPrintable(QStringLiteral("order %1, product %2").arg(key.first).arg(key.second)));
        }
        // The opposite direction: the loop above starts from the order lines and would miss ledger
        // rows whose order has no matching line.
        for (const auto& [key, qty] : journalled)
            QVERIFY2(received.count(key),
                qPrintable(QStringLiteral("ledger rows of order %1 without lines").arg(key.first)));

        // Every order has its whole set of lines, and its status follows from them.
        Query po = s.query(QStringLiteral("SELECT id, po_number, status FROM purchase_orders"));
        while (po.next()) {
            const qint64 id = po.value(0).toLongLong();
            // The writer's order number fixes how many lines an order has: one ending in 07 must
            // have 1 + 7 % 5 = 3. An order stored with part of its lines therefore shows up as a
            // wrong count.
            const int sec = po.value(1).toString().right(2).toInt();
            std::vector<PoLineProgress> progress;
            bool any = false;
            for (const PurchaseOrderItem& item : test::po_items(id)) {
                progress.push_back({ item.qty_ordered, item.qty_received });
                any = any || item.qty_received > 0;
            }
            QVERIFY2(progress.size() == size_t(1 + sec % 5), qPrintable(po.value(1).toString()));
            // Works out the status again from the lines with the same rule the program uses. With
            // nothing received the order must still be "ordered"; 4 of 10 received gives
            // "partially_received".
            const QString expected
                = any ? po_step(PO_ORDERED, PoEvent::Receive, progress).status : PO_ORDERED;
            QCOMPARE(po.value(2).toString(), expected);
        }

        // Each return has its ledger row and nothing else moved stock.
        QCOMPARE(count(s, "SELECT COUNT(*) FROM inventory_ledger WHERE reason = 'purchase_return'"), returns);
        // Returns are stored as positive quantities and their ledger rows as negative changes,
        // hence the minus sign. Equal row counts alone would not notice a wrong quantity.
        QCOMPARE(count(s, "SELECT COALESCE(SUM(qty), 0) FROM purchase_returns"),
            -count(s,
                "SELECT COALESCE(SUM(change_qty), 0) FROM inventory_ledger WHERE reason = "
                "'purchase_return'"));
    }
};

QTEST_GUILESS_MAIN(TestPurchasingCrash)
#include "test_purchasing_crash.moc"
