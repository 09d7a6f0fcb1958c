#include "core/db/datetime.h"

#include <QtTest>
#include <ctime>

using namespace pos;

// Time stamps read once into a number, and shown in local time without asking the zone for each: every
// form and every zone change must give what the general reader and display function give.
class TestDbTime : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup()
    {
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }

    void reads_what_the_general_reader_reads_data()
    {
        QTest::addColumn<QString>("stored");
        for (const char* text :
            { "2024-03-15 08:05:09.123456", "2024-03-15T08:05:09", "2024-03-15 08:05", "2024-03-15",
                "2024-03-15 08:05:09.1", "2024-03-15 08:05:09.123456789", "2024-02-29 23:59:59",
                " 2024-03-15 08:05:09 ", "2023-02-29 10:00:00", "2024-03-15 24:00:00", "2024-03-15 08:60:00",
                "2024-03-15 08:05:60", "0000-01-01 00:00:00", "2024-03-15 08:05:09.", "2024/03/15 08:05:09",
                "2024-03-15x08:05:09", "garbage", "", "1969-12-31 23:59:59.999999", "9999-12-31 23:59:59" })
            QTest::newRow(text) << QString::fromLatin1(text);
        QTest::newRow("other digits") << QStringLiteral("٢٠٢٤-03-15 08:05:09");
    }
    void reads_what_the_general_reader_reads()
    {
        QFETCH(QString, stored);
        const DbTime t = DbTime::parse(stored);
        const std::optional<QDateTime> general = from_db_datetime(stored);
        QCOMPARE(t.valid(), general.has_value());
        if (general) {
            QCOMPARE(t.moment(), general);
            QCOMPARE(DbTime::from_moment(*general).moment(), general);
        }
        QCOMPARE(LocalTimeFormat().datetime(t), fmt_local_datetime(general));
    }

    // Around each zone's changes of offset, minute by minute (St. John's changes at half past an hour
    // UTC, Lord Howe by half an hour), and across the years.
    void shows_local_time_as_the_general_path_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("around");
        QTest::newRow("Berlin, spring") << QByteArray("Europe/Berlin") << "2024-03-31 01:00:00";
        QTest::newRow("Berlin, autumn") << QByteArray("Europe/Berlin") << "2024-10-27 01:00:00";
        QTest::newRow("St. John's, spring") << QByteArray("America/St_Johns") << "2024-03-10 05:30:00";
        QTest::newRow("Lord Howe, autumn") << QByteArray("Australia/Lord_Howe") << "2024-04-06 15:00:00";
        QTest::newRow("Kathmandu") << QByteArray("Asia/Kathmandu") << "2024-06-01 00:00:00";
        QTest::newRow("UTC, leap day") << QByteArray("UTC") << "2024-02-29 23:00:00";
    }
    void shows_local_time_as_the_general_path()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, around);
        qputenv("TZ", zone);
        tzset();
        const LocalTimeFormat local;
        const QDateTime centre = *from_db_datetime(around);
        for (int minute = -180; minute <= 180; ++minute) {
            const QDateTime m = centre.addSecs(minute * 60 + 59);
            const DbTime t = DbTime::parse(to_db_datetime(m));
            QCOMPARE(local.datetime(t), fmt_local_datetime(m));
        }
        // Far apart, through one cache: each hour asks for its own offset.
        for (int day = 0; day < 3000; day += 37) {
            const QDateTime m = centre.addDays(day - 1500).addSecs(day * 101);
            QCOMPARE(local.datetime(DbTime::from_moment(m)), fmt_local_datetime(m));
        }
        QCOMPARE(local.datetime(DbTime()), QString());
    }
};

QTEST_GUILESS_MAIN(TestDbTime)
#include "test_db_time.moc"
