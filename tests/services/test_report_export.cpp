/*
 * Writes reports as workbooks and PDFs and judges the files by reading them back with separate
 * programs: openpyxl under Python for workbooks, pdftotext and pdfinfo for PDFs. The export tests
 * build a table in memory, write it into a temporary folder of their own and compare what the
 * reader prints with the table's texts. A tool that cannot run gives empty output, so its absence
 * shows up as failed comparisons and not as skipped tests. The last tests throw from the progress
 * callback or take away access to the target folder, then look at what is left on disk.
 */
#include "core/app/currency.h"
#include "core/app/files.h"
#include "core/app/number_format.h"
#include "services/bulk_import.h"
#include "services/report_export.h"
#include "support/app_fixture.h"
#include "ui/common/text_table_model.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <clocale>

using namespace pos;

namespace {

// Blocks until the program ends and returns its standard output read as UTF-8. A program that does
// not start, runs past 30 seconds or exits with a code other than 0 gives a null string, and its
// error output goes to the test log, so callers see a failure as empty text.
QString run_tool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // waitForFinished returns false both when the program never started and when the 30,000 ms run
    // out, so the exit code is asked for only after a process that really ended.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        qWarning() << program << p.readAllStandardError();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The workbook as openpyxl reads it: sheet names, every cell (value, type, bold, size) and column widths.
QJsonObject read_workbook(const QString& path)
{
    // The script prints one JSON object with the keys "sheets", "rows" and "widths". An empty cell
    // becomes null; a filled one carries its value, Python type name, font, number format and the
    // text a reader would see. With a two-section format a negative number is formatted from its
    // absolute value, so its minus sign has to come from the literals of the second section.
    // json.dumps escapes non-ASCII characters, which keeps accents and emoji intact whatever
    // encoding the console has.
    static const char* script = R"(
import json, sys, openpyxl

def shown(v, fmt):
    # What a spreadsheet shows for the formats the export writes: General, and the money format with
    # escaped literals, grouping, two decimals and a second section for negative numbers.
    if not isinstance(v, (int, float)) or isinstance(v, bool):
        return v
    if fmt == "General":
        return str(v) if isinstance(v, int) else format(v, ".10g")
    sections = fmt.split(";")
    negative = v < 0 and len(sections) > 1
    sec = sections[1] if negative else sections[0]
    out, i, body = "", 0, "#,##0.00"
    while i < len(sec):
        if sec[i] == "\\":
            out += sec[i + 1]
            i += 2
        elif sec.startswith(body, i):
            out += format(abs(v) if negative else v, ",.2f")
            i += len(body)
        else:
            out += sec[i]
            i += 1
    return out

wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.active
rows = []
for row in ws.iter_rows(min_row=1, max_row=ws.max_row):
    rows.append([None if c.value is None else {"v": c.value, "t": type(c.value).__name__,
                 "bold": bool(c.font.b), "size": float(c.font.sz or 0), "f": c.number_format,
                 "shown": shown(c.value, c.number_format)} for c in row])
widths = {k: v.width for k, v in ws.column_dimensions.items()}
print(json.dumps({"sheets": wb.sheetnames, "rows": rows, "widths": widths}))
)";
    // With "-c" the script itself takes the place of argv[0], so the path arrives as sys.argv[1].
    // Empty output parses to a null document, whose object() is empty, and lookups in it then find
    // no rows.
    return QJsonDocument::fromJson(
        run_tool(QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3", { "-c", script, path })
            .toUtf8())
        .object();
}

// Tells a missing row from an empty cell: a row past the end gives "<no row>", while a null cell
// or a column past the end gives an empty string. Expecting an empty text in row 3 therefore also
// proves that the sheet reaches row 3.
QString cell_text(const QJsonObject& book, int row, int col) // 1-based as in the sheet
{
    const QJsonArray rows = book["rows"].toArray();
    if (row - 1 >= rows.size()) return "<no row>";
    const QJsonArray cells = rows[row - 1].toArray();
    if (col - 1 >= cells.size() || cells[col - 1].isNull()) return {};
    // toString() converts nothing: a cell holding a number comes back as an empty string here, so
    // numeric cells must be read through cell() instead.
    return cells[col - 1].toObject()["v"].toString();
}

// Gives the whole record of a cell, for checks on type, font or number format. Unlike cell_text it
// checks no bounds, so the row and column must lie inside the sheet; an empty cell gives an empty
// object.
QJsonObject cell(const QJsonObject& book, int row, int col)
{
    return book["rows"].toArray()[row - 1].toArray()[col - 1].toObject();
}

// Builds a table whose texts name their own place. Column 0 counts from 1, the others hold
// "r<row>c<column>" counted from 0, so sample(2, 3) ends with the row "3", "r2c1". As no two of
// those place texts are equal, a lost or doubled row can be recognised in the output.
TableData sample(int columns, int rows)
{
    TableData d;
    for (int c = 0; c < columns; ++c)
        d.headers << (c == 0 ? QStringLiteral("Qty") : QStringLiteral("Column %1").arg(c));
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        for (int c = 0; c < columns; ++c)
            cells << (c == 0 ? QString::number(r + 1) : QStringLiteral("r%1c%2").arg(r).arg(c));
        d.rows.push_back(cells);
    }
    return d;
}

