/*
 * Checks the fixed currency table, the label built from a row, and the lookup that finds a row
 * again from a saved code and country. Some tests pin rows by position and others walk the whole
 * table for its order, its symbols and the number of rows per code. Position matters twice: rows
 * are sorted by country, and a code shared by several countries falls back to its first row when
 * the saved country does not settle the choice.
 */
#include "core/store/currencies.h"

#include <QtTest>

using namespace pos;

namespace {

// Reads the country by table index for the whole-table walk and the lookup test; the bytes are
// UTF-8.
QString country(int i)
{
    return QString::fromUtf8(CURRENCIES[i].country);
}
QString symbol(int i)
{
    return QString::fromUtf8(CURRENCIES[i].symbol);
}

} // namespace

class TestCurrencies : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row pins a table index, so adding or removing a country shifts the index of every later
    // one and these numbers must follow.
    void rows_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("label");
        QTest::newRow("first") << 0 << "Afghanistan"
                               << "AFN"
                               << "؋"
                               << "Afghanistan — AFN (؋)";
        QTest::newRow("last") << 130 << "Zimbabwe"
                              << "ZWL"
                              << "Z$"
                              << "Zimbabwe — ZWL (Z$)";
        // The symbol keeps its trailing blank, which separates it from an amount, but the label
        // drops it: "Rs. " becomes "(Rs.)".
        QTest::newRow("pakistan") << 85 << "Pakistan"
                                  << "PKR"
                                  << "Rs. "
                                  << "Pakistan — PKR (Rs.)";
        QTest::newRow("sri lanka") << 107 << "Sri Lanka"
                                   << "LKR"
                                   << "Rs. "
                                   << "Sri Lanka — LKR (Rs.)";
        QTest::newRow("switzerland") << 110 << "Switzerland"
                                     << "CHF"
                                     << "CHF "
                                     << "Switzerland — CHF (CHF)";
        QTest::newRow("emirates") << 121 << "United Arab Emirates"
                                  << "AED"
                                  << "AED "
                                  << "United Arab Emirates — AED (AED)";
        QTest::newRow("apostrophe") << 125 << "Uzbekistan"
                                    << "UZS"
                                    << "so'm"
                                    << "Uzbekistan — UZS (so'm)";
        QTest::newRow("north macedonia") << 82 << "North Macedonia"
                                         << "MKD"
                                         << "ден"
                                         << "North Macedonia — MKD (ден)";
    }
    void rows()
    {
        QFETCH(int, index);
        QFETCH(QString, country);
        QFETCH(QString, code);
        QFETCH(QString, symbol);
        QFETCH(QString, label);
        const Currency& c = CURRENCIES[index];
        QCOMPARE(QString::fromUtf8(c.country), country);
        QCOMPARE(QString::fromLatin1(c.code), code);
        QCOMPARE(QString::fromUtf8(c.symbol), symbol);
        QCOMPARE(currency_label(c), label);
    }

    void whole_table()
    {
        // The literal size agrees with index 130 for the last row above, so a change in the number
        // of rows has to be made here as well.
        QCOMPARE(int(CURRENCIES.size()), 131);
        QStringList spaced;
        QMap<QString, QSet<QString>> symbols_of_code;
        QMap<QString, int> rows_of_code;
        for (int i = 0; i < CURRENCY_COUNT; ++i) {
            // The strict comparison demands alphabetical order and also rules out a country listed
            // twice.
            if (i > 0) QVERIFY2(country(i - 1) < country(i), qPrintable(country(i)));
            // Collects the countries whose symbol has a blank at either end. The next check
            // rejects a leading one, so those that remain have a trailing blank.
            if (symbol(i) != symbol(i).trimmed()) spaced << country(i);
            QVERIFY(!symbol(i).startsWith(QLatin1Char(' ')));
            const QString code = QString::fromLatin1(CURRENCIES[i].code);
            // The set keeps distinct symbols while the counter below counts rows: EUR ends with 21
            // rows but the single symbol "€".
            symbols_of_code[code].insert(symbol(i));
            ++rows_of_code[code];
        }
        // The names come in table order because the loop walks the table from the start.
        QCOMPARE(spaced, (QStringList { "Pakistan", "Sri Lanka", "Switzerland", "United Arab Emirates" }));
        QCOMPARE(rows_of_code.value("EUR"), 21);
        QCOMPARE(rows_of_code.value("USD"), 3);
        QCOMPARE(symbols_of_code.value("EUR"), QSet<QString> { "€" });
        QCOMPARE(symbols_of_code.value("USD"), QSet<QString> { "$" });
        // Every shared code has one symbol.
        for (auto it = symbols_of_code.cbegin(); it != symbols_of_code.cend(); ++it)
            QVERIFY2(it.value().size() == 1, qPrintable(it.key()));
    }

    void index_for_saved_data()
    {
        QTest::addColumn<QVariant>("code"); // null: none saved
        QTest::addColumn<QVariant>("saved_country");
        QTest::addColumn<QString>("country"); // empty: not in the list
        // With nothing saved the lookup falls back to Pakistan, the default row.
        QTest::newRow("none saved") << QVariant() << QVariant() << "Pakistan";
        // The saved country does not decide when the code is empty: Germany is given, and the
        // default is still expected.
        QTest::newRow("empty") << QVariant(QString()) << QVariant("Germany") << "Pakistan";
        QTest::newRow("EUR of Germany") << QVariant("EUR") << QVariant("Germany") << "Germany";
        QTest::newRow("USD of the United States")
            << QVariant("USD") << QVariant("United States") << "United States";
        // Austria is the first EUR row because the table is sorted by country.
        QTest::newRow("EUR, no country: first EUR country") << QVariant("EUR") << QVariant() << "Austria";
        // The code outweighs the country: Pakistan is in the table but with PKR, so it is ignored
        // and the first EUR row is taken.
        QTest::newRow("EUR of a country without it: first EUR country")
            << QVariant("EUR") << QVariant("Pakistan") << "Austria";
        QTest::newRow("GBP") << QVariant("GBP") << QVariant("United Kingdom") << "United Kingdom";
        // A code that is not in the table gives -1 rather than the default, even with a country
        // that is listed, so callers must handle -1 before indexing.
        QTest::newRow("unknown") << QVariant("XYZ") << QVariant("Afghanistan") << "";
        QTest::newRow("case matters") << QVariant("eur") << QVariant("Germany") << "";
    }
    void index_for_saved()
    {
        QFETCH(QVariant, code);
        QFETCH(QVariant, saved_country);
        QFETCH(QString, country);
        // Turns a null cell into an absent value, the way the lookup is told that nothing was
        // saved.
        const auto saved
            = [](const QVariant& v) { return v.isNull() ? std::nullopt : std::optional(v.toString()); };
        const int index = currency_index_for_saved(saved(code), saved(saved_country));
        // Rows are compared by country name, so this table survives a shift of indexes. The "::"
        // is needed because the fetched local variable hides the helper function of the same name.
        if (country.isEmpty())
            QCOMPARE(index, -1);
        else
            QCOMPARE(::country(index), country);
    }
};

QTEST_APPLESS_MAIN(TestCurrencies)
#include "test_currencies.moc"
