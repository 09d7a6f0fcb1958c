// Reading the labels of weighing scales: the layouts, the two check digits, the prefixes, the settings
// a shop can save, and how they are stored.
#include "core/db/database.h"
#include "core/db/loaders.h"
#include "core/sales/scale_barcode.h"
#include "core/store/store_settings.h"
#include "support/app_fixture.h"
#include "support/seed.h"

#include <QtTest>

using namespace pos;

// Lets the settings struct serve as a test data column through Qt's meta-type system. The macro
// has to stand outside any namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(pos::ScaleBarcodeSettings)

namespace {

// Starts from the struct's defaults, so the decode rows also pin those down: two prefix digits,
// five for the item, five for the value with three decimals, then the check digit. 20 12345 00457
// 3 reads as item 12345 and 0.457.
ScaleBarcodeSettings weight_layout()
{
    ScaleBarcodeSettings s;
    s.enabled = true;
    return s;
}

// The price check digit takes up a place of its own, in front of the price, so the price shrinks
// to four digits: 2 + 5 + 1 + 4 + 1 = 13. 20 12345 2 2875 7 reads as item 12345 and 28.75.
ScaleBarcodeSettings price_layout(bool price_check = false)
{
    ScaleBarcodeSettings s = weight_layout();
    s.value_kind = QString::fromLatin1(SCALE_VALUE_PRICE);
    s.value_decimals = 2;
    s.price_check = price_check;
    if (price_check) s.value_digits = 4;
    return s;
}

// Gives the statuses as text, so that the data rows can state them as plain strings and a failed
// comparison prints words instead of numbers.
QString status_name(ScaleCodeStatus s)
{
    switch (s) {
    case ScaleCodeStatus::NotScale:
        return QStringLiteral("not scale");
    case ScaleCodeStatus::BadCheckDigit:
        return QStringLiteral("bad check digit");
    case ScaleCodeStatus::BadPriceCheckDigit:
        return QStringLiteral("bad price check digit");
    case ScaleCodeStatus::Decoded:
        return QStringLiteral("decoded");
    }
    return {};
}

} // namespace

