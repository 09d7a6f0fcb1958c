// Two tills (two processes) saving the same record at the same moment: one wins, the other is refused with
// a message and writes nothing. Runs on pos.db (two copies of the program on one folder) and on the server.
#include "core/db/database.h"
#include "core/inventory/inventory.h"
#include "support/app_fixture.h"
#include "support/seed.h"
#include "support/seed_purchasing.h"
#include "support/seed_returns.h"

#include <QProcess>
#include <QtTest>
#include <array>
#include <memory>

using namespace pos;

namespace {

QString till_program()
{
    return QStringLiteral(POS_BINARY_DIR "/tests/two_tills_conflict");
}

// Starts both tills with the arguments after the till's number, lets each read what its screen shows,
// then releases both at once; returns their last lines ("won" or "refused ...").
std::array<QString, 2> race(const QString& folder, const QStringList& args)
{
    std::array<std::unique_ptr<QProcess>, 2> tills;
    for (int i = 0; i < 2; ++i) {
        tills[size_t(i)] = std::make_unique<QProcess>();
        tills[size_t(i)]->start(
            till_program(), QStringList { folder, database_server(), QString::number(i + 1) } + args);
    }
    for (auto& p : tills) {
        if (!p->waitForStarted(10000)) return {};
        while (!p->canReadLine())
            if (!p->waitForReadyRead(20000)) return { QString::fromUtf8(p->readAllStandardError()) };
        if (p->readLine().trimmed() != "ready") return { QStringLiteral("no ready line") };
    }
    for (auto& p : tills)
        p->write("go\n");
    std::array<QString, 2> out;
    for (int i = 0; i < 2; ++i) {
        QProcess& p = *tills[size_t(i)];
        if (!p.waitForFinished(30000)) p.kill();
        out[size_t(i)] = QString::fromUtf8(p.readAllStandardOutput()).trimmed()
            + QString::fromUtf8(p.readAllStandardError()).trimmed();
    }
    return out;
}

// Exactly one "won"; the other's line is returned.
QString loser(const std::array<QString, 2>& answers)
{
    const int wins = int(answers[0] == QLatin1String("won")) + int(answers[1] == QLatin1String("won"));
    if (wins != 1) return QStringLiteral("wins: %1 (%2 | %3)").arg(wins).arg(answers[0], answers[1]);
    return answers[0] == QLatin1String("won") ? answers[1] : answers[0];
}

} // namespace

class TestTwoTills : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { app_ = std::make_unique<test::TempApp>(); }
    void cleanup() { app_.reset(); }

    void editing_the_same_product()
    {
        const qint64 id = test::add_product(
            { .name = QStringLiteral("Tea"), .sale_price = 4, .stock_qty = 5, .tiers = { { 10, 3.5 } } });
        for (int round = 0; round < 3; ++round) {
            const auto answers = race(app_->dir(), { QStringLiteral("edit"), QString::number(id) });
            QCOMPARE(loser(answers), QStringLiteral("refused Product Changed: ") + PRODUCT_CHANGED_TEXT);
            const int winner = answers[0] == QLatin1String("won") ? 1 : 2;
            const Product p = test::get_product(id);
            QVERIFY2(
                p.name.startsWith(QStringLiteral("Renamed by till %1 (").arg(winner)), qPrintable(p.name));
            QCOMPARE(int(p.volume_tiers.size()), 1);
            QCOMPARE(p.stock_qty, 5.0);
        }
    }

    void receiving_the_same_order()
    {
        const qint64 supplier = test::add_supplier(QStringLiteral("Acme"));
        const qint64 product = test::add_product({ .name = QStringLiteral("Flour"), .sale_price = 3 });
        for (int round = 0; round < 3; ++round) {
            const qint64 po = test::add_po(supplier, { { product, 10, 2 } });
            // Both take in half of the order: the second would have counted the same delivery twice.
            const auto answers
                = race(app_->dir(), { QStringLiteral("receive"), QString::number(po), QStringLiteral("5") });
            QVERIFY2(
                loser(answers).startsWith(QStringLiteral("refused PO Changed")), qPrintable(loser(answers)));
            QCOMPARE(test::po_items(po)[0].qty_received, 5.0);
            QCOMPARE(test::po_status(po), QStringLiteral("partially_received"));
            // Both take in the rest: the second finds the order received in full.
            const auto rest
                = race(app_->dir(), { QStringLiteral("receive"), QString::number(po), QStringLiteral("5") });
            QVERIFY2(loser(rest).startsWith(QStringLiteral("refused PO Changed"))
                    || loser(rest) == QLatin1String("refused This PO is already received."),
                qPrintable(loser(rest)));
            QCOMPARE(test::po_items(po)[0].qty_received, 10.0);
        }
        QCOMPARE(test::get_product(product).stock_qty, 30.0);
        QCOMPARE(test::ledger_rows(product, QStringLiteral("purchase")).size(), size_t(6));
    }

    void returning_the_last_unit_of_a_line()
    {
        const qint64 product
            = test::add_product({ .name = QStringLiteral("Mug"), .sale_price = 8, .stock_qty = 9 });
        const qint64 user = test::get_user_by_name(QStringLiteral("Admin")).id;
        for (int round = 0; round < 3; ++round) {
            const qint64 sale = test::add_sale(QStringLiteral("INV-%1").arg(round), { { product, 1 } });
            const qint64 line = test::sale_line_ids(sale)[0];
            const auto answers = race(
                app_->dir(), { QStringLiteral("return"), QString::number(line), QString::number(user) });
            QCOMPARE(loser(answers), QStringLiteral("refused already returned"));
            QCOMPARE(test::sql_value(
                         QStringLiteral("SELECT COUNT(*) FROM returns WHERE sale_item_id = ?"), { line })
                         .toLongLong(),
                1LL);
        }
        // Nine in stock, three sold, three back.
        QCOMPARE(test::get_product(product).stock_qty, 9.0);
    }

private:
    std::unique_ptr<test::TempApp> app_;
};

QTEST_GUILESS_MAIN(TestTwoTills)
#include "test_two_tills.moc"
