// The workbook reader against files written by openpyxl (patched as Excel writes them), saved by
// LibreOffice Calc, and damaged on purpose.
#include "services/xlsx_reader.h"
#include "support/workbook_fixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace pos;

namespace {

// There is no default case, so a compiler with switch warnings on points out a kind added later; a
// value outside the enum gives an empty string.
QString kind_name(CellValue::Kind k)
{
    switch (k) {
    case CellValue::Kind::Empty:
        return QStringLiteral("empty");
    case CellValue::Kind::Text:
        return QStringLiteral("text");
    case CellValue::Kind::Number:
        return QStringLiteral("number");
    case CellValue::Kind::Boolean:
        return QStringLiteral("bool");
    }
    return {};
}

// "kind:text" of a cell, e.g. "number:2.5", "text:A-1", "bool:True", "empty:".
QString describe(const CellValue& c)
{
    // The kind in front keeps apart cells that print alike: the number 5 gives "number:5", the
    // text "5" gives "text:5". An empty cell still leaves its colon, "empty:", and the tables
    // below rely on that.
    return kind_name(c.kind) + u':' + c.to_text();
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data fills the table
// for the slot without that ending, which then runs once per row. Most tests have a workbook
// generated, read its active sheet and compare a few cells through describe(). The generated files
// share dir_, which is deleted with the test object, so each fixture needs a file name of its own.
class TestXlsxReader : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    // Returns the path of the workbook it has just had written. The path goes to the script as the
    // last argument: { "bad", "inflates_big" } with "big.xlsx" runs it with bad, inflates_big and
    // the full path of big.xlsx.
    QString fixture(const QStringList& args, const QString& name)
    {
        const QString path = dir_.filePath(name);
        bool ok = false;
        test::run_workbooks_script(QStringList(args) << path, &ok);
        // QVERIFY cannot be used here because it leaves with a plain return and this function
        // returns a string. qFatal ends the whole test program instead, so no test goes on without
        // its file.
        if (!ok) qFatal("could not write fixture %s", qPrintable(name));
        return path;
    }

private Q_SLOTS:
    void excel_written_workbook_reads_cell_by_cell()
    {
        const QString path = fixture({ QStringLiteral("excel_like") }, QStringLiteral("excel_like.xlsx"));
        // The lambda is called on the spot and hands over the file's bytes, so this reader is
        // built from memory while read_active_sheet() below takes a path. Both ways have to find
        // the same active sheet.
        XlsxReader from_memory([&] {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }());
        QCOMPARE(from_memory.active_sheet_name(), QStringLiteral("Data"));

        const SheetContents s = read_active_sheet(path);
        QCOMPARE(s.name, QStringLiteral("Data")); // the second sheet was selected when saved
        // The stale dimension says A1:B2 and rows 10-12 are formatted but empty.
        QCOMPARE(s.last_row, 4);
        // Six columns is F, from the cells themselves; trusting the stored dimension would give 2
        // columns and 2 rows, and counting formatted rows would give 12 rows.
        QCOMPARE(s.last_column, 6);
        const struct {
            int row, col;
            const char* expected;
        } cells[] = {
            { 1, 1, "text:SKU" }, // shared string
            { 1, 2, "text:Barcode" }, // inline string
            { 2, 1, "text:A-1" }, // rich-text runs joined, phonetic guide left out
            { 2, 2, "number:5012345678900" }, // 13-digit numeric barcode, every digit
            { 2, 3, "text:Rich name" }, // inline rich text
            { 2, 4, "number:2.5" },
            { 2, 5, "bool:True" },
            { 2, 6, "number:5" }, // formula: its cached value
            { 3, 1, "text:A-2\r" }, // _x000D_ escape
            { 3, 2, "text:0042" },
            { 3, 3, "text:  padded  " }, // blanks kept: the importer trims
            { 3, 4, "number:0.1" },
            { 3, 5, "bool:False" },
            { 3, 6, "text:zero" }, // text result of a formula
            { 4, 1, "text:A-3" }, // cells without references follow each other
            { 4, 2, "text:Tab\there" },
            { 4, 3, "number:1e+20" },
            { 4, 4, "empty:" },
            { 10, 1, "empty:" },
        };
        // QVERIFY2 rather than QCOMPARE, because the message has to name the cell: a failure at
        // row 2, column 4 starts with "R2C4: " and then shows what was read.
        for (const auto& c : cells)
            QVERIFY2(describe(s.cell(c.row, c.col)) == QString::fromUtf8(c.expected),
                qPrintable(
                    QStringLiteral("R%1C%2: %3").arg(c.row).arg(c.col).arg(describe(s.cell(c.row, c.col)))));
        // The table compares only the text form; this checks the double in the cell as well.
        QCOMPARE(s.cell(2, 4).number, 2.5);
        // Row 10 is absent from rows, yet cell(10, 1) above must still answer with an empty cell,
        // so callers may ask for positions that were never stored.
        QCOMPARE(int(s.rows.size()), 4); // the formatted empty rows are not handed out
    }

    // Here the elements carry a namespace prefix, which is legal XML for the same content. A
    // reader that compared raw tag names would find no rows at all.
    void namespace_prefixes_are_read_alike()
    {
        const SheetContents s
            = read_active_sheet(fixture({ QStringLiteral("prefixed") }, QStringLiteral("prefixed.xlsx")));
        QCOMPARE(s.name, QStringLiteral("Products"));
        QCOMPARE(s.last_row, 2);
        QCOMPARE(describe(s.cell(1, 4)), QStringLiteral("text:Sale Price"));
        QCOMPARE(describe(s.cell(2, 1)), QStringLiteral("text:B-1"));
        QCOMPARE(describe(s.cell(2, 4)), QStringLiteral("number:2"));
    }

    // Each row gives the text as stored in the file, whether it counts as a number, and the digits
    // to show for it. The text of a rejected row stays empty because it is not compared.
    void number_text_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("is_number");
        QTest::addColumn<QString>("text");
        QTest::newRow("13-digit barcode") << "5012345678900" << true << "5012345678900";
        // A double is exact for whole numbers only up to 2^53, about 9.0e15. This one has 20
        // digits, so the expected text cannot be made from the parsed value and has to come from
        // the stored digits.
        QTest::newRow("longer than a double holds")
            << "12345678901234567890" << true << "12345678901234567890";
        QTest::newRow("whole number with a point") << "100.0" << true << "100";
        QTest::newRow("whole number in exponent form") << "1.5E3" << true << "1500";
        QTest::newRow("fraction") << "2.5" << true << "2.5";
        // The stored digits and 0.1 parse to the same double, so the shorter form is shown.
        QTest::newRow("shortest form") << "0.10000000000000001" << true << "0.1";
        QTest::newRow("small") << "1.5E-7" << true << "1.5e-07";
        QTest::newRow("negative") << "-3" << true << "-3";
        // Zeros go only because the cell is numeric; the text cell "0042" in the first test keeps
        // its own.
        QTest::newRow("leading zeros") << "007" << true << "7";
        // The comma is taken neither as a decimal point nor as a group separator.
        QTest::newRow("comma") << "1,5" << false << "";
        QTest::newRow("word") << "abc" << false << "";
        QTest::newRow("not a number") << "nan" << false << "";
        // The largest double is about 1.8e308, so this would parse to infinity and is refused.
        QTest::newRow("infinite") << "1e999" << false << "";
    }
    void number_text()
    {
        QFETCH(QString, stored);
        QFETCH(bool, is_number);
        QFETCH(QString, text);
        double v = 0;
        QString digits;
        // Only the returned flag and the digits are checked; the double written to v is not
        // compared.
        QCOMPARE(xlsx_number_text(stored, v, digits), is_number);
        if (is_number) QCOMPARE(digits, text);
    }

