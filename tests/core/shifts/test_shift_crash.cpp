// Kills a process that works a till (drawer opened, sales, cash in and out, returns with refunds, drawer
// closed) at random moments, and checks that every shift on disk is whole and adds up.
#include "core/db/database.h"
#include "core/shifts/shifts.h"
#include "support/app_fixture.h"
#include "support/kill_loop.h"
#include "support/seed.h"

#include <QFileInfo>
#include <QtTest>

using namespace pos;

namespace {

// How many times the writer is killed. More kills hit more different moments but make the test run
// longer.
constexpr int KILLS = 25;

QString writer_path()
{
    return QStringLiteral(POS_BINARY_DIR "/tests/shift_crash_writer");
}

// Works in the caller's session, so the checks below share one connection until it is closed
// before the Z reports are loaded.
qint64 count(Session& s, const char* sql)
{
    return s.scalar(QString::fromLatin1(sql)).toLongLong();
}

} // namespace

class TestShiftCrash : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // First come the kills, then the integrity of the database file, then proof that the writer
    // got far enough, and only then the rules on the rows and the sums of each closed shift.
    void killed_till_leaves_whole_shifts()
    {
        QVERIFY2(QFileInfo::exists(writer_path()), "build the shift_crash_writer target first");
        test::TempApp app;
        // Prices of 2.50, 3.50 and 4.50 with 7% tax give fractions of a cent (2.50 becomes 2.675),
        // so rounding takes part in the sums.
        for (int i = 0; i < 3; ++i)
            test::add_product({ .name = QStringLiteral("P%1").arg(i),
                .sale_price = 2.5 + i,
                .tax_rate = 7.0,
                .stock_qty = 1000.0 });
        // This process must not keep a connection of its own while the writer uses the same
        // database and is killed.
        close_all_connections();

        const test::KillLoopResult killed = test::kill_writer_repeatedly(writer_path(), app.dir(), KILLS);
        QVERIFY2(killed.error.isEmpty(), qPrintable(killed.error));

        // Opened after the last kill, so SQLite first recovers whatever the last writer left
        // unfinished. integrity_check answers with the single row "ok" when it finds no damage.
        Session s = get_session();
        QCOMPARE(s.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        const qint64 closed = count(s, "SELECT COUNT(*) FROM shifts WHERE closed_at IS NOT NULL");
        qInfo("%lld shifts (%lld closed), %lld sales, %lld movements, %lld returns",
            count(s, "SELECT COUNT(*) FROM shifts"), closed, count(s, "SELECT COUNT(*) FROM sales"),
            count(s, "SELECT COUNT(*) FROM cash_movements"), count(s, "SELECT COUNT(*) FROM returns"));
        // These three keep the later checks from passing on empty tables, as they would if each
        // writer died before its first closing, cash movement or return.
        QVERIFY(closed > 0);
        QVERIFY(count(s, "SELECT COUNT(*) FROM cash_movements") > 0);
        QVERIFY(count(s, "SELECT COUNT(*) FROM returns") > 0);

        // Open, or closed with every field; never two open at once.
        QCOMPARE(count(s,
                     "SELECT COUNT(*) FROM shifts WHERE NOT ((closed_at IS NULL AND closing_cash IS NULL AND "
                     "expected_cash IS NULL) OR (closed_at IS NOT NULL AND closing_cash IS NOT NULL AND "
                     "expected_cash IS NOT NULL)) OR opened_at IS NULL OR opening_cash IS NULL"),
            0);
        // One open shift is a normal result, since the last kill may fall between opening and
        // closing.
        QVERIFY(count(s, "SELECT COUNT(*) FROM shifts WHERE closed_at IS NULL") <= 1);
        // Sales and movements whole, and all inside a shift of the till's cashier.
        QCOMPARE(count(s,
                     "SELECT COUNT(*) FROM sales sa WHERE sa.shift_id IS NULL OR "
                     "(SELECT COUNT(*) FROM sale_items i WHERE i.sale_id = sa.id) = 0 OR "
                     "(SELECT COUNT(*) FROM payments p WHERE p.sale_id = sa.id) = 0"),
            0);
        // The other direction from the check above, which finds sales without lines or payments;
        // these two find lines and payments without a sale.
        QCOMPARE(count(s, "SELECT COUNT(*) FROM sale_items WHERE sale_id NOT IN (SELECT id FROM sales)"), 0);
        QCOMPARE(count(s, "SELECT COUNT(*) FROM payments WHERE sale_id NOT IN (SELECT id FROM sales)"), 0);
        QCOMPARE(count(s,
                     "SELECT COUNT(*) FROM cash_movements WHERE shift_id NOT IN (SELECT id FROM shifts) "
                     "OR reason IS NULL OR amount = 0"),
            0);
        // A return taken with no drawer open has a null shift_id, so here it would mean the refund
        // was not tied to the writer's shift.
        QCOMPARE(count(s, "SELECT COUNT(*) FROM returns WHERE refund_amount IS NULL OR shift_id IS NULL"), 0);
        // Nothing joined a shift after it was closed.
        QCOMPARE(count(s,
                     "SELECT COUNT(*) FROM sales sa JOIN shifts sh ON sh.id = sa.shift_id "
                     "WHERE sh.closed_at IS NOT NULL AND sa.created_at > sh.closed_at"),
            0);

        // Every closed shift's Z report adds up: the stored expected cash is the one the rows give now.
        Query q = s.query(QStringLiteral("SELECT id, expected_cash, closing_cash FROM shifts "
                                         "WHERE closed_at IS NOT NULL ORDER BY id"));
        // The rows are copied out first, so that the query and its session are finished before
        // load_z_report reads the database for each id.
        std::vector<std::tuple<qint64, double, double>> shifts;
        while (q.next())
            shifts.emplace_back(q.value(0).toLongLong(), q.value(1).toDouble(), q.value(2).toDouble());
        s.close();
        for (const auto& [id, expected, counted] : shifts) {
            const std::optional<ZReport> z = load_z_report(id);
            QVERIFY(z);
            const QByteArray what = QByteArray::number(id);
            // Half a cent of tolerance absorbs the error of binary fractions but still catches a
            // difference of one cent.
            QVERIFY2(qAbs(z->expected_cash - expected) < 0.005, what.constData());
            // Counted minus expected: 100.00 counted against 100.50 expected is -0.50. The
            // optional is tested before it is read.
            QVERIFY2(z->over_short && qAbs(*z->over_short - round_cents(counted - expected)) < 0.005,
                what.constData());
            // Works the drawer cash out again from the report alone, so the report's parts must
            // agree with the stored figure too.
            QVERIFY2(qAbs(expected_drawer_cash(*z) - expected) < 0.005, what.constData());
        }
    }
};

QTEST_GUILESS_MAIN(TestShiftCrash)
#include "test_shift_crash.moc"
