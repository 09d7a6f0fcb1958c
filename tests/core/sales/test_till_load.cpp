/*
 * Runs five writer processes at the same time against one server database, then compares what they
 * reported with the rows they left. Each writer prints its results on standard output: lines with
 * a leading word carry a count or an id, and any other non-empty line is the duration of one
 * recorded checkout. The number of durations therefore stands for the number of sales, and the
 * checks on sales, held sales and invoices rest on it. The stock check compares tables only. The
 * test ends by printing the median and the 99th percentile.
 */
#include "core/db/database.h"
#include "support/app_fixture.h"
#include "support/seed.h"
#include "support/server_env.h"

#include <QProcess>
#include <QtTest>
#include <algorithm>
#include <memory>

using namespace pos;

namespace {

// POS_BINARY_DIR is a string literal set by the build, joined to the rest of the path at compile
// time.
QString writer()
{
    return QStringLiteral(POS_BINARY_DIR "/tests/till_load_writer");
}

// Takes a session for this one query and gives it up on return, so no check keeps a connection or
// a transaction open for the next.
qint64 scalar_int(const QString& sql)
{
    Session s = get_session();
    return s.scalar(sql).toLongLong();
}

} // namespace

// Five tills checking out at full speed on one server. POS_LOAD_SALES sets the sales per till (the full
// run: 2000); CI runs a small number.
class TestTillLoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void five_tills_on_one_server()
    {
        if (!test::on_server()) QSKIP("needs the database server (the postgresql run)");
        // A value that is not a number reads as 0 here, not as the default of 100.
        const int per_till = qEnvironmentVariableIsSet("POS_LOAD_SALES")
            ? qEnvironmentVariableIntValue("POS_LOAD_SALES")
            : 100;
        test::TempApp app;
        // Prices run from 1.25 to 6.25. Stock is limited to 1000 each; a refused cart is counted
        // below and does not fail the test.
        for (int i = 0; i < 6; ++i)
            test::add_product(
                { .name = QStringLiteral("Item %1").arg(i), .sale_price = 1.25 + i, .stock_qty = 1000.0 });

        // QProcess can be neither copied nor moved, hence the pointers. If a check returns early,
        // destroying them kills the tills still running.
        std::vector<std::unique_ptr<QProcess>> tills;
        for (int till = 0; till < 5; ++till) {
            auto p = std::make_unique<QProcess>();
            // The C locale writes 2000 without a group separator, so the writer gets plain digits.
            p->start(writer(),
                { app.dir(), database_server(), QLocale::c().toString(till),
                    QLocale::c().toString(per_till) });
            QVERIFY(p->waitForStarted());
            tills.push_back(std::move(p));
        }
        // The summary divides these by 1000 to print milliseconds, so they are in microseconds.
        std::vector<qint64> times;
        qint64 refused = 0;
        qint64 missed = 0; // held sales another till resumed first
        std::vector<qint64> held, resumed;
        for (auto& p : tills) {
            // The tills are waited for in turn, up to five minutes each, while the others go on
            // working.
            if (!p->waitForFinished(300000)) p->kill();
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
            // The newline at the end of the output gives an empty last piece, which the final
            // branch skips.
            for (const QByteArray& line : p->readAllStandardOutput().split('\n')) {
                if (line.startsWith("refused "))
                    refused += line.mid(8).toLongLong();
                else if (line.startsWith("held "))
                    held.push_back(line.mid(5).toLongLong());
                else if (line.startsWith("missed "))
                    missed += line.mid(7).toLongLong();
                else if (line.startsWith("resumed "))
                    resumed.push_back(line.mid(8).toLongLong());
                else if (!line.isEmpty())
                    times.push_back(line.toLongLong());
            }
        }
        // With 100 carts per till, 100 held and 80 of them resumed, 500 - 100 + 80 = 480 checkouts
        // must have ended as recorded or refused.
        const qint64 recorded = qint64(times.size());
        // Every fifth cart was held; each resumed one was checked out once more.
        QCOMPARE(recorded + refused, qint64(5 * per_till) - qint64(held.size()) + qint64(resumed.size()));
        // No held sale resumed twice, and those left over are exactly the ones nobody resumed.
        std::sort(resumed.begin(), resumed.end());
        // adjacent_find compares neighbours only, so it finds a repeated id only because the list
        // was sorted first.
        QVERIFY(std::adjacent_find(resumed.begin(), resumed.end()) == resumed.end());
        // With no resumed sale at all, the duplicate check would pass without testing anything.
        QVERIFY(!resumed.empty());
        QCOMPARE(scalar_int(QStringLiteral("SELECT COUNT(*) FROM held_sales")),
            qint64(held.size() - resumed.size()));
        QCOMPARE(
            scalar_int(QStringLiteral("SELECT COUNT(*) FROM held_sale_items i WHERE NOT EXISTS (SELECT 1 "
                                      "FROM held_sales h WHERE h.id = i.held_sale_id)")),
            0LL);
        QCOMPARE(scalar_int(QStringLiteral("SELECT COUNT(*) FROM sales")), recorded);
        // Two tills drawing the same invoice number would make this count lower than the plain one
        // above.
        QCOMPARE(scalar_int(QStringLiteral("SELECT COUNT(DISTINCT invoice_no) FROM sales")), recorded);
        // Every sale whole: two lines, two ledger rows, and payments that cover it.
        QCOMPARE(
            scalar_int(QStringLiteral(
                "SELECT COUNT(*) FROM sales s WHERE (SELECT COUNT(*) FROM sale_items i WHERE i.sale_id = "
                "s.id) <> 2 OR (SELECT COUNT(*) FROM inventory_ledger l WHERE l.reason = 'sale' AND "
                "l.reference_id = s.id) <> 2 OR ABS((SELECT SUM(amount) FROM payments p WHERE "
                "p.sale_id = s.id) - s.grand_total) > 0.000001")),
            0LL);
        // Stock is the sum of the ledger for every product.
        QCOMPARE(scalar_int(QStringLiteral("SELECT COUNT(*) FROM products p WHERE ABS(p.stock_qty - (SELECT "
                                           "COALESCE(SUM(change_qty), 0) FROM inventory_ledger l WHERE "
                                           "l.product_id = p.id)) > 0.000001")),
            0LL);

        std::sort(times.begin(), times.end());
        // With no times there is no middle element to read. With 480 sorted times, p50 is index
        // 240 and p99 is index 475.
        if (!times.empty()) {
            const qint64 p50 = times[times.size() / 2];
            const qint64 p99 = times[std::min(times.size() - 1, times.size() * 99 / 100)];
            const QLocale c = QLocale::c();
            qInfo().noquote() << QStringLiteral(
                "5 tills x %1 carts: %2 recorded, %3 refused, %4 held, %5 resumed (%6 "
                "taken first by another till); checkout p50 %7 ms, p99 %8 ms")
                                     .arg(c.toString(per_till), c.toString(recorded), c.toString(refused),
                                         c.toString(qint64(held.size())), c.toString(qint64(resumed.size())),
                                         c.toString(missed), c.toString(p50 / 1000.0, 'f', 2),
                                         c.toString(p99 / 1000.0, 'f', 2));
        }
    }
};

QTEST_GUILESS_MAIN(TestTillLoad)
#include "test_till_load.moc"
