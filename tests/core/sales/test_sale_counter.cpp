#include "core/db/database.h"
#include "core/sales/sale_counter.h"
#include "support/app_fixture.h"
#include "support/seed.h"
#include "support/server_env.h"

#include <QtTest>
#include <sqlite3.h>

using namespace pos;
using namespace std::chrono_literals;

class TestSaleCounter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Other connections' sales show after the probe interval; this process's own at once; a locked
    // file keeps the last count instead of waiting.
    void counts_only_when_something_changed()
    {
        test::TempApp app;
        const qint64 item = test::add_product({ .name = QStringLiteral("Tea") });
        std::chrono::milliseconds now = 10000ms;
        SaleCounter counter([&] { return now; });
        QCOMPARE(counter.count(), 0);

        // Written through another connection: looked for at most every two seconds.
        test::add_sale(QStringLiteral("INV-1"), { { item, 1 } });
        now += 1000ms;
        QCOMPARE(counter.count(), 0);
        now += SaleCounter::PROBE_INTERVAL;
        QCOMPARE(counter.count(), 1);

        // A sale this process commits is counted at the next refresh.
        test::add_sale(QStringLiteral("INV-2"), { { item, 1 } });
        note_sale_committed();
        QCOMPARE(counter.count(), 2);

        // Another program holds the file exclusively: the probe gives up at once and the count stays.
        test::add_sale(QStringLiteral("INV-3"), { { item, 1 } });
        if (test::on_server()) QSKIP("the rest locks pos.db exclusively from another connection");
        sqlite3* other = open_direct_connection(DB_PATH());
        exec_direct(other, "BEGIN EXCLUSIVE");
        now += SaleCounter::PROBE_INTERVAL;
        QCOMPARE(counter.count(), 2);
        exec_direct(other, "ROLLBACK");
        sqlite3_close_v2(other);
        now += SaleCounter::PROBE_INTERVAL;
        QCOMPARE(counter.count(), 3);
    }
};

QTEST_GUILESS_MAIN(TestSaleCounter)
#include "test_sale_counter.moc"
