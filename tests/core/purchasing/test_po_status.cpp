/*
 * Checks the purchase order status rules as a table, with no database. Qt Test calls steps_data()
 * first and then steps() once for each row, which turns the row's numbers into order lines, asks
 * po_step() and compares its answer.
 */
#include "core/purchasing/po_status.h"

#include <QtTest>

using namespace pos;

// Lets QTest::addColumn and QFETCH carry the enum; it has to stand outside any namespace.
Q_DECLARE_METATYPE(pos::PoEvent)

class TestPoStatus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void steps_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<PoEvent>("event");
        QTest::addColumn<QList<double>>("ordered_received"); // pairs: ordered, received after the receipt
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QString>("result"); // the new status, or the refusal

        const QList<double> none;
        // The second line, 0 received of 0 ordered, counts as complete.
        const QList<double> complete { 10, 10, 0, 0 };
        const QList<double> over { 10, 12 };
        // One line at 4 of 10 and one untouched: any receipt short of the full order is partial.
        const QList<double> part { 10, 4, 5, 0 };
        // Received in two parts, summed as stored: 0.7 + 0.1 is 0.7999999999999999.
        const QList<double> summed { 0.8, 0.7 + 0.1, 0.9, 0.3 + 0.6 };
        // The allowance for rounding has to stay below 0.001, or this real shortage would pass as
        // complete.
        const QList<double> short_by_a_thousandth { 0.8, 0.799 };
        QTest::newRow("create") << QString() << PoEvent::Create << none << true << "ordered";
        for (const char* from : { "ordered", "partially_received", "draft" }) {
            QTest::addRow("receive all from %s", from)
                << from << PoEvent::Receive << complete << true << "received";
            QTest::addRow("receive more from %s", from)
                << from << PoEvent::Receive << over << true << "received";
            QTest::addRow("receive part from %s", from)
                << from << PoEvent::Receive << part << true << "partially_received";
            QTest::addRow("receive 0.7 + 0.1 of 0.8 and 0.3 + 0.6 of 0.9 from %s", from)
                << from << PoEvent::Receive << summed << true << "received";
            QTest::addRow("receive 0.799 of 0.8 from %s", from)
                << from << PoEvent::Receive << short_by_a_thousandth << true << "partially_received";
        }
        // The lines are complete here too, so it is the status that refuses.
        for (const char* from : { "received", "cancelled" })
            QTest::addRow("receive %s", from) << from << PoEvent::Receive << complete << false
                                              << QStringLiteral("This PO is already %1.").arg(from);
        // Cancelling twice is allowed and gives "cancelled" again.
        for (const char* from : { "ordered", "draft", "cancelled" })
            QTest::addRow("cancel %s", from) << from << PoEvent::Cancel << none << true << "cancelled";
        for (const char* from : { "received", "partially_received" })
            QTest::addRow("cancel %s", from) << from << PoEvent::Cancel << none << false
                                             << "This PO already has received stock and cannot be cancelled.";
    }
    void steps()
    {
        QFETCH(QString, from);
        QFETCH(PoEvent, event);
        QFETCH(QList<double>, ordered_received);
        QFETCH(bool, allowed);
        QFETCH(QString, result);
        std::vector<PoLineProgress> lines;
        // Takes the flat list two at a time: { 10, 4, 5, 0 } becomes 4 of 10 and 0 of 5, and an
        // empty list gives no lines.
        for (int i = 0; i + 1 < ordered_received.size(); i += 2)
            lines.push_back({ ordered_received[i], ordered_received[i + 1] });
        const PoStep step = po_step(from, event, lines);
        QCOMPARE(step.allowed, allowed);
        QCOMPARE(allowed ? step.status : step.refusal, result);
    }
};

QTEST_GUILESS_MAIN(TestPoStatus)
#include "test_po_status.moc"
