#include "core/db/datetime.h"

#include <QTimeZone>
#include <QtTest>
#include <ctime>

using namespace pos;

// A picked local day becomes UTC bounds from the time zone's own start and end of that day. Where daylight
// saving begins at midnight there is no local 00:00: the day starts at 01:00, and the days before and
// after still meet without a gap or an overlap.
class TestDayBounds : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }

    void days_come_from_the_zone_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("previous_to");
        // Beirut (UTC+2, +3 in summer) moves from 00:00 to 01:00 on the last Sunday of March.
        QTest::newRow("Beirut, no midnight")
            << QByteArray("Asia/Beirut") << QDate(2024, 3, 31) << "2024-03-30 22:00:00.000000"
            << "2024-03-31 20:59:59.999999"
            << "2024-03-30 21:59:59.999999";
        // Havana (UTC-5, -4 in summer) moves from 00:00 to 01:00 on the second Sunday of March.
        QTest::newRow("Havana, no midnight")
            << QByteArray("America/Havana") << QDate(2024, 3, 10) << "2024-03-10 05:00:00.000000"
            << "2024-03-11 03:59:59.999999"
            << "2024-03-10 04:59:59.999999";
        QTest::newRow("Berlin, an ordinary day")
            << QByteArray("Europe/Berlin") << QDate(2024, 3, 15) << "2024-03-14 23:00:00.000000"
            << "2024-03-15 22:59:59.999999"
            << "2024-03-14 22:59:59.999999";
    }
    void days_come_from_the_zone()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, day);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, previous_to);
        qputenv("TZ", zone);
        tzset();
        QCOMPARE(QTimeZone::systemTimeZoneId(), zone);
        const DbRange bounds = local_day_bounds(day, day);
        QCOMPARE(bounds.from, from);
        QCOMPARE(bounds.to, to);
        const DbRange previous = local_day_bounds(day.addDays(-1), day.addDays(-1));
        QCOMPARE(previous.to, previous_to);
        // The next day begins one microsecond after the previous one ends.
        QCOMPARE(from_db_datetime(previous.to)->addMSecs(1), *from_db_datetime(from));
        // 01:30 on the day, local time, lies in that day only.
        const QString sale = to_db_datetime(QDateTime(day, QTime(1, 30), QTimeZone(zone)).toUTC());
        QVERIFY(sale >= bounds.from && sale <= bounds.to);
        QVERIFY(sale > previous.to);
    }
};

QTEST_GUILESS_MAIN(TestDayBounds)
#include "test_day_bounds.moc"
