/*
 * Checks how receipts are composed as text and HTML, how their context and printer name are read
 * from the settings, and how the finished text is written to disk. Most composing tests build a
 * Case in memory with make_case, settle it with pay, and compare the result with a golden file or
 * with single rows. The file tests point the application at temporary folders and provoke
 * failures: a file where the folder belongs, a folder under the receipt's name, and a full disk.
 * Each test creates its own TempApp first, since settings and receipt paths depend on it.
 */
#include "core/app/app_paths.h"
#include "core/app/clock.h"
#include "core/app/currency.h"
#include "core/db/database.h"
#include "core/sales/cart.h"
#include "core/sales/receipt.h"
#include "support/app_fixture.h"
#include "support/seed.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <cstdlib>

using namespace pos;

namespace {

// Builds a product in memory without a database row. Its id is a hash of the name, so lines with
// different names normally get different ids.
Product item(const QString& name, double price, double discount = 0, double tax = 0)
{
    Product p;
    p.id = qHash(name);
    p.name = name;
    p.sale_price = price;
    p.discount_percent = discount;
    p.tax_rate = tax;
    return p;
}

StoreSettings full_settings()
{
    StoreSettings st;
    st.address = QStringLiteral("12 Market Road");
    st.city = QStringLiteral("Riverton");
    st.country = QStringLiteral("Norland");
    st.phone = QStringLiteral("+1 555 0100");
    st.email = QStringLiteral("shop@example.com");
    st.website = QStringLiteral("www.example.com");
    return st;
}

// One receipt to compose: the context and the checkout's figures.
struct Case {
    ReceiptContext ctx;
    QString invoice_no = QStringLiteral("INV-20240131154502");
    std::vector<PaymentPair> payments;
    double paid_cash = -1; // when set, one cash payment of this amount
    double total_payable = 0;
    double change = 0;
};

// Fixes the store name, cashier and time, so the composed text does not depend on when or where
// the test runs. The payable total is copied from the computed totals, while payments and change
// stay empty until pay is called.
Case make_case(
    const std::vector<CartLine>& lines, std::optional<StoreSettings> settings, double overall_pct = 0)
{
    Case c;
    c.ctx.lines = lines;
    c.ctx.totals = _compute_totals(lines, overall_pct);
    c.ctx.store_name = QStringLiteral("Corner Shop");
    c.ctx.settings = std::move(settings);
    c.ctx.cashier_name = QStringLiteral("Admin");
    c.ctx.composed_at = QDateTime(QDate(2024, 1, 31), QTime(15, 45, 2));
    c.total_payable = c.ctx.totals.total_payable;
    return c;
}

// Call it after make_case, because the change is measured against the payable total. A total of 80
// paid with 100 gives 20 back; paying too little gives 0, not a negative change.
void pay(Case& c, std::vector<PaymentPair> payments)
{
    // Summed before the list is moved into the case, as the parameter can no longer be relied on
    // afterwards.
    double paid = 0;
    for (const PaymentPair& p : payments)
        paid += p.amount;
    c.payments = std::move(payments);
    c.change = std::max(0.0, paid - c.total_payable);
}

// The three lines of the 48-column example.
std::vector<CartLine> example_lines()
{
    // The lines come to 2500.00, 200.00 and 315.90, together 3015.90, so the 3100 cash paid in the
    // example leaves 84.10 change.
    return { CartLine(item(QStringLiteral("Long Grain"), 1250), 2),
        CartLine(item(QStringLiteral("Sunflower"), 270), 0.740741),
        CartLine(item(QStringLiteral("Soap"), 100, 10, 17), 3) };
}

// The names double as golden file names. A new case needs a branch here, a row in
// text_matches_golden_data and a file of that name with .txt.
Case golden_case(const QString& name)
{
    if (name == QLatin1String("example_48")) {
        Case c = make_case(example_lines(), full_settings());
        pay(c, { { QStringLiteral("cash"), 3100 } });
        return c;
    }
    if (name == QLatin1String("only_city")) {
        StoreSettings st;
        st.city = QStringLiteral("Riverton");
        st.address = QString(); // empty counts as not set
        Case c = make_case({ CartLine(item(QStringLiteral("Tea"), 40), 2) }, st);
        pay(c, { { QStringLiteral("cash"), 100 } });
        return c;
    }
    if (name == QLatin1String("no_settings")) {
        Case c = make_case({ CartLine(item(QStringLiteral("Tea"), 40), 2) }, std::nullopt);
        c.ctx.customer_name = QStringLiteral("Mara Lindqvist");
        pay(c, { { QStringLiteral("Card"), 80 } });
        return c;
    }
    // The names probe both sides of the limit: "Nineteen Chars Name" loses its last letter, while
    // "Eighteen Char Name" just fits. This is also the only case with an overall percentage.
    if (name == QLatin1String("long_name_cut")) {
        // The Item column is 19 wide here: names keep at most 18 characters and a space.
        Case c = make_case(
            { CartLine(item(QStringLiteral("Extra Virgin Olive Oil Cold Pressed 1 Litre"), 12.5), 4),
                CartLine(item(QStringLiteral("Nineteen Chars Name"), 1), 1),
                CartLine(item(QStringLiteral("Eighteen Char Name"), 1), 1) },
            std::nullopt, 5);
        pay(c, { { QStringLiteral("cash"), 50 } });
        return c;
    }
    if (name == QLatin1String("split_payment")) {
        // Two payments of 100 and 200 add up to the price of 300, so both are listed and no change
        // is due.
        Case c = make_case({ CartLine(item(QStringLiteral("Kettle"), 300), 1) }, std::nullopt);
        pay(c, { { QStringLiteral("cash"), 100 }, { QStringLiteral("card"), 200 } });
        return c;
    }
    if (name == QLatin1String("wide_figures")) {
        // The number columns alone need more than 36 characters: only the row grows, no figure is cut.
        Case c = make_case(
            { CartLine(item(QStringLiteral("Gold Bar"), 123456789.5, 12.5, 17), 1234.5) }, std::nullopt);
        // Pays the computed total itself, so there is no change whatever the large figures round
        // to.
        pay(c, { { QStringLiteral("other"), c.total_payable } });
        return c;
    }
    // Ends the program, so a misspelt case name cannot pass as an empty receipt.
    qFatal("unknown case");
}

QString golden_path(const QString& file)
{
    // POS_TEST_DATA_DIR has to be a string literal, because it is joined with the text after it at
    // compile time.
    return QStringLiteral(POS_TEST_DATA_DIR "/receipts/") + file;
}

// Golden files end with one line break that the receipt itself does not have. POS_UPDATE_GOLDEN=1 rewrites
// them from the composed receipts (review the diff before committing).
QString read_golden(const QString& file, const QString& composed)
{
    // In this mode the file is rewritten and then read back, so the comparison that follows
    // normally succeeds and proves nothing about the layout.
    if (qEnvironmentVariableIntValue("POS_UPDATE_GOLDEN") == 1) {
        // The file object lives only in this block, so its contents are flushed and closed before
        // the same path is opened for reading.
        QFile out(golden_path(file));
        if (out.open(QIODevice::WriteOnly)) out.write(composed.toUtf8() + '\n');
    }
    QFile f(golden_path(file));
    // The placeholder differs from any composed receipt, so a missing golden file fails the
    // comparison and shows its name there.
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("<missing %1>").arg(file);
    QString text = QString::fromUtf8(f.readAll());
    // Takes off one line break only. A receipt that wrongly ended with a break of its own would
    // still be noticed.
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    return text;
}

// A file that cannot be opened gives the same empty result as an empty one, so compare with
// expected content that is not empty.
QByteArray read_bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString compose_text(const Case& c)
{
    return _build_receipt_text(c.ctx, c.invoice_no, c.total_payable, c.payments, c.change);
}

} // namespace