// The PDF's words in reading order, one space between them (pdftotext's word boxes, unescaped).
QString pdf_words(const QString& path)
{
    // The final "-" sends the result to standard output, which is what run_tool returns; -bbox
    // wraps each word in an element of its own.
    const QString xml = run_tool("pdftotext", { "-bbox", path, "-" });
    static const QRegularExpression word(QStringLiteral("<word [^>]*>([^<]*)</word>"));
    QStringList words;
    for (auto it = word.globalMatch(xml); it.hasNext();) {
        QString w = it.next().captured(1);
        // "&amp;" has to be replaced last. A cell that literally says "&lt;" arrives as
        // "&amp;lt;"; with the ampersand first it would turn into "&lt;" and then wrongly into
        // "<".
        w.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
        words << w;
    }
    return words.join(' ');
}

// A word of a PDF and where it stands: its page (from 0) and its box in points.
struct PdfWord {
    int page = 0;
    QString text;
    QRectF box;
};

std::vector<PdfWord> pdf_word_boxes(const QString& path)
{
    const QString xml = run_tool("pdftotext", { "-bbox", path, "-" });
    // Two alternatives in one pattern let a single pass meet page starts and words in document
    // order, which is how a word learns its page.
    static const QRegularExpression item(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<PdfWord> words;
    // Starts before the first page: the first page tag comes ahead of its words and raises this to
    // 0.
    int page = -1;
    for (auto it = item.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        // The page alternative has no groups, so its captures are null. A word has at least one
        // character in group 1, which makes the two kinds of match easy to tell apart.
        if (m.captured(5).isNull() && m.captured(1).isNull()) {
            ++page;
            continue;
        }
        QString w = m.captured(5);
        w.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
        // The tool reports two opposite corners and not a width and height, hence the rectangle
        // built from two points.
        words.push_back({ page, w,
            QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())) });
    }
    return words;
}