    // The first column names the damage for bad_workbook(); the second is a fragment that the
    // error message must contain, so the wording around it may change without breaking the test.
    void bad_files_are_refused_with_a_reason_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a zip") << "not_zip"
                                   << "is not an Excel workbook (.xlsx)";
        QTest::newRow("empty file") << "empty_file"
                                    << "is not an Excel workbook (.xlsx)";
        QTest::newRow("zip without a workbook") << "zip_without_workbook"
                                                << "the archive holds no workbook";
        QTest::newRow("truncated") << "truncated"
                                   << "is not an Excel workbook (.xlsx)";
        QTest::newRow("not well-formed") << "not_well_formed"
                                         << "is not well-formed XML";
        // U+2068 and U+2069 are invisible direction isolates around the sheet name, which keep a
        // right-to-left name from reordering the sentence. They are part of the expected text.
        QTest::newRow("sheet pointing nowhere")
            << "sheet_points_nowhere" << QStringLiteral("its sheet \"\u2068Products\u2069\" is missing");
        QTest::newRow("no sheets") << "no_sheets"
                                   << "The workbook has no sheets";
        QTest::newRow("shared text out of range") << "bad_shared_index"
                                                  << "shared text number 7";
        QTest::newRow("entry past 1 GiB") << "huge_entry"
                                          << "unpacks to more than 1 GiB";
        // Column letters count in base 26 without a zero: XFD is 24*676 + 6*26 + 4 = 16,384, the
        // last column, so XFE is the first one beyond it.
        QTest::newRow("column past XFD") << "beyond_last_column"
                                         << "16,384 columns): cell XFE2";
        QTest::newRow("row past the last") << "beyond_last_row"
                                           << "1,048,576 rows";
    }
    void bad_files_are_refused_with_a_reason()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        const QString path = test::bad_workbook(kind);
        try {
            read_active_sheet(path);
            // Reached only when nothing was thrown. An exception of another type is not caught
            // below, so it fails the test too.
            QFAIL("read a bad file");
        } catch (const XlsxError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
    }

    // Reads one file twice, first under the default limits and then under a small one, so the
    // refusal can only come from the limit and not from the file.
    void unpack_limit_holds_while_streaming()
    {
        const QString path
            = fixture({ QStringLiteral("bad"), QStringLiteral("inflates_big") }, QStringLiteral("big.xlsx"));
        QCOMPARE(read_active_sheet(path).last_row, 2); // fine under the real limit
        XlsxLimits limits;
        // 1 << 20 is 1,048,576, the figure the message below has to quote in bytes; the default
        // limit is worded as 1 GiB in the table above.
        limits.max_part_bytes = 1 << 20;
        try {
            read_active_sheet(path, limits);
            QFAIL("read past the limit");
        } catch (const XlsxError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("unpacks to more than 1048576 bytes")),
                qPrintable(e.message()));
        }
    }

    // Saved once by LibreOffice Calc: its own shared strings, styles and number forms, a second sheet active.
    void libreoffice_saved_workbooks()
    {
        const QString path = QStringLiteral(POS_TEST_DATA_DIR "/import/libreoffice_products.xlsx");
        // Checked first so that a missing data file fails here by itself and not as a reader
        // error.
        QVERIFY(QFile::exists(path));
        const SheetContents s = read_active_sheet(path);
        QCOMPARE(s.name, QStringLiteral("Price list"));
        QCOMPARE(s.last_row, 4);
        QCOMPARE(describe(s.cell(1, 1)), QStringLiteral("text:SKU"));
        QCOMPARE(describe(s.cell(2, 2)), QStringLiteral("number:5012345678900"));
        QCOMPARE(describe(s.cell(2, 7)), QStringLiteral("number:12.75"));
        QCOMPARE(describe(s.cell(3, 8)), QStringLiteral("number:30")); // a formula's cached value
        QCOMPARE(describe(s.cell(4, 3)), QStringLiteral("text:Rice — 5 kg"));
    }
};

// The guiless main creates a QCoreApplication, so no display is needed. The .moc include after it
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestXlsxReader)
#include "test_xlsx_reader.moc"