class TestReceipt : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void text_matches_golden_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* n :
            { "example_48", "only_city", "no_settings", "long_name_cut", "split_payment", "wide_figures" })
            QTest::newRow(n) << QString::fromLatin1(n);
    }
    void text_matches_golden()
    {
        test::TempApp app;
        QFETCH(QString, name);
        const QString text = compose_text(golden_case(name));
        const QString expected = read_golden(name + QStringLiteral(".txt"), text);
        // Prints the whole receipt with real line breaks, so it can be laid beside the golden
        // file.
        if (text != expected) qWarning().noquote() << "composed:\n" << text;
        QCOMPARE(text, expected);
    }

    void item_table_is_the_48_column_example()
    {
        test::TempApp app;
        const Case c = golden_case(QStringLiteral("example_48"));
        const QStringList items
            = _build_receipt_parts(c.ctx, c.invoice_no, c.total_payable, c.payments, c.change).items;
        // The first six entries come before the table. These five are the column heads, the rule
        // and the three product rows.
        const QStringList table = items.mid(6, 5);
        // In the third row, 3 at 100.00 make 300.00, less 10% is 30.00, and 17% tax on the
        // remaining 270.00 is 45.90, which gives 315.90.
        QCOMPARE(table,
            QStringList({ QStringLiteral("#  Item          Qty    Rate  Disc   Tax     Amt"),
                QString(48, QLatin1Char('-')),
                QStringLiteral("1  Long Grain      2 1250.00  0.00  0.00 2500.00"),
                QStringLiteral("2  Sunflower   0.741  270.00  0.00  0.00  200.00"),
                QStringLiteral("3  Soap            3  100.00 30.00 45.90  315.90") }));
    }

    // Direction controls in names cannot reverse a row's figures, and breaks in a name cannot split a row.
    void names_cannot_reorder_or_split_rows()
    {
        test::TempApp app;
        // U+202E makes the text after it run from right to left, which would show a price's digits
        // reversed.
        const QString rlo = QString(QChar(0x202E));
        Case c = make_case(
            { CartLine(item(QStringLiteral("Tea") + rlo, 7.5), 1),
                CartLine(item(QStringLiteral("Milk\nCream") + QChar(0x2066) + QChar(0x2029) + "x", 2), 1),
                CartLine(item(QStringLiteral("Jam\r\n"), 3), 1),
                // ESC and other controls would reach the printer; zero-width characters shift the columns.
                CartLine(
                    item(QStringLiteral("Ho\x1b[2Jney\tpot") + QChar(0x200B) + QChar(0xFEFF) + QChar(0x200F)
                            + QChar(0x0085) + QChar(0x0007) + QChar(0x009B) + QStringLiteral("ok"),
                        4),
                    1) },
            full_settings());
        c.ctx.customer_name = rlo + QStringLiteral("evil");
        // Both the zero character and ESC are dropped without a space, which gives "Anne".
        c.ctx.cashier_name = QStringLiteral("Ann") + QChar(0x0000) + QChar(0x001B) + QStringLiteral("e");
        c.ctx.store_name = QStringLiteral("Corner") + QChar(0x202B) + QStringLiteral(" Shop");
        pay(c, { { QStringLiteral("cash"), 20 } });
        const QString text = _build_receipt_text(c.ctx, c.invoice_no, c.total_payable, c.payments, c.change);
        for (char16_t control : { 0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069 })
            QVERIFY(!text.contains(QChar(control)));
        const QStringList rows = text.split(QLatin1Char('\n'));
        QVERIFY(rows.contains(QStringLiteral("Customer: evil")));
        QVERIFY(rows.contains(QStringLiteral("Cashier: Anne")));
        // The line break is the only control character allowed through. Everything else below
        // 0x20, 0x7F and the range 0x80 to 0x9F must be gone from the whole text, not just from
        // the item rows.
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            QVERIFY2(u == '\n' || (u >= 0x20 && u != 0x7F && !(u >= 0x80 && u <= 0x9F)),
                qPrintable(QString::number(u, 16)));
            QVERIFY(!(u >= 0x200B && u <= 0x200F) && u != 0xFEFF);
        }
        auto has_row = [&](const char* pattern) {
            return rows.indexOf(QRegularExpression(QString::fromLatin1(pattern))) >= 0;
        };
        QVERIFY(has_row("^1  Tea +1 7\\.50 0\\.00 0\\.00 7\\.50$"));
        // The line break and U+2029 each become one space, while the direction control between
        // them disappears without leaving another.
        QVERIFY(has_row("^2  Milk Cream x +1 2\\.00 0\\.00 0\\.00 2\\.00$"));
        QVERIFY(has_row("^3  Jam +1 3\\.00 0\\.00 0\\.00 3\\.00$"));
        // ESC and the tab vanish, leaving "[2J" as harmless plain text and "neypot" as one word.
        // The space before "ok" comes from U+0085, which counts as a line break.
        QVERIFY(has_row("^4  Ho\\[2Jneypot ok +1 4\\.00 0\\.00 0\\.00 4\\.00$"));
        // The name opens and closes the receipt, and the direction control inside it is removed in
        // both places.
        QCOMPARE(rows.first(), QStringLiteral("Corner Shop"));
        QCOMPARE(rows.last(), QStringLiteral("Corner Shop"));
    }

    void item_column_cuts_by_characters()
    {
        test::TempApp app;
        // Characters outside the basic plane are two UTF-16 units; a cut must not split one.
        QString apples;
        // These four UTF-8 bytes are the single character U+1F34E, so the name has 30 characters
        // but 60 UTF-16 units.
        for (int i = 0; i < 30; ++i)
            apples += QString::fromUtf8("\xF0\x9F\x8D\x8E");
        Case c = make_case({ CartLine(item(apples, 1), 1) }, std::nullopt);
        // Index 8 is the first product row, after six leading entries, the column heads and the
        // rule.
        const QStringList items = _build_receipt_parts(c.ctx, c.invoice_no, c.total_payable, {}, 0).items;
        // Counted in whole characters. The UTF-16 length would be 68, since each of the 20 apples
        // takes two units.
        const QList<uint> row = items.at(8).toUcs4();
        // Number columns 4+5+5+5+5 wide leave 21 for Item: 20 apples, then a space.
        QCOMPARE(row.size(), 48);
        // Indexes 0 to 2 hold the row number and its two spaces, so the item column starts at 3.
        for (int i = 3; i < 23; ++i)
            QCOMPARE(row.at(i), uint(0x1F34E));
        QCOMPARE(row.at(23), uint(' '));
        QVERIFY(items.at(8).isValidUtf16());
    }

    void html_escapes_every_line()
    {
        test::TempApp app;
        Case c = make_case({ CartLine(item(QStringLiteral("Salt & <Pepper>"), 2.5), 2) }, full_settings());
        c.ctx.store_name = QStringLiteral("Jo's \"Corner\"");
        // The special characters are spread over a product name, the store name and the website,
        // so escaping has to cover the header as well as the table.
        c.ctx.settings->website = QStringLiteral("https://example.com/?a=1&b=2");
        pay(c, { { QStringLiteral("cash"), 10 } });
        const QString html = _build_receipt_html(c.ctx, c.invoice_no, c.total_payable, c.payments, c.change);
        QCOMPARE(html, read_golden(QStringLiteral("escaped_name.html"), html));

        // The plain text of the same case must keep the characters as typed; escaping belongs to
        // the HTML only.
        const QString text = compose_text(c);
        QVERIFY(text.contains(QStringLiteral("1  Salt & <Pepper>")));
        QVERIFY(text.startsWith(QStringLiteral("Jo's \"Corner\"\n")));
        QVERIFY(!text.contains(QStringLiteral("&amp;")));
    }

    void loads_context_from_the_database()
    {
        test::TempApp app;
        Clock::set_fixed(QDateTime(QDate(2024, 1, 31), QTime(15, 45, 59)));
        ReceiptContext none
            = load_receipt_context({}, {}, QStringLiteral("Cashier"), QStringLiteral("Walk-in Customer"));
        // Without a settings row the context has no settings at all, yet the store name is still
        // filled in.
        QVERIFY(!none.settings);
        QCOMPARE(none.store_name, get_store_name());
        // Compared to the minute only, so the test does not depend on what happens to the 59
        // seconds.
        QCOMPARE(none.composed_at.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
            QStringLiteral("2024-01-31 15:45"));

        test::set_store_settings({ { "city", QStringLiteral("Riverton") }, { "phone", QString() } });
        const ReceiptContext ctx = load_receipt_context({ CartLine(item(QStringLiteral("Tea"), 40)) }, {},
            QStringLiteral("Cashier"), QStringLiteral("Mara"));
        QVERIFY(ctx.settings);
        const QStringList header = _build_receipt_parts(ctx, QStringLiteral("INV-1"), 40, {}, 0).header;
        // The city is printed, while the phone that was set without a value gets no line, not even
        // an empty one.
        QCOMPARE(header, QStringList({ get_store_name(), QStringLiteral("Riverton") }));
        QCOMPARE(ctx.lines.size(), size_t(1));
        QCOMPARE(ctx.customer_name, QStringLiteral("Mara"));
    }

    void configured_printer_data()
    {
        QTest::addColumn<bool>("row");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected"); // empty: none configured
        QTest::newRow("no settings row") << false << QVariant() << QString();
        QTest::newRow("row without a printer") << true << QVariant() << QString();
        QTest::newRow("empty name: system default")
            << true << QVariant(QString(QLatin1String(""))) << QString();
        // This choice is returned like a printer name, so a caller has to compare with
        // ASK_EVERY_TIME before using the result as one.
        QTest::newRow("ask every time") << true << QVariant(ASK_EVERY_TIME) << ASK_EVERY_TIME;
        QTest::newRow("named printer")
            << true << QVariant(QStringLiteral("Roll 80mm")) << QStringLiteral("Roll 80mm");
    }
    void configured_printer()
    {
        test::TempApp app;
        QFETCH(bool, row);
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        // Without this call there is no settings row, which must give the same answer as a row
        // without a printer.
        if (row) test::set_store_settings({ { "receipt_printer_name", stored } });
        const std::optional<QString> name = _get_configured_printer_name();
        QCOMPARE(name.has_value(), !expected.isEmpty());
        if (name) QCOMPARE(*name, expected);
    }

    void writes_the_receipt_file()
    {
        test::TempApp app;
        // The application folder's parents may be missing too.
        test::set_store_settings({ { "currency_symbol", QString::fromUtf8("\xE2\x82\xB9 ") } });
        Case c = golden_case(QStringLiteral("example_48"));
        const QString text = compose_text(c);
        QVERIFY(text.contains(QString::fromUtf8("Total: \xE2\x82\xB9 3,015.90")));
        // The receipts folder's parents may be missing too.
        const QString nested = app.path(QStringLiteral("a/b"));
        // Moves the application folder to a path that does not exist yet, so writing has to create
        // a, b and receipts.
        set_app_dir_for_tests(nested);

        const QString path = _write_receipt_file(c.invoice_no, text);
        QCOMPARE(path, QDir(nested).filePath(QStringLiteral("receipts/INV-20240131154502.txt")));
        QString expected = text;
#ifdef Q_OS_WIN
        // On Windows the file gets CR LF line ends, while the composed text itself has plain line
        // feeds.
        expected.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
#endif
        const QByteArray bytes = read_bytes(path);
        QCOMPARE(bytes, expected.toUtf8());
#ifndef Q_OS_WIN
        QVERIFY(!bytes.contains('\r'));
#endif
        QCOMPARE(QString::fromUtf8(bytes).count(QLatin1Char('\n')), text.count(QLatin1Char('\n')));

        // A second receipt under the same number replaces the first completely.
        _write_receipt_file(c.invoice_no, QStringLiteral("short"));
        // The new text is much shorter than the old one, so writing over the old file without
        // cutting it would leave a tail behind.
        QCOMPARE(read_bytes(path), QByteArray("short"));
        // Hidden files are listed too, so a leftover temporary file would be noticed.
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
            QStringList { QStringLiteral("INV-20240131154502.txt") });
    }

    void reports_a_receipt_that_cannot_be_written()
    {
        test::TempApp app;
        // A file where the folder should be: the folder cannot be created.
        {
            // Opening for writing creates the empty file, and the end of the block closes it
            // before the receipt is attempted.
            QFile blocker(app.path(QStringLiteral("receipts")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        try {
            _write_receipt_file(QStringLiteral("INV-1"), QStringLiteral("text"));
            QFAIL("no error reported");
        } catch (const ReceiptFileError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("receipts")), qPrintable(e.message()));
        }
        // The obstacle must survive untouched: still a file, still empty, neither replaced by a
        // folder nor written to.
        QVERIFY(QFileInfo(app.path(QStringLiteral("receipts"))).isFile());
        QCOMPARE(QFileInfo(app.path(QStringLiteral("receipts"))).size(), 0);
    }

    void leaves_no_partial_file_behind()
    {
        test::TempApp app;
        // The receipt's name is taken by a folder, so the finished file cannot be put in place.
        const QString receipts = app.path(QStringLiteral("receipts"));
        QVERIFY(QDir().mkpath(receipts + QStringLiteral("/INV-2.txt")));
        QVERIFY_THROWS_EXCEPTION(
            ReceiptFileError, _write_receipt_file(QStringLiteral("INV-2"), QStringLiteral("text")));
        // Only the folder itself may be listed. A temporary file left by the failed write would
        // appear as a second entry.
        QCOMPARE(QDir(receipts).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList { QStringLiteral("INV-2.txt") });
        QVERIFY(QFileInfo(receipts + QStringLiteral("/INV-2.txt")).isDir());
    }

    // A full disk is reported, and the receipt written earlier under that number stays whole.
    void full_disk_is_reported()
    {
        test::TempApp app;
        const QString receipts = app.path(QStringLiteral("receipts"));
        QVERIFY(QDir().mkpath(receipts));
        const QByteArray where = QFile::encodeName(receipts);
        // A file system of 4 KiB holds the short receipt but not the later one of 16 KiB. Where
        // mounting fails, the test is skipped instead of failed.
        if (std::system(QByteArray("mount -t tmpfs -o size=4k tmpfs '" + where + "' 2>/dev/null").constData())
            != 0)
            QSKIP("a small tmpfs cannot be mounted here (needs root); the full-disk case is not checked");
        // Unmounts on every way out, including a failed check that returns early. Being declared
        // after app, it is destroyed first, so the mount is gone before the temporary application
        // is cleaned up.
        struct Unmount {
            QByteArray where;
            ~Unmount() { (void)std::system(QByteArray("umount '" + where + "'").constData()); }
        } unmount { where };

        const QString earlier
            = _write_receipt_file(QStringLiteral("INV-9"), QStringLiteral("earlier receipt"));
        const QByteArray large(16 * 1024, 'x');
        try {
            _write_receipt_file(QStringLiteral("INV-9"), QString::fromLatin1(large));
            QFAIL("a receipt larger than the disk was reported as written");
        } catch (const ReceiptFileError& e) {
            // Looks for the system's own wording, so the message has to pass on the actual cause
            // and not merely say that writing failed.
            QVERIFY2(
                e.message().contains(QStringLiteral("No space left on device")), qPrintable(e.message()));
        }
        // Had the old file been opened and cut before the new text was stored, the earlier receipt
        // would be lost here.
        QCOMPARE(read_bytes(earlier), QByteArray("earlier receipt"));
        QCOMPARE(QDir(receipts).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList { QStringLiteral("INV-9.txt") });
    }
};

QTEST_GUILESS_MAIN(TestReceipt)
#include "test_receipt.moc"