// Width and height in points of the PDF's first page.
QSizeF pdf_page_size(const QString& path)
{
    // Gives an invalid size when pdfinfo fails or its output has no such line, so a caller should
    // test isValid() before comparing width with height.
    const QString info = run_tool("pdfinfo", { path });
    const QRegularExpression re(QStringLiteral(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)"));
    const auto m = re.match(info);
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data is not a test itself:
// it fills the table for the slot named without that ending, which then runs once per row and
// reads the values with QFETCH.
class TestReportExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The second row is given one text for two columns. The result must still have two entries,
    // the missing one as an empty string, so that rows keep the width of the headers.
    void table_data_reads_the_shown_texts()
    {
        ui::TextTableModel model({ "Invoice", "" });
        model.set_rows({ { { "INV-1", "Rs. 1.00" } }, { { "INV-2" } } });
        const TableData d = get_table_data(model);
        QCOMPARE(d.headers, QStringList({ "Invoice", "" }));
        QCOMPARE(d.rows.size(), size_t(2));
        QCOMPARE(d.rows[0], QStringList({ "INV-1", "Rs. 1.00" }));
        QCOMPARE(d.rows[1], QStringList({ "INV-2", "" }));
    }

    // The extension is appended, never swapped in, and it counts as present whatever its case.
    // "/t/Sales.pdf.txt" thus becomes "/t/Sales.pdf.txt.pdf", and "/t/a.xls" gets a full ".xlsx"
    // because ".xls" is a different ending.
    void extension_rules_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("expected");
        QTest::newRow("capitals kept") << "/t/Sales.PDF"
                                       << ".pdf"
                                       << "/t/Sales.PDF";
        QTest::newRow("none") << "/t/Sales"
                              << ".pdf"
                              << "/t/Sales.pdf";
        QTest::newRow("other") << "/t/Sales.pdf.txt"
                               << ".pdf"
                               << "/t/Sales.pdf.txt.pdf";
        QTest::newRow("xlsx mixed case") << "/t/a.XlSx"
                                         << ".xlsx"
                                         << "/t/a.XlSx";
        QTest::newRow("xls is not xlsx") << "/t/a.xls"
                                         << ".xlsx"
                                         << "/t/a.xls.xlsx";
    }
    void extension_rules()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, extension);
        QFETCH(QString, expected);
        QCOMPARE(with_extension(chosen, extension), expected);
    }

    // Fixes the row layout of a report with a summary: title in row 1, summary in row 2, a blank
    // row 3, headers in row 4 and data from row 5.
    void workbook_layout_with_summary()
    {
        QTemporaryDir dir;
        TableData d;
        d.headers = QStringList({ "Qty", "Product", "Amount" });
        // The 50 characters exceed the widest column the writer allows. The next row carries "&"
        // and "<b>", which would damage the sheet's XML or vanish if they were not escaped.
        d.rows.push_back({ "2", QString(50, QLatin1Char('x')), "Rs. 1,234.50" });
        d.rows.push_back({ "12", "A & B <b>", "" });
        const QString path = dir.filePath("r.xlsx");
        const QString title = QStringLiteral("A report title that is longer than thirty-one characters");
        write_report_xlsx(path, title, "Sales: 2   Total: Rs. 1.00", d);
        const QJsonObject book = read_workbook(path);
        // A sheet name may have at most 31 characters in Excel, so the tab gets the start of the
        // title while cell A1 keeps all of it.
        QCOMPARE(book["sheets"].toArray().first().toString(), title.left(31));
        QCOMPARE(cell_text(book, 1, 1), title);
        QVERIFY(cell(book, 1, 1)["bold"].toBool());
        QCOMPARE(cell(book, 1, 1)["size"].toDouble(), 14.0);
        QCOMPARE(cell_text(book, 2, 1), QStringLiteral("Sales: 2   Total: Rs. 1.00"));
        QCOMPARE(cell_text(book, 3, 1), QString());
        QCOMPARE(cell_text(book, 4, 1), QStringLiteral("Qty"));
        QVERIFY(cell(book, 4, 3)["bold"].toBool());
        QCOMPARE(cell_text(book, 5, 2), QString(50, QLatin1Char('x')));
        QCOMPARE(cell_text(book, 5, 3), QStringLiteral("Rs. 1,234.50"));
        QCOMPARE(cell_text(book, 6, 2), QStringLiteral("A & B <b>"));
        QVERIFY(!cell(book, 5, 1)["bold"].toBool());
        // Quantities and amounts are texts as shown, never numbers.
        for (int r = 5; r <= 6; ++r)
            for (int c = 1; c <= 2; ++c)
                QCOMPARE(cell(book, r, c)["t"].toString(), QStringLiteral("str"));
        const QJsonObject widths = book["widths"].toObject();
        // The stored width carries the cell padding Excel adds to the characters it shows.
        QCOMPARE(std::floor(widths["A"].toDouble()), 7.0); // "Qty": 3 + 4
        // Without the cap the same sum would give 50 + 4 = 54.
        QCOMPARE(std::floor(widths["B"].toDouble()), 40.0); // 50 characters, capped
        QCOMPARE(std::floor(widths["C"].toDouble()), 16.0); // "Rs. 1,234.50": 12 + 4
    }

    // Money, quantities and counts are numbers whose format shows the table's text; texts stay texts, and
    // a numeric column's cell without a number ("—") is written as its text.
    void workbook_numbers_show_the_table_texts()
    {
        QTemporaryDir dir;
        // One report line as typed values. An empty money stands for a cell of the Amount column
        // that has no number to show.
        struct Row {
            QString name;
            double qty;
            qint64 count;
            std::optional<double> money;
        };
        // The values cover the awkward cases: grouping with a third decimal to round, an endless
        // fraction, a negative amount, a code with leading zeros, a missing amount, a tie at half
        // a cent (0.125), and a name with outer spaces, accents and an emoji.
        const std::vector<Row> rows { { "Tea", 2.5, 3, 1234567.891 }, { "A & B", 1.0 / 3, 12, -5.005 },
            { "0042", 12, 0, std::nullopt }, { "Coffee", 1e-3, 7, 0.125 },
            { QStringLiteral(" Crème brûlée 🍰 "), 0.75, 1234567, -0.5 } };
        ReportTable t;
        t.headers = QStringList({ "Product", "Qty", "Count", "Amount" });
        t.kinds = { ColumnKind::Text, ColumnKind::Quantity, ColumnKind::Count, ColumnKind::Money };
        t.rows = int(rows.size());
        // Supplies the text of a cell, and t.number below the number behind it. Both capture the
        // rows by reference, so the vector has to outlive the table.
        t.cell = [&](int r, int c) -> QString {
            const Row& row = rows[size_t(r)];
            switch (c) {
            case 0:
                return row.name;
            case 1:
                return fmt_general(row.qty);
            case 2:
                return QString::number(row.count);
            default:
                return row.money ? fmt_money(*row.money) : QStringLiteral("—");
            }
        };
        // Empty for the name column and for a missing amount, which makes the writer fall back to
        // the cell's text. Money and quantities go through shown_number so that the stored value
        // is the rounded one: 1234567.891 is written as 1234567.89, and a sum in the spreadsheet
        // agrees with the figures on view.
        t.number = [&](int r, int c) -> std::optional<double> {
            const Row& row = rows[size_t(r)];
            if (c == 1) return shown_number(ColumnKind::Quantity, row.qty);
            if (c == 2) return double(row.count);
            if (c == 3 && row.money) return shown_number(ColumnKind::Money, *row.money);
            return std::nullopt;
        };
        const QString path = dir.filePath("n.xlsx");
        write_report_xlsx(
            path, ReportDocument { "Top Products", { "My Shop", "From 2024-03-01 to 2024-03-15" }, {} }, t);
        const QJsonObject book = read_workbook(path);
        // Two heading lines take rows 2 and 3, which moves the blank row to 4, the headers to 5
        // and the first data row to 6.
        QCOMPARE(cell_text(book, 2, 1), QStringLiteral("My Shop"));
        QCOMPARE(cell_text(book, 3, 1), QStringLiteral("From 2024-03-01 to 2024-03-15"));
        QCOMPARE(cell_text(book, 4, 1), QString());
        QCOMPARE(cell_text(book, 5, 4), QStringLiteral("Amount"));
        for (int r = 0; r < t.rows; ++r) {
            for (int c = 0; c < 4; ++c) {
                const QJsonObject got = cell(book, 6 + r, 1 + c);
                const QString where = QStringLiteral("row %1 column %2").arg(r).arg(c);
                QVERIFY2(got["shown"].toVariant().toString() == t.cell(r, c),
                    qPrintable(where + ": " + got["shown"].toVariant().toString()));
                const bool number = c > 0 && t.number(r, c).has_value();
                // Works in both directions: a number stored as text fails, and so does a text such
                // as "—" or "0042" stored as a number.
                QVERIFY2((got["t"].toString() != "str") == number, qPrintable(where));
            }
        }
        QCOMPARE(cell(book, 6, 4)["v"].toDouble(), 1234567.89); // summable as shown
        QCOMPARE(cell(book, 6, 1)["t"].toString(), QStringLiteral("str"));
        QCOMPARE(cell(book, 8, 1)["v"].toString(), QStringLiteral("0042")); // a code keeps its zeros
    }

    // Without a summary its row is left out, but the title row stays even when the title is empty.
    // That puts the headers in row 3 and gives 1 + 1 + 1 + 3 = 6 rows in all; the sheet falls back
    // to the name "Report".
    void workbook_without_summary_and_empty_title()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("r.xlsx");
        write_report_xlsx(path, QString(), QString(), sample(2, 3));
        const QJsonObject book = read_workbook(path);
        QCOMPARE(book["sheets"].toArray().first().toString(), QStringLiteral("Report"));
        QCOMPARE(cell_text(book, 3, 1), QStringLiteral("Qty"));
        QCOMPARE(cell_text(book, 4, 1), QStringLiteral("1"));
        QCOMPARE(cell_text(book, 6, 2), QStringLiteral("r2c1"));
        QCOMPARE(book["rows"].toArray().size(), 6);
    }

    // A NUL would cut a cell short; other control characters and line breaks from outside text do not
    // reach the file either, a tab does.
    void workbook_cells_hold_no_control_characters()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("r.xlsx");
        TableData d = sample(2, 3);
        // The NUL sits inside a word, so the expected "Anne Smith" shows both that it is dropped
        // without a gap and that the text after it survives.
        d.rows[0][0] = QStringLiteral("Ann") + QChar(0) + QStringLiteral("e Smith");
        // Three fates in one text: the line break becomes a space, the escape character disappears
        // but leaves its visible "[0m" behind, and the tab stays.
        d.rows[0][1] = QStringLiteral("two\nlines\x1b[0m\tand a tab");
        write_report_xlsx(path, QString(), QString(), d);
        const QJsonObject book = read_workbook(path);
        QCOMPARE(cell_text(book, 4, 1), QStringLiteral("Anne Smith"));
        QCOMPARE(cell_text(book, 4, 2), QStringLiteral("two lines[0m\tand a tab"));
    }

    // The two rows stand on either side of the switch: five columns still fit upright, the sixth
    // turns the page.
    void pdf_orientation_and_text_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("five columns portrait") << 5 << false;
        QTest::newRow("six columns landscape") << 6 << true;
    }
    void pdf_orientation_and_text()
    {
        QFETCH(int, columns);
        QFETCH(bool, landscape);
        QTemporaryDir dir;
        TableData d = sample(columns, 40);
        // Texts that look like markup must be printed as they are; taken as rich text, "<b>" would
        // vanish from the page.
        d.rows[0][1] = QStringLiteral("<b>");
        d.rows[1][1] = QStringLiteral("A & B");
        const QString path = dir.filePath("r.pdf");
        std::vector<qint64> pages_done;
        write_report_pdf(path, "Sales <Report> & more", "Sales: 40   Total: Rs. 9.00", d,
            [&](qint64 done, qint64, const QString&) { pages_done.push_back(done); });
        const QSizeF size = pdf_page_size(path);
        QVERIFY(size.isValid());
        QCOMPARE(size.width() > size.height(), landscape);
        const QString text = pdf_words(path);
        QVERIFY(text.contains("Sales <Report> & more"));
        // The summary was written with three spaces in a row; pdf_words joins words with one, so
        // the expected text has one.
        QVERIFY(text.contains("Sales: 40 Total: Rs. 9.00"));
        QVERIFY(text.contains("Column 1"));
        QVERIFY(text.contains("<b>"));
        QVERIFY(text.contains("A & B"));
        QVERIFY(text.contains("r39c1"));
        // Progress moves page by page up to the last page.
        QVERIFY(!pages_done.empty());
        // pdfinfo prints "Pages:" followed by the number: the chain takes what follows the label,
        // trims it and keeps its first line. The last progress value must equal that count.
        QCOMPARE(pages_done.back(),
            qint64(run_tool("pdfinfo", { path }).section("Pages:", 1).trimmed().section('\n', 0, 0).toInt()));
        // The exact list also rules out a temporary file left beside the finished report.
        QVERIFY(QDir(dir.path()).entryList(QDir::Files) == QStringList({ "r.pdf" }));
    }

    void pdf_long_table_keeps_every_row_once()
    {
        // Long tables are laid out in pieces (the first ones kept, the later ones laid out again to be
        // painted); no row may be lost or doubled where one piece meets the next.
        QTemporaryDir dir;
        const QString path = dir.filePath("long.pdf");
        write_report_pdf(path, "Long", {}, sample(4, 1500));
        const QStringList words = pdf_words(path).split(' ');
        // Each row holds one word ending in "c1", from "r0c1" to "r1499c1", so the number of keys
        // shows lost rows and the counts show doubled ones.
        QHash<QString, int> seen;
        for (const QString& w : words)
            if (w.endsWith("c1")) ++seen[w];
        QCOMPARE(seen.size(), 1500);
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key()));
        QCOMPARE(words.count("Long"), 1); // the title only once, on the first page
        QVERIFY(words.count("Qty") > 20); // the header on every page
        // Every page says which of how many it is.
        const int pages
            = run_tool("pdfinfo", { path }).section("Pages:", 1).trimmed().section('\n', 0, 0).toInt();
        QVERIFY(pages > 10);
        const QString text = words.join(' ');
        for (int n = 1; n <= pages; ++n)
            QVERIFY2(text.contains(QStringLiteral("Page %1 of %2").arg(n).arg(pages)),
                qPrintable(QString::number(n)));
        // Guards the other end of the numbering: no page may claim a number beyond the last.
        QVERIFY(!text.contains(QStringLiteral("Page %1 of").arg(pages + 1)));
    }

    // Cells too wide for their column wrap inside their row: the row grows, nothing is painted over the
    // next row or column, nothing is lost (a note longer than a cell can show ends in "…"), short columns
    // keep their texts on one line, and the page count said on page 1 is the one the file has.
    void pdf_long_cells_wrap_inside_their_rows_data()
    {
        // "text" goes into the Notes column of some rows, "shown" lists what must be found again
        // in the PDF, and "chart" is an optional picture for the document. A null image means no
        // chart.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QImage>("chart");
        QStringList words;
        for (int i = 1; i <= 60; ++i)
            words << QStringLiteral("word%1").arg(i, 2, 10, QLatin1Char('0'));
        // The numbers are padded to two digits, because a search for "word1" would also succeed on
        // "word10" and hide a lost word.
        QTest::newRow("long note") << words.join(' ') << words << QImage();
        // A word without a place to break has to be split somewhere. Where that happens is left
        // open, so no text is expected back and only the row and overlap checks apply.
        QTest::newRow("one long word") << QString(300, u'x') << QStringList() << QImage();
        QTest::newRow("short words, then a long one")
            << QStringLiteral("to  be ") + QString(200, u'y') + QStringLiteral(" end")
            << QStringList({ "be", "end" }) << QImage();
        // Thirty words repeated forty times are more than a cell shows: the start must be there
        // and the cut must be marked with "…".
        QTest::newRow("note longer than a cell shows") << QStringList(words.mid(0, 30)).join(' ').repeated(40)
                                                       << QStringList({ "word01", "…" }) << QImage();
        QTest::newRow("other scripts, line breaks and controls")
            << QStringLiteral("Çay ☕ Чай شاي two\nlines\x1b end") << QStringList({ "Чай", "two", "lines" })
            << QImage();
        QTest::newRow("other scripts, wrapped")
            << QStringLiteral("Чай зелёный ").repeated(30) + QStringLiteral("конец")
            << QStringList({ "зелёный", "конец" }) << QImage();
        // At 40 by 4000 pixels the picture is a hundred times as high as it is wide, and the page,
        // row and overlap checks must still hold with it in the document.
        QImage tall(40, 4000, QImage::Format_RGB32);
        tall.fill(Qt::gray);
        QTest::newRow("chart taller than the page") << QStringLiteral("note") << QStringList() << tall;
    }
    void pdf_long_cells_wrap_inside_their_rows()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        QFETCH(QImage, chart);
        QTemporaryDir dir;
        TableData d;
        d.headers = QStringList({ "Date", "Category", "Description", "Payment", "Amount", "Notes" });
        // Rows 3, 10, 17 and so on up to 115 get the long text, 17 of the 120, so tall and
        // ordinary rows alternate through the whole table. The category "r0" to "r119" marks each
        // row.
        for (int r = 0; r < 120; ++r)
            d.rows.push_back({ "2024-03-15", QStringLiteral("r%1").arg(r), "Window cleaning", "Cash",
                "Rs. 1,250.00", r % 7 == 3 ? text : QStringLiteral("ok") });
        const QString path = dir.filePath("notes.pdf");
        std::vector<qint64> totals;
        write_report_pdf(path, ReportDocument { "Expenses Report", { "My Shop" }, {}, chart }, text_table(d),
            [&](qint64, qint64 total, const QString& what) {
                // Other progress steps may carry other totals, so only the steps that speak of a
                // page are collected.
                if (what.startsWith("Page")) totals.push_back(total);
            });
        const int pages
            = run_tool("pdfinfo", { path }).section("Pages:", 1).trimmed().section('\n', 0, 0).toInt();
        QVERIFY(pages > 1);
        QCOMPARE(qint64(totals.size()), qint64(pages));
        // The total has to be final from the first page on: a count that is corrected while
        // painting would already be printed wrongly on page 1.
        QVERIFY(std::all_of(totals.begin(), totals.end(), [&](qint64 t) { return t == pages; }));

        const std::vector<PdfWord> boxes = pdf_word_boxes(path);
        QHash<QString, int> rows_seen;
        int dates = 0;
        for (const PdfWord& w : boxes) {
            // Row marks are at most four characters long. Any other short word starting with a
            // small "r" would be counted as well, so new test texts must avoid such words.
            if (w.text.startsWith('r') && w.text.size() <= 4) ++rows_seen[w.text];
            if (w.text == "2024-03-15") ++dates;
        }
        QCOMPARE(rows_seen.size(), 120);
        QVERIFY(std::all_of(rows_seen.cbegin(), rows_seen.cend(), [](int n) { return n == 1; }));
        QCOMPARE(dates, 120); // never broken inside the short column
        const QString all = pdf_words(path);
        for (const QString& s : shown)
            QVERIFY2(all.contains(s), qPrintable(s));
        QVERIFY(!all.contains(QChar(0x1b)));
        // No word is painted over another (a row too short for its wrapped cell, or a text running into
        // the next column, would be).
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size() && boxes[j].page == boxes[i].page; ++j) {
                // The words arrive page by page, so the inner loop can stop at the first word of
                // another page; boxes on different pages cannot collide.
                const QRectF overlap = boxes[i].box.intersected(boxes[j].box);
                // An overlap counts only when it is at least half a point in both directions, as
                // neighbouring boxes may touch or share a sliver.
                QVERIFY2(overlap.width() < 0.5 || overlap.height() < 0.5,
                    qPrintable(boxes[i].text + " / " + boxes[j].text));
            }
    }

    // The workbook writer formats its numbers (column widths, the templates' sample numbers) with the C
    // library: a comma-decimal system language must not change one byte of what it writes.
    void workbooks_are_the_same_file_under_any_system_language()
    {
        QTemporaryDir dir;
        // setlocale returns a pointer to storage that a later call may overwrite; the QByteArray
        // holds a copy that is still right when the locale is restored.
        const QByteArray before = std::setlocale(LC_ALL, nullptr);
        QStringList files;
        for (const char* name : { "C", "de_DE.UTF-8", "fr_FR.UTF-8" }) {
            // A null result means that the locale is not installed. The test then fails and names
            // it, so the machine needs both the German and the French one.
            QVERIFY2(std::setlocale(LC_ALL, name), name);
            // Qt keeps a default locale apart from the C library's, so both are switched. The part
            // before the dot is what QLocale expects: "de_DE.UTF-8" becomes "de_DE".
            QLocale::setDefault(QLocale(QString::fromLatin1(name).section('.', 0, 0)));
            const QString stem = dir.filePath(QString::fromLatin1(name));
            write_report_xlsx(stem + "-report.xlsx", "Sales", "Total: Rs. 1.00", sample(3, 4));
            generate_products_template(stem + "-products.xlsx");
            generate_suppliers_template(stem + "-suppliers.xlsx");
            files << stem;
        }
        std::setlocale(LC_ALL, before.constData());
        QLocale::setDefault(QLocale::system());
        // Every part of each archive but the creation time.
        static const char* script = R"(
import hashlib, json, sys, zipfile
out = {}
for path in sys.argv[1:]:
    with zipfile.ZipFile(path) as z:
        out[path] = {n: hashlib.sha256(z.read(n)).hexdigest() for n in z.namelist() if n != "docProps/core.xml"}
print(json.dumps(out))
)";
        // One run of the script per kind compares the three files of that kind. The result maps
        // each path to its archive members and their hashes.
        for (const char* kind : { "-report.xlsx", "-products.xlsx", "-suppliers.xlsx" }) {
            QStringList args { "-c", script };
            for (const QString& stem : files)
                args << stem + kind;
            const QJsonObject parts = QJsonDocument::fromJson(run_tool("python3", args).toUtf8()).object();
            QCOMPARE(parts.size(), 3);
            const QJsonObject c_parts = parts[files[0] + kind].toObject();
            // Makes sure there is something to compare: two empty objects would be equal too.
            QVERIFY(c_parts.contains("xl/worksheets/sheet1.xml"));
            QCOMPARE(parts[files[1] + kind].toObject(), c_parts);
            QCOMPARE(parts[files[2] + kind].toObject(), c_parts);
            // And openpyxl opens it.
            QVERIFY(!read_workbook(files[1] + kind)["sheets"].toArray().isEmpty());
        }
    }

    // Cancelled from the progress dialog: the writer stops and leaves no file, not even a temporary one.
    void cancelled_exports_leave_no_file()
    {
        QTemporaryDir dir;
        const TableData d = sample(6, 3000);
        // Builds a progress callback that throws once the count reaches the given value. The
        // exception travels out through the writer, which has to clean up on its way.
        const auto cancel_at = [](qint64 when) {
            return [when](qint64 done, qint64, const QString&) {
                if (done >= when) throw WorkCancelled();
            };
        };
        QVERIFY_THROWS_EXCEPTION(
            WorkCancelled, write_report_xlsx(dir.filePath("r.xlsx"), "T", {}, d, cancel_at(2000)));
        QVERIFY_THROWS_EXCEPTION(
            WorkCancelled, write_report_pdf(dir.filePath("r.pdf"), "T", {}, d, cancel_at(2)));
        // And while the rows written are being packed into the workbook.
        bool packing = false;
        QVERIFY_THROWS_EXCEPTION(WorkCancelled,
            write_report_xlsx(
                dir.filePath("r.xlsx"), "T", {}, d, [&](qint64 done, qint64 total, const QString&) {
                    // The callback is called for two stages with a count each. Reaching the total
                    // the first time marks the end of the rows; a later count between 0 and its
                    // total belongs to packing, and that is where this one throws.
                    if (done == total)
                        packing = true;
                    else if (packing && done > 0)
                        throw WorkCancelled();
                }));
        // Looks once for all three attempts. Hidden files are included so that a temporary file
        // with a leading dot would be found too.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void failures_leave_no_file()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath("no/such/folder/r");
        QVERIFY_THROWS_EXCEPTION(Error, write_report_xlsx(missing + ".xlsx", "T", {}, sample(2, 2)));
        QVERIFY_THROWS_EXCEPTION(Error, write_report_pdf(missing + ".pdf", "T", {}, sample(2, 2)));
        // An existing file stays as it was when the new one cannot be finished.
        const QString existing = dir.filePath("keep.xlsx");
        QFile f(existing);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
        f.close();
        // Takes write access from the folder but not from the file in it. A writer that overwrote
        // the file in place would therefore succeed and leave threw false; one that needs a new
        // file in the folder cannot finish.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        // A flag and not the throwing macro, because a failing macro leaves the function at once
        // and the folder would stay read-only.
        bool threw = false;
        try {
            write_report_xlsx(existing, "T", {}, sample(2, 2));
        } catch (const Error&) {
            threw = true;
        }
        // Access comes back before any check can end the test, otherwise QTemporaryDir could not
        // remove the folder's content.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (geteuid() != 0) { // root writes into a read-only folder anyway
            QVERIFY(threw);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("old"));
        }
    }
};

// The class is defined in a source file, so the code moc generates for it has to be included here,
// after the definition.
QTEST_MAIN(TestReportExport)
#include "test_report_export.moc"
