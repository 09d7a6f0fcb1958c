/*
 * Checks how fmt_money() turns numbers, optional values and variants into text with a currency
 * symbol, where that symbol comes from and when a change to it shows. Two data-driven tests cover
 * rounding, grouping and unusual input with the default symbol. The others change the settings
 * row, or the installation file for the store name, and read the result back through the public
 * functions. Each test builds its own temporary application, so settings do not carry over from
 * one to the next.
 */
#include "core/app/currency.h"
#include "core/db/database.h"
#include "support/app_fixture.h"
#include "support/seed.h"
#include "support/server_env.h"

#include <QElapsedTimer>
#include <QtTest>
#include <cmath>
#include <libpq-fe.h>
#include <limits>

using namespace pos;

class TestCurrency : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formats_numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("grouping and two decimals") << 2345.5 << "Rs. 2,345.50";
        QTest::newRow("zero") << 0.0 << "Rs. 0.00";
        QTest::newRow("millions rounded") << 9876543.219 << "Rs. 9,876,543.22";
        // 2.675 has no exact binary form; the stored value is slightly smaller, so it rounds down
        // and is no tie.
        QTest::newRow("binary value just below the tie") << 2.675 << "Rs. 2.67";
        // 0.125 and 0.375 are exact in binary, so they are real ties: the last digit becomes the
        // even one, 2 and 8.
        QTest::newRow("exact tie goes to even (down)") << 0.125 << "Rs. 0.12";
        QTest::newRow("exact tie goes to even (up)") << 0.375 << "Rs. 0.38";
        QTest::newRow("negative") << -5.0 << "Rs. -5.00";
        QTest::newRow("negative rounding to zero keeps its sign") << -0.001 << "Rs. -0.00";
        // Differs from the row above: -0.001 is less than zero, while -0.0 compares equal to it.
        QTest::newRow("negative zero is not negative") << -0.0 << "Rs. 0.00";
        QTest::newRow("one million") << 1000000.0 << "Rs. 1,000,000.00";
        // Rounding carries into a fourth digit before the comma, so grouping must follow rounding.
        QTest::newRow("below a thousand") << 999.995 << "Rs. 1,000.00";
        QTest::newRow("negative grouping") << -1234567.891 << "Rs. -1,234,567.89";
        // Beyond the range of a 64-bit integer, so the amount cannot pass through one.
        QTest::newRow("huge") << 1e21 << "Rs. 1,000,000,000,000,000,000,000.00";
        QTest::newRow("NaN") << std::nan("") << "Rs. 0.00";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "Rs. 0.00";
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << "Rs. 0.00";
    }
    void formats_numbers()
    {
        test::TempApp app;
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(fmt_money(value), expected);
    }

    void formats_anything_that_converts_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absent") << QVariant() << "Rs. 0.00";
        QTest::newRow("text number") << QVariant(QStringLiteral("1234.5")) << "Rs. 1,234.50";
        QTest::newRow("text with blanks") << QVariant(QStringLiteral("  12 ")) << "Rs. 12.00";
        QTest::newRow("text exponent") << QVariant(QStringLiteral("1e3")) << "Rs. 1,000.00";
        QTest::newRow("other text") << QVariant(QStringLiteral("twelve")) << "Rs. 0.00";
        QTest::newRow("empty text") << QVariant(QString()) << "Rs. 0.00";
        QTest::newRow("integer") << QVariant(qlonglong(42)) << "Rs. 42.00";
        QTest::newRow("text NaN") << QVariant(QStringLiteral("nan")) << "Rs. 0.00";
    }
    void formats_anything_that_converts()
    {
        test::TempApp app;
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        QCOMPARE(fmt_money(value), expected);
    }

    void symbol_follows_the_settings_row()
    {
        test::TempApp app;
        QCOMPARE(get_currency_symbol(), DEFAULT_CURRENCY_SYMBOL);
        QCOMPARE(fmt_money(std::optional<double>()), QStringLiteral("Rs. 0.00"));
        // The symbol is printed as stored: the blank after CHF is part of it, and "$" stands
        // directly before the digits.
        test::set_store_settings({ { "currency_symbol", QStringLiteral("CHF ") } });
        QCOMPARE(fmt_money(7.0), QStringLiteral("CHF 7.00"));
        test::set_store_settings({ { "currency_symbol", QStringLiteral("$") } });
        QCOMPARE(fmt_money(7.0), QStringLiteral("$7.00"));
        QCOMPARE(fmt_money(12.0), QStringLiteral("$12.00"));
        // An empty symbol counts as not set and gives the default.
        test::set_store_settings({ { "currency_symbol", QString() } });
        QCOMPARE(fmt_money(7.0), QStringLiteral("Rs. 7.00"));
        // A write that is rolled back changes nothing.
        {
            // The session ends without commit(), which discards the update.
            Session s = get_session();
            s.exec("UPDATE store_settings SET currency_symbol = '€' WHERE id = 1");
        }
        QCOMPARE(fmt_money(7.0), QStringLiteral("Rs. 7.00"));
    }

    // Another till on the server saves a new symbol: this one shows it within about a second, without a
    // write of its own.
    void symbol_follows_another_till()
    {
        if (!test::on_server()) QSKIP("tills sharing the server");
        test::TempApp app;
        test::set_store_settings({ { "currency_symbol", QStringLiteral("$") } });
        QCOMPARE(fmt_money(7.0), QStringLiteral("$7.00"));
        // A plain libpq connection stands for the other till: the write goes past this program's
        // own sessions, which therefore cannot note it.
        PGconn* other = PQconnectdb(database_server().toUtf8().constData());
        QVERIFY(PQstatus(other) == CONNECTION_OK);
        PGresult* r = PQexec(other, "UPDATE store_settings SET currency_symbol = 'CHF ' WHERE id = 1");
        QCOMPARE(PQresultStatus(r), PGRES_COMMAND_OK);
        PQclear(r);
        PQfinish(other);
        QElapsedTimer waited;
        waited.start();
        // Polls every 50 ms and gives up after 5 seconds; qWait() keeps the event loop running
        // meanwhile.
        while (fmt_money(7.0) != QLatin1String("CHF 7.00") && waited.elapsed() < 5000)
            QTest::qWait(50);
        QCOMPARE(fmt_money(7.0), QStringLiteral("CHF 7.00"));
        QVERIFY(waited.elapsed() < 5000);
    }

    void unreadable_settings_give_the_default_symbol()
    {
        test::TempApp app;
        {
            Session s = get_session();
            s.exec("DROP TABLE store_settings");
            s.commit();
        }
        // The next read has to start on a new connection and then meets the missing table.
        close_all_connections();
        QCOMPARE(fmt_money(3.0), QStringLiteral("Rs. 3.00"));
    }

    void store_name_comes_from_the_installation()
    {
        {
            // The inner block ends this application before the next one is set up.
            test::TempApp app;
            QCOMPARE(get_store_name(), QStringLiteral("My Store"));
        }
        test::TempApp app(false);
        QFile ini(app.path("installation.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The comma must survive: QSettings' INI reader would split an unquoted value there into a
        // list. The comment line and the blanks around "=" must not end up in the name.
        ini.write("; shop\n[store]\nname = Hassan & Sons, Main Bazaar\n");
        ini.close();
        QCOMPARE(get_store_name(), QStringLiteral("Hassan & Sons, Main Bazaar"));
    }
};

QTEST_GUILESS_MAIN(TestCurrency)
#include "test_currency.moc"
