// Reading cells the way the importers do: header keys, numbers, yes/no and empty keys.
#include "core/import/import_rows.h"

#include <QtTest>

using namespace pos;

// Lets the tables below hold a CellValue column, since addColumn and QFETCH pass values through
// Qt's meta-type system. The macro specialises a global template, so it has to stand outside the
// namespaces.
Q_DECLARE_METATYPE(pos::CellValue)

namespace {
CellValue text(const char* t)
{
    return CellValue::make_text(QString::fromUtf8(t));
}
// The cell's text is QString::number(v), which keeps six significant digits: 5 gives "5", but
// 5012345678900 would give "5.01235e+12". A longer number needs make_number with its text written
// out.
CellValue num(double v)
{
    return CellValue::make_number(v, QString::number(v));
}
} // namespace

class TestImportRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void header_map_keys_are_trimmed_lower_case_and_rightmost_wins()
    {
        // The first value of a pair is the column number, so columns may be skipped, as 6 is here.
        // "NAME" in column 5 and "name" in column 7 fold to one key, and the later column takes
        // it.
        SheetRow header { 1,
            { { 1, text(" SKU ") }, { 2, text("Sale  Price") }, { 3, num(0) }, { 4, text("") },
                { 5, text("NAME") }, { 7, text("name") }, { 8, num(5) },
                { 9, CellValue::make_bool(true) } } };
        const HeaderMap map = _header_index_map(header);
        QCOMPARE(map.value(QStringLiteral("sku")), 1);
        QCOMPARE(map.value(QStringLiteral("name")), 7);
        QVERIFY(map.contains(QStringLiteral("sale  price"))); // inner blanks must match exactly
        QVERIFY(!map.contains(QStringLiteral("sale price")));
        QCOMPARE(map.value(QStringLiteral("5")), 8);
        QCOMPARE(map.value(QStringLiteral("true")), 9);
        QCOMPARE(map.size(), 5); // the 0 and the empty text make no key

        // Column 7 is present with empty text, so "name" yields a Text cell. "unit" has no key in
        // the map and yields an empty cell, which a caller can tell apart from the first case.
        SheetRow row { 2, { { 1, text("A") }, { 7, text("") } } };
        QCOMPARE(_get_cell(row, map, QStringLiteral("sku")).text, QStringLiteral("A"));
        QCOMPARE(_get_cell(row, map, QStringLiteral("name")).kind,
            CellValue::Kind::Text); // empty text, not absent
        QVERIFY(_get_cell(row, map, QStringLiteral("unit")).is_empty());
    }

    // The default passed in is 7.0, a value that no parsable row produces. An expected 7.0
    // therefore means the text was refused as a whole: "1,200" must not come back as 1 or 1200.
    void parse_float_data()
    {
        QTest::addColumn<CellValue>("cell");
        QTest::addColumn<double>("expected");
        QTest::newRow("absent") << CellValue {} << 7.0;
        QTest::newRow("number") << num(2.5) << 2.5;
        QTest::newRow("true") << CellValue::make_bool(true) << 1.0;
        QTest::newRow("false") << CellValue::make_bool(false) << 0.0;
        QTest::newRow("decimal text with blanks") << text("  -12.50 ") << -12.5;
        QTest::newRow("exponent") << text("1.5e2") << 150.0;
        QTest::newRow("fraction alone") << text(".5") << 0.5;
        QTest::newRow("plus sign") << text("+3") << 3.0;
        QTest::newRow("thousands comma") << text("1,200") << 7.0;
        QTest::newRow("currency sign") << text("$5") << 7.0;
        QTest::newRow("empty text") << text("") << 7.0;
        QTest::newRow("nan word") << text("nan") << 7.0;
        QTest::newRow("inf word") << text("inf") << 7.0;
        QTest::newRow("underscore digits") << text("1_000") << 7.0;
        QTest::newRow("lone point") << text(".") << 7.0;
        QTest::newRow("exponent without digits") << text("1e") << 7.0;
    }
    void parse_float()
    {
        QFETCH(CellValue, cell);
        QFETCH(double, expected);
        QCOMPARE(_parse_float(cell, 7.0), expected);
    }

    // Absent and blank cells give back the default. The remaining rows pass a default opposite to
    // the expected result, so a parser that merely returned the default would fail them. An
    // unknown word such as "maybe" counts as false, not as the default.
    void parse_bool_data()
    {
        QTest::addColumn<CellValue>("cell");
        QTest::addColumn<bool>("default_value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("absent keeps default true") << CellValue {} << true << true;
        QTest::newRow("absent keeps default false") << CellValue {} << false << false;
        QTest::newRow("blank text keeps default") << text("  ") << true << true;
        QTest::newRow("Yes") << text(" Yes ") << false << true;
        QTest::newRow("y") << text("y") << false << true;
        QTest::newRow("TRUE") << text("TRUE") << false << true;
        QTest::newRow("1 as text") << text("1") << false << true;
        QTest::newRow("1 as number") << num(1) << false << true;
        QTest::newRow("bool cell") << CellValue::make_bool(true) << false << true;
        QTest::newRow("No") << text("No") << true << false;
        QTest::newRow("other word") << text("maybe") << true << false;
        QTest::newRow("0 as number") << num(0) << true << false;
    }
    void parse_bool()
    {
        QFETCH(CellValue, cell);
        QFETCH(bool, default_value);
        QFETCH(bool, expected);
        QCOMPARE(_parse_bool(cell, default_value), expected);
    }

    void key_text_treats_blank_and_zero_as_empty()
    {
        QVERIFY(!_key_text(CellValue {}));
        QVERIFY(!_key_text(text("")));
        QVERIFY(!_key_text(text("   ")));
        QVERIFY(!_key_text(num(0)));
        QCOMPARE(*_key_text(text(" SKU-1 ")), QStringLiteral("SKU-1"));
        // The barcode's digits are given as the number's own text, and the key must use that text.
        // Formatting the double again could turn the thirteen digits into exponent form.
        QCOMPARE(*_key_text(CellValue::make_number(5012345678900.0, QStringLiteral("5012345678900"))),
            QStringLiteral("5012345678900"));
        QCOMPARE(*_key_text(text("0")), QStringLiteral("0")); // a text zero is a value
    }
};

QTEST_GUILESS_MAIN(TestImportRows)
#include "test_import_rows.moc"
