/*
 * Checks number formatting, rounding, capitalizing and the rules for settling a payment, all by
 * direct calls with no database or application fixture. Three of the four tests take their rows
 * from a _data slot, where each row holds the inputs and the expected results. Several helpers are
 * checked on the same row, so they have to agree with each other.
 */
#include "core/app/number_format.h"
#include "core/sales/tender.h"

#include <QtTest>
#include <limits>

using namespace pos;

class TestNumberFormat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void general_format_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 12.0 << "12";
        QTest::newRow("fraction") << 2.5 << "2.5";
        // Six significant digits in total, not six decimals: four stand before the point, so two
        // remain after it.
        QTest::newRow("six significant") << 1234.5678 << "1234.57";
        QTest::newRow("just below a million") << 999999.0 << "999999";
        // The value needs seven digits before the point, one more than the six allowed, so the
        // form switches to an exponent, as with printf's %g.
        QTest::newRow("a million") << 1000000.0 << "1e+06";
        QTest::newRow("small") << 0.0001 << "0.0001";
        // 0.0001 is the smallest power of ten still written out; one step lower takes the exponent
        // form, with at least two exponent digits.
        QTest::newRow("smaller") << 0.00001 << "1e-05";
        QTest::newRow("negative") << -3.25 << "-3.25";
        // Here the result differs from %g, which would keep the minus sign; NaN also becomes a
        // plain 0.
        QTest::newRow("minus zero") << -0.0 << "0";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "0";
    }
    void general_format()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(fmt_general(value), text);
    }

    // Rounding from the exact binary value, ties to even, and the text helpers built on it.
    void rounding_and_trimming_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("fixed");
        QTest::addColumn<QString>("trimmed");
        // The stored value is slightly under 2.675, so it rounds down, while the next two rows are
        // exact ties that go to the even digit.
        QTest::newRow("binary below the tie") << 2.675 << 2 << "2.67"
                                              << "2.67";
        QTest::newRow("exact tie to even") << 0.125 << 2 << "0.12"
                                           << "0.12";
        QTest::newRow("exact tie up") << 0.375 << 2 << "0.38"
                                      << "0.38";
        QTest::newRow("trailing zeros") << 2.5 << 3 << "2.500"
                                        << "2.5";
        // When all decimals are zeros the point goes with them, so 3.000 becomes 3 and not "3.".
        QTest::newRow("whole") << 3.0 << 3 << "3.000"
                               << "3";
        QTest::newRow("six decimals") << 0.6636554 << 6 << "0.663655"
                                      << "0.663655";
        // Without a decimal point nothing may be trimmed, or 10 would turn into 1.
        QTest::newRow("no decimals") << 10.0 << 0 << "10"
                                     << "10";
    }
    void rounding_and_trimming()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, fixed);
        QFETCH(QString, trimmed);
        QCOMPARE(fixed_decimals(value, decimals), fixed);
        // The expected number is read back from the expected text, which ties the numeric rounding
        // to the text rounding. The comparison of doubles allows a tiny relative difference.
        QCOMPARE(round_half_even(value, decimals), fixed.toDouble());
        QCOMPARE(trim_trailing_zeros(fixed_decimals(value, decimals)), trimmed);
    }

    void capitalized_words()
    {
        QCOMPARE(capitalized(QStringLiteral("cash")), QStringLiteral("Cash"));
        // The letters after the first are lowered, not just left as they are.
        QCOMPARE(capitalized(QStringLiteral("ADMIN")), QStringLiteral("Admin"));
        QCOMPARE(capitalized(QString()), QString());
    }

    // A tender within the sub-cent tolerance of the total settles it and leaves no change to show.
    void tender_rules_data()
    {
        QTest::addColumn<double>("tendered");
        QTest::addColumn<double>("total");
        QTest::addColumn<bool>("settled");
        QTest::addColumn<bool>("change_shown");
        QTest::addColumn<double>("change");
        QTest::newRow("exact") << 10.0 << 10.0 << true << false << 0.0;
        // 0.003 short still settles and the next row's 0.01 does not, so the tolerance lies
        // between the two. The change is 0 here, not -0.003.
        QTest::newRow("within tolerance below") << 9.997 << 10.0 << true << false << 0.0;
        // A payment that is too small also reports a change of 0, never a negative amount.
        QTest::newRow("a cent short") << 9.99 << 10.0 << false << false << 0.0;
        QTest::newRow("change") << 20.0 << 12.5 << true << true << 7.5;
    }
    void tender_rules()
    {
        QFETCH(double, tendered);
        QFETCH(double, total);
        QFETCH(bool, settled);
        QFETCH(bool, change_shown);
        QFETCH(double, change);
        QCOMPARE(settles(tendered, total), settled);
        QCOMPARE(gives_change(tendered, total), change_shown);
        // Where 0 is expected the match must be exact, since the tolerance of QCOMPARE for doubles
        // is relative and vanishes at zero.
        QCOMPARE(change_due(tendered, total), change);
    }
};

// Runs with a core application only, so the tests need no display.
QTEST_GUILESS_MAIN(TestNumberFormat)
#include "test_number_format.moc"