// Only stored_settings() needs a database; the other tests call functions on plain values. A
// method ending in _data fills the table for the test of the same name, which then runs once for
// each row.
class TestScaleBarcode : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void check_digits()
    {
        QCOMPARE(ean13_check_digit(u"400638133393"), 1); // 4006381333931
        // The digits in odd places sum to 16, those in even places to 17; 16 + 3 x 17 = 67, and 3
        // more makes 70.
        QCOMPARE(ean13_check_digit(u"201234500457"), 3);
        // The worked example of the 4-digit price check: 2875 -> 4 + 6 + 1 + 3 = 14, 14 x 3 = 42.
        QCOMPARE(price_check_digit(u"2875"), 2);
        QCOMPARE(price_check_digit(u"0000"), 0);
        QCOMPARE(price_check_digit(u"1234"), 9);
    }

    void decode_data()
    {
        QTest::addColumn<ScaleBarcodeSettings>("settings");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("item_code");
        QTest::addColumn<bool>("is_price");
        QTest::addColumn<double>("value");

        const ScaleBarcodeSettings weight = weight_layout();
        QTest::newRow("weight 5+5: 457 g") << weight << "2012345004573"
                                           << "decoded"
                                           << "12345" << false << 0.457;
        // A value of zero is still a decoded label; the decoder does not refuse it.
        QTest::newRow("weight of 0") << weight << "2012345000001"
                                     << "decoded"
                                     << "12345" << false << 0.0;
        QTest::newRow("largest weight") << weight << "2012345999992"
                                        << "decoded"
                                        << "12345" << false << 99.999;
        // The item code is text: read as a number, 00001 would lose its zeros.
        QTest::newRow("item code with leading zeros") << weight << "2000001004579"
                                                      << "decoded"
                                                      << "00001" << false << 0.457;
        QTest::newRow("prefix 28") << weight << "2854321015001"
                                   << "decoded"
                                   << "54321" << false << 1.5;
        // 01234 with two decimals gives 12.34.
        QTest::newRow("price 5+5") << price_layout() << "2112345012346"
                                   << "decoded"
                                   << "12345" << true << 12.34;
        QTest::newRow("price with its check digit") << price_layout(true) << "2012345228757"
                                                    << "decoded"
                                                    << "12345" << true << 28.75;
        // The last digit, 4, is right for this code, so only the price's own digit is at fault: 3
        // stands where 2875 needs 2.
        QTest::newRow("price check digit wrong") << price_layout(true) << "2012345328754"
                                                 << "bad price check digit"
                                                 << "" << false << 0.0;
        // The scanned digits no longer give their own check digit: refused before anything is read.
        QTest::newRow("check digit wrong") << weight << "2012345004574"
                                           << "bad check digit"
                                           << "" << false << 0.0;
        // The price's digit 2 is right here and only the last digit is wrong (8 instead of 7),
        // which keeps the two failures apart.
        QTest::newRow("check digit wrong, price check layout") << price_layout(true) << "2012345228758"
                                                               << "bad check digit"
                                                               << "" << false << 0.0;

        ScaleBarcodeSettings only_21 = weight;
        only_21.prefixes = QStringLiteral("21");
        QTest::newRow("prefix not configured") << only_21 << "2012345004573"
                                               << "not scale"
                                               << "" << false << 0.0;
        // The final 2 is the correct check digit for this code, so the prefix alone decides.
        QTest::newRow("prefix outside 20-29") << weight << "3012345004572"
                                              << "not scale"
                                              << "" << false << 0.0;
        // With the setting off, a label that decodes in the first row is no scale code at all.
        ScaleBarcodeSettings off = weight;
        off.enabled = false;
        QTest::newRow("scale barcodes off") << off << "2012345004573"
                                            << "not scale"
                                            << "" << false << 0.0;
        QTest::newRow("12 digits") << weight << "201234500457"
                                   << "not scale"
                                   << "" << false << 0.0;
        QTest::newRow("14 digits") << weight << "20123450045730"
                                   << "not scale"
                                   << "" << false << 0.0;
        // The blank keeps the length at 13, so this row tests the characters and not the length.
        QTest::newRow("not all digits") << weight << "20123450045 3"
                                        << "not scale"
                                        << "" << false << 0.0;
        // The first row's code in Arabic-Indic digits. QChar::isDigit() accepts these, so a check
        // built on it would let them through.
        QTest::newRow("other digits than ASCII") << weight << QStringLiteral("٢٠١٢٣٤٥٠٠٤٥٧٣") << "not scale"
                                                 << "" << false << 0.0;

        ScaleBarcodeSettings four_one = weight; // PP IIII x VVVVV C: one digit not read
        four_one.item_digits = 4;
        // 20 1234 5 00457 3: the item code is taken from the left and the value from the right,
        // next to the check digit, so the 5 between them is skipped.
        QTest::newRow("item code 4, a digit not read") << four_one << "2012345004573"
                                                       << "decoded"
                                                       << "1234" << false << 0.457;
        ScaleBarcodeSettings grams = weight; // a scale that prints grams, sold in grams
        grams.value_decimals = 0;
        QTest::newRow("no decimals") << grams << "2012345004573"
                                     << "decoded"
                                     << "12345" << false << 457.0;
        ScaleBarcodeSettings unusable = weight; // 6 + 5 digits do not fit: never read as a label
        unusable.item_digits = 6;
        QTest::newRow("layout that does not fit") << unusable << "2012345004573"
                                                  << "not scale"
                                                  << "" << false << 0.0;
    }
    void decode()
    {
        QFETCH(ScaleBarcodeSettings, settings);
        QFETCH(QString, code);
        QFETCH(QString, status);
        QFETCH(QString, item_code);
        QFETCH(bool, is_price);
        QFETCH(double, value);
        const ScaleCode got = decode_scale_barcode(code, settings);
        QCOMPARE(status_name(got.status), status);
        // For a refused code only the status counts; the empty item code and the 0.0 in those rows
        // are fillers.
        if (got.status != ScaleCodeStatus::Decoded) return;
        QCOMPARE(got.prefix, code.left(2));
        QCOMPARE(got.item_code, item_code);
        QCOMPARE(got.is_price, is_price);
        // QCOMPARE allows doubles a tiny relative difference, so the scaled value need not match
        // the literal to the last bit.
        QCOMPARE(got.value, value);
    }

    void prefixes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("prefixes"); // the set, or "invalid"
        QTest::newRow("default range") << "20-29"
                                       << "20 21 22 23 24 25 26 27 28 29";
        // A typographic dash works like a hyphen, and blanks around it are ignored.
        QTest::newRow("en dash, spaces") << QStringLiteral("20 – 22") << "20 21 22";
        // Commas and semicolons both separate entries, and single prefixes mix with ranges.
        QTest::newRow("list and range") << "21, 23;28-29"
                                        << "21 23 28 29";
        // The parser takes prefixes outside 20-29 too, as long as they have two digits.
        QTest::newRow("one prefix") << " 02 "
                                    << "02";
        // Empty text is an error, not an empty set of prefixes.
        QTest::newRow("empty") << ""
                               << "invalid";
        QTest::newRow("one digit") << "2"
                                   << "invalid";
        QTest::newRow("three digits") << "200"
                                      << "invalid";
        // The ends of a range are not swapped to make it valid.
        QTest::newRow("reversed range") << "29-20"
                                        << "invalid";
        QTest::newRow("open range") << "20-"
                                    << "invalid";
        QTest::newRow("words") << "twenty"
                               << "invalid";
    }
    void prefixes()
    {
        QFETCH(QString, text);
        QFETCH(QString, prefixes);
        // One bit for each prefix from 00 to 99; no value at all means that the text could not be
        // read.
        const std::optional<std::bitset<100>> got = parse_scale_prefixes(text);
        if (prefixes == QLatin1String("invalid")) {
            QVERIFY(!got);
            return;
        }
        QVERIFY(got);
        // Writes the set back in ascending order with two digits each, so prefix 2 appears as 02,
        // and the order in which the text named them does not matter.
        QStringList set;
        for (int p = 0; p < 100; ++p)
            if (got->test(size_t(p))) set << QStringLiteral("%1").arg(p, 2, 10, QLatin1Char('0'));
        QCOMPARE(set.join(QLatin1Char(' ')), prefixes);
    }

    void settings_problems_data()
    {
        QTest::addColumn<ScaleBarcodeSettings>("settings");
        // The exact message expected; empty when the settings can be used.
        QTest::addColumn<QString>("problem");
        QTest::newRow("defaults") << ScaleBarcodeSettings {} << "";
        QTest::newRow("price with check digit") << price_layout(true) << "";
        ScaleBarcodeSettings s = weight_layout();
        // The second character is the letter O, not a zero.
        s.prefixes = QStringLiteral("2O-29");
        QTest::newRow("bad prefixes") << s
                                      << "Scale barcode prefixes must be two-digit numbers or ranges, for "
                                         "example 20-29 or 21, 28.";
        // Each case starts again from a fresh layout, so that the fault of the case before does
        // not carry over.
        s = weight_layout();
        s.item_digits = 6;
        QTest::newRow("too many digits") << s
                                         << "The item code and the value take 11 digits; only 10 follow "
                                            "the prefix.";
        // The price check digit counts as well: 6 + 1 + 4 = 11.
        s = price_layout(true);
        s.item_digits = 6;
        QTest::newRow("check digit counts") << s
                                            << "The item code and the value take 11 digits; only 10 "
                                               "follow the prefix.";
        s = price_layout();
        // 5 + 1 + 5 = 11 digits would not fit either, so this row also fixes the order of the
        // checks: the rule on the price's length is reported before the digit count.
        s.price_check = true; // five price digits
        QTest::newRow("check digit, 5-digit price") << s << "A price check digit goes with a 4-digit price.";
        s = weight_layout();
        s.price_check = true;
        // Four value digits satisfy the length rule, which leaves the weight as the only problem.
        s.value_digits = 4;
        QTest::newRow("check digit on a weight")
            << s << "A price check digit goes with a price, not a weight.";
        s = weight_layout();
        s.value_decimals = 4;
        QTest::newRow("four decimals") << s << "A scale barcode's value has 0 to 3 decimals.";
        s = weight_layout();
        s.value_kind = QStringLiteral("volume");
        QTest::newRow("unknown kind") << s << "A scale barcode holds a weight or a price.";
    }
    void settings_problems()
    {
        QFETCH(ScaleBarcodeSettings, settings);
        QFETCH(QString, problem);
        QCOMPARE(scale_settings_problem(settings), problem);
    }

    // A new row and a row of an older database (given the columns by the migration) both read as the
    // defaults; a saved layout reads back as saved; an unusable one is refused with nothing written.
    void stored_settings()
    {
        test::TempApp app;
        // No row is stored yet, and the reader has to cope with that by giving the defaults.
        QCOMPARE(scale_barcode_settings(read_store_settings()), ScaleBarcodeSettings {});
        {
            Session s = get_session();
            // Only the id is given, so the other columns get the database's own defaults, which
            // must agree with those of the struct.
            s.insert("store_settings", { { "id", qlonglong(1) } });
            s.commit();
        }
        QCOMPARE(scale_barcode_settings(read_store_settings()), ScaleBarcodeSettings {});

        StoreSettingsInput in;
        in.currency_code = QStringLiteral("EUR");
        in.scale = price_layout(true);
        in.scale.prefixes = QStringLiteral(" 21, 28 ");
        save_store_settings(in);
        ScaleBarcodeSettings expected = in.scale;
        // Only the outer blanks are cut; the list itself is stored as typed, not rewritten from
        // the parsed set.
        expected.prefixes = QStringLiteral("21, 28");
        QCOMPARE(scale_barcode_settings(read_store_settings()), expected);

        StoreSettingsInput bad = in;
        // The address is fine in itself. Finding it unsaved below shows that one bad scale setting
        // stops the whole save, not just the scale part.
        bad.address = QStringLiteral("New Road");
        bad.scale.prefixes = QStringLiteral("2");
        QVERIFY_THROWS_EXCEPTION(Error, save_store_settings(bad));
        QVERIFY(!read_store_settings()->address);
        QCOMPARE(scale_barcode_settings(read_store_settings()), expected);
    }
};

QTEST_GUILESS_MAIN(TestScaleBarcode)
#include "test_scale_barcode.moc"
