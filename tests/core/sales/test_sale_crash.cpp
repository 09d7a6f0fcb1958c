// Kills a process that records sales at random moments and checks that every sale on disk is whole.
// It runs on the database server as well (POS_SERVER_TOO): there the writer finds the server in the
// folder's installation.ini, as a till does, and the server rolls back what each kill cut off.
#include "core/db/database.h"
#include "support/app_fixture.h"
#include "support/kill_loop.h"
#include "support/seed.h"
#include "support/server_env.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>
#include <sqlite3.h>

using namespace pos;

namespace {

constexpr int KILLS = 25;
constexpr int PRODUCTS = 7;

QString writer_path()
{
    return QStringLiteral(POS_BINARY_DIR "/tests/sale_crash_writer");
}

} // namespace

class TestSaleCrash : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killed_writer_leaves_only_whole_sales()
    {
        QVERIFY2(QFileInfo::exists(writer_path()), "build the sale_crash_writer target first");
        test::TempApp app;
        for (int i = 0; i < PRODUCTS; ++i)
            test::add_product({ .name = QStringLiteral("P%1").arg(i),
                .sale_price = 1.5 + i,
                .tax_rate = 7.0,
                .stock_qty = 1000.0,
                .tiers = { { 3, 1.0 + i } } });
        // The writer must find the file unlocked and this process must not hold a stale view of it.
        close_all_connections();
        if (test::on_server()) {
            QFile ini(app.path(QStringLiteral("installation.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[database]\nserver=" + database_server().toUtf8() + "\n");
        }

        const test::KillLoopResult killed = test::kill_writer_repeatedly(writer_path(), app.dir(), KILLS);
        QVERIFY2(killed.error.isEmpty(), qPrintable(killed.error));

        // Opening the database rolls back whatever the last kill interrupted.
        Session s = get_session();
        if (!test::on_server())
            QCOMPARE(s.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        const qint64 sales = s.scalar(QStringLiteral("SELECT COUNT(*) FROM sales")).toLongLong();
        qInfo("%lld sales recorded", sales);
        QVERIFY(sales > 0);

        // Every sale has exactly the lines, ledger rows and payments its invoice number implies.
        Query q = s.query(QStringLiteral(
            "SELECT sa.invoice_no,"
            " (SELECT COUNT(*) FROM sale_items i WHERE i.sale_id = sa.id),"
            " (SELECT COUNT(*) FROM inventory_ledger l WHERE l.reference_id = sa.id AND l.reason = 'sale'),"
            " (SELECT COUNT(*) FROM payments p WHERE p.sale_id = sa.id),"
            " (SELECT SUM(amount) FROM payments p WHERE p.sale_id = sa.id), sa.grand_total"
            " FROM sales sa ORDER BY sa.id"));
        while (q.next()) {
            const QString invoice = q.value(0).toString();
            const int sec = invoice.right(2).toInt();
            const QByteArray what = invoice.toUtf8();
            QVERIFY2(q.value(1).toLongLong() == 1 + sec % 7, what.constData());
            QVERIFY2(q.value(2).toLongLong() == 1 + sec % 7, what.constData());
            QVERIFY2(q.value(3).toLongLong() == 1 + sec % 3, what.constData());
            QVERIFY2(qAbs(q.value(4).toDouble() - q.value(5).toDouble()) < 1e-6, what.constData());
        }
        // Nothing belongs to a sale that is not there.
        QCOMPARE(s.scalar(QStringLiteral(
                              "SELECT COUNT(*) FROM sale_items WHERE sale_id NOT IN (SELECT id FROM sales)"))
                     .toLongLong(),
            0);
        QCOMPARE(s.scalar(QStringLiteral(
                              "SELECT COUNT(*) FROM payments WHERE sale_id NOT IN (SELECT id FROM sales)"))
                     .toLongLong(),
            0);
        QCOMPARE(s.scalar(QStringLiteral("SELECT COUNT(*) FROM inventory_ledger WHERE reason = 'sale'"
                                         " AND reference_id NOT IN (SELECT id FROM sales)"))
                     .toLongLong(),
            0);
        // Stock moved only together with its ledger rows.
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
    }
};

QTEST_GUILESS_MAIN(TestSaleCrash)
#include "test_sale_crash.moc"
