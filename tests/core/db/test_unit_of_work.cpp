// One unit of work, run by run_unit_of_work: committed once, undone whole on a failure, and run once more
// when the server gives it up for a deadlock with another till (a real one, with a second program's
// connection on the same rows).
#include "core/db/database.h"
#include "core/db/unit_of_work.h"
#include "support/app_fixture.h"
#include "support/seed.h"
#include "support/server_env.h"

#include <QtTest>
#include <libpq-fe.h>

using namespace pos;

namespace {

// Another till: a connection of its own to this test's database on the server, outside this program.
// It waits long before it looks for a deadlock, so the program's unit of work is the one given up.
class OtherTill {
public:
    OtherTill()
        : conn_(PQconnectdb(database_server().toUtf8().constData()))
    {
        if (PQstatus(conn_) != CONNECTION_OK) qFatal("other till: %s", PQerrorMessage(conn_));
        exec("SET deadlock_timeout = '60s'");
    }
    ~OtherTill() { PQfinish(conn_); }
    OtherTill(const OtherTill&) = delete;
    OtherTill& operator=(const OtherTill&) = delete;

    void exec(const QByteArray& sql)
    {
        PGresult* r = PQexec(conn_, sql.constData());
        const ExecStatusType st = PQresultStatus(r);
        const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
        if (!ok) qWarning("other till: %s", PQresultErrorMessage(r));
        PQclear(r);
        QVERIFY(ok);
    }
    // Sends a statement that will wait for a lock, without waiting for it here.
    void send(const QByteArray& sql) { QVERIFY(PQsendQuery(conn_, sql.constData()) == 1); }
    // Waits for the statement sent last.
    void finish_sent()
    {
        bool ok = true;
        while (PGresult* r = PQgetResult(conn_)) {
            if (PQresultStatus(r) != PGRES_COMMAND_OK) ok = false;
            PQclear(r);
        }
        QVERIFY(ok);
    }

private:
    PGconn* conn_;
};

QByteArray raise_stock(qint64 product_id, int by)
{
    return "UPDATE products SET stock_qty = stock_qty + " + QByteArray::number(by)
        + " WHERE id = " + QByteArray::number(product_id);
}

} // namespace

class TestUnitOfWork : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void commits_once_and_rolls_back_on_failure()
    {
        test::TempApp app;
        int runs = 0;
        const qint64 id = run_unit_of_work([&](Session& s) {
            ++runs;
            return s.insert("categories", { { "name", QStringLiteral("Snacks") } });
        });
        QCOMPARE(runs, 1);
        QVERIFY(id > 0);
        QCOMPARE(test::count_rows("categories"), 2);

        // Any other failure is not run again, and takes back what the unit wrote before it.
        runs = 0;
        QVERIFY_THROWS_EXCEPTION(DbError, run_unit_of_work([&](Session& s) {
            ++runs;
            s.insert("categories", { { "name", QStringLiteral("Drinks") } });
            s.insert("categories", { { "name", QStringLiteral("Snacks") } });
        }));
        QCOMPARE(runs, 1);
        QCOMPARE(test::count_rows("categories"), 2);

        // Ending without writing: the unit rolls its session back itself.
        run_unit_of_work([&](Session& s) {
            s.insert("categories", { { "name", QStringLiteral("Drinks") } });
            s.rollback();
        });
        QCOMPARE(test::count_rows("categories"), 2);
    }

    void deadlock_with_another_till_data()
    {
        QTest::addColumn<int>("deadlocks");
        QTest::newRow("once: the second run commits") << 1;
        QTest::newRow("twice: reported, nothing written") << 2;
    }
    // The unit raises the stock of rice, then tea; the other till holds tea and then wants rice. The server
    // ends the deadlock by giving up the unit's transaction.
    void deadlock_with_another_till()
    {
        if (!test::on_server()) QSKIP("deadlocks between tills on the server");
        QFETCH(int, deadlocks);
        test::TempApp app;
        const qint64 tea = test::add_product({ .name = QStringLiteral("Tea") });
        const qint64 rice = test::add_product({ .name = QStringLiteral("Rice") });
        const double tea_before = test::get_product(tea).stock_qty;
        const double rice_before = test::get_product(rice).stock_qty;
        OtherTill other;
        int runs = 0;
        bool other_waiting = false;
        const auto unit = [&](Session& s) {
            ++runs;
            if (other_waiting) {
                // The given-up transaction let the other till's write through: it commits.
                other.finish_sent();
                other.exec("COMMIT");
                other_waiting = false;
            }
            const bool meet = runs <= deadlocks;
            if (meet) {
                other.exec("BEGIN");
                other.exec(raise_stock(tea, 100));
            }
            s.exec(QStringLiteral("UPDATE products SET stock_qty = stock_qty + 1 WHERE id = ?"), { rice });
            if (meet) {
                other.send(raise_stock(rice, 100));
                other_waiting = true;
            }
            s.exec(QStringLiteral("UPDATE products SET stock_qty = stock_qty + 1 WHERE id = ?"), { tea });
            return runs;
        };
        if (deadlocks <= CONFLICT_RETRIES) {
            QCOMPARE(run_unit_of_work(unit), deadlocks + 1);
        } else {
            try {
                run_unit_of_work(unit);
                QFAIL("a second deadlock was not reported");
            } catch (const DbConflictError& e) {
                QCOMPARE(e.message(), QString::fromLatin1(CONFLICT_MESSAGE));
            }
            QCOMPARE(runs, CONFLICT_RETRIES + 1);
            other.finish_sent();
            other.exec("COMMIT");
        }
        // The other till's writes all stand; the unit's are in once, or not at all.
        const double ours = deadlocks <= CONFLICT_RETRIES ? 1.0 : 0.0;
        QCOMPARE(test::get_product(tea).stock_qty, tea_before + 100.0 * deadlocks + ours);
        QCOMPARE(test::get_product(rice).stock_qty, rice_before + 100.0 * deadlocks + ours);
    }
};

QTEST_GUILESS_MAIN(TestUnitOfWork)
#include "test_unit_of_work.moc"
