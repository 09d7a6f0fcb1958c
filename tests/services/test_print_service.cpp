// Receipt printing on real print queues (POS_NEEDS_CUPS): a private scheduler with an A4 office queue and
// an 80 mm roll queue, each writing its jobs out as the PDF the program sent, read back with pdftotext.

#include "core/sales/cart.h"
#include "core/sales/receipt.h"
#include "services/print_service.h"
#include "support/app_fixture.h"
#include "support/cups_env.h"
#include "support/scripted_prompts.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QXmlStreamReader>
#include <QtTest>
#include <cstdio>

using namespace pos;
using namespace pos::test;

namespace {

const QString OFFICE = QStringLiteral("Office_A4");
const QString ROLL = QStringLiteral("Receipt_80mm");
const QString EXTRA = QStringLiteral("Default_Roll"); // added only while a test needs a default printer

constexpr double PT_PER_MM = 72.0 / 25.4;
constexpr double MARGIN_PT = 5 * PT_PER_MM;

struct PdfWord {
    QRectF box;
    QString text;
};

// One printed row: the words on one baseline, left to right. pdftotext splits a row at wide gaps, so
// rows are put back together by position.
struct PdfRow {
    std::vector<PdfWord> words;
    QRectF box;
    QString text() const
    {
        QStringList t;
        for (const PdfWord& w : words)
            t << w.text;
        return t.join(QLatin1Char(' '));
    }
};

struct PdfPage {
    QSizeF size;
    std::vector<PdfRow> rows;

    const PdfRow* find(const QString& text) const
    {
        for (const PdfRow& r : rows)
            if (r.text() == text) return &r;
        return nullptr;
    }
    const PdfRow* starting_with(const QString& text) const
    {
        for (const PdfRow& r : rows)
            if (r.text().startsWith(text)) return &r;
        return nullptr;
    }
    double widest_row() const
    {
        double w = 0;
        for (const PdfRow& r : rows)
            w = std::max(w, r.box.width());
        return w;
    }
};

QRectF box_of(const QXmlStreamAttributes& a)
{
    const double x0 = a.value(QLatin1String("xMin")).toDouble();
    const double y0 = a.value(QLatin1String("yMin")).toDouble();
    return QRectF(x0, y0, a.value(QLatin1String("xMax")).toDouble() - x0,
        a.value(QLatin1String("yMax")).toDouble() - y0);
}

void group_rows(PdfPage& page, std::vector<PdfWord> words)
{
    std::sort(words.begin(), words.end(), [](const PdfWord& a, const PdfWord& b) {
        if (std::abs(a.box.top() - b.box.top()) > 1) return a.box.top() < b.box.top();
        return a.box.left() < b.box.left();
    });
    for (const PdfWord& w : words) {
        if (page.rows.empty() || std::abs(page.rows.back().box.top() - w.box.top()) > 1)
            page.rows.push_back({ {}, w.box });
        page.rows.back().words.push_back(w);
        page.rows.back().box |= w.box;
    }
}

// The pages of a PDF with the words on each, in PDF points from the top-left corner.
std::vector<PdfPage> read_pdf(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-bbox-layout"), path, QStringLiteral("-") });
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    QXmlStreamReader xml(p.readAllStandardOutput());
    std::vector<PdfPage> pages;
    std::vector<PdfWord> words;
    while (!xml.atEnd()) {
        if (!xml.readNextStartElement()) continue;
        if (xml.name() == QLatin1String("page")) {
            if (!pages.empty()) group_rows(pages.back(), std::exchange(words, {}));
            const auto a = xml.attributes();
            pages.push_back({ QSizeF(a.value(QLatin1String("width")).toDouble(),
                                  a.value(QLatin1String("height")).toDouble()),
                {} });
        } else if (xml.name() == QLatin1String("word")) {
            const QRectF box = box_of(xml.attributes());
            words.push_back({ box, xml.readElementText() });
        }
    }
    if (!pages.empty()) group_rows(pages.back(), std::move(words));
    return pages;
}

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

struct Receipt {
    QString text;
    QString html;
    QStringList fixed_width; // the particulars and item table, in the fixed-width font in both forms
};

// A full 48-column receipt as the sale screen composes it.
Receipt sample_receipt()
{
    ReceiptContext ctx;
    ctx.lines = { CartLine(item(QStringLiteral("Long Grain Rice 5kg"), 1250), 2),
        CartLine(item(QStringLiteral("Sunflower Oil"), 270), 0.740741),
        CartLine(item(QStringLiteral("Soap"), 100, 10, 17), 3) };
    ctx.totals = _compute_totals(ctx.lines, 0);
    ctx.store_name = QStringLiteral("Corner Shop");
    StoreSettings st;
    st.address = QStringLiteral("12 Market Road");
    st.city = QStringLiteral("Riverton");
    st.phone = QStringLiteral("+1 555 0100");
    ctx.settings = st;
    ctx.cashier_name = QStringLiteral("Admin");
    ctx.composed_at = QDateTime(QDate(2024, 1, 31), QTime(15, 45, 2));
    const std::vector<PaymentPair> paid { { QStringLiteral("cash"), 3100 } };
    const QString invoice = QStringLiteral("INV-20240131154502");
    const double change = 3100 - ctx.totals.total_payable;
    return { _build_receipt_text(ctx, invoice, ctx.totals.total_payable, paid, change),
        _build_receipt_html(ctx, invoice, ctx.totals.total_payable, paid, change),
        _build_receipt_parts(ctx, invoice, ctx.totals.total_payable, paid, change).items };
}

// Prints through `print` (which must report the job as sent) and returns the queue's captured PDF.
std::vector<PdfPage> print_and_capture(const QString& queue, const std::function<bool()>& print)
{
    QFile::remove(captured_pdf(queue));
    const QStringList before = finished_jobs(queue);
    if (!print()) {
        qWarning("the print call did not report the job as sent");
        return {};
    }
    if (wait_for_new_job(queue, before).isEmpty()) {
        qWarning("no job finished on %s", qPrintable(queue));
        return {};
    }
    return read_pdf(captured_pdf(queue));
}

// Jobs not yet done plus jobs done, on both fixed queues: unchanged means nothing was printed.
QStringList all_jobs()
{
    QStringList out;
    for (const QString& q : { OFFICE, ROLL })
        out << finished_jobs(q) << QString::number(has_pending_jobs(q));
    return out;
}

// The captured PDF as a PNG under build/screenshots/receipts for a person to look at.
void keep_picture(const QString& queue, const QString& name)
{
    const QString dir = QStringLiteral(POS_BINARY_DIR "/screenshots/receipts");
    QDir().mkpath(dir);
    QProcess::execute(QStringLiteral("pdftoppm"),
        { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("110"), QStringLiteral("-singlefile"),
            captured_pdf(queue), QDir(dir).filePath(name) });
}

} // namespace

class TestPrintService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void layout_data();
    void layout();
    void layout_rejects_empty_page_data();
    void layout_rejects_empty_page();
    void layout_with_real_font();

    void lists_private_queues();
    void prints_receipt_data();
    void prints_receipt();
    void missing_printer_fails();
    void ask_every_time_cancelled_prints_nothing();
    void ask_every_time_prints_where_the_dialog_says();
    void no_default_printer_fails();
    void prints_on_default_printer_data();
    void prints_on_default_printer();

private:
    std::unique_ptr<test::TempApp> app_;
    Receipt receipt_;
};

void TestPrintService::initTestCase()
{
    app_ = std::make_unique<test::TempApp>();
    receipt_ = sample_receipt();
    // A queue left behind by an interrupted run would be a default printer.
    remove_queue(EXTRA);
}

void TestPrintService::cleanup()
{
    remove_queue(EXTRA);
}

// ---- page arithmetic, no printer --------------------------------------------------------------------

void TestPrintService::layout_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<bool>("html");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<int>("first_px"); // the size tried first
    QTest::addColumn<int>("pixel_size");
    QTest::addColumn<double>("text_width");

    // The measure below: 48 "-" are 28.8 px per font pixel.
    // 62 mm at 203 dpi: 3.2 mm = 25.6 px -> 26, shrunk to 17 (17 * 28.8 = 489.6 <= 495 < 518.4).
    QTest::newRow("203 dpi roll 62 mm, html") << 495 << 203 << true << false << 26 << 17 << 489.6;
    QTest::newRow("203 dpi roll 62 mm, text") << 495 << 203 << false << false << 26 << 17 << 495.0;
    // Exactly 100 mm is still a roll; 32 px fits without shrinking.
    QTest::newRow("exactly 100 mm is a roll") << 1000 << 254 << true << false << 32 << 32 << 921.6;
    QTest::newRow("just over 100 mm is wide") << 1001 << 254 << true << true << 45 << 45 << 1001.0;
    // A4 portrait at 1200 dpi, 200 mm inside the margins: 4.5 mm = 212.6 px -> 213, block of 48 columns.
    QTest::newRow("A4 html") << 9449 << 1200 << true << true << 213 << 213 << 213 * 28.8;
    QTest::newRow("A4 text") << 9449 << 1200 << false << true << 213 << 213 << 9449.0;
    // 4.5 mm at 127 dpi is 22.5 px: the tie goes to the even size.
    QTest::newRow("tie rounds to even") << 800 << 127 << true << true << 22 << 22 << 22 * 28.8;
    // Very coarse roll: at least 8 px, then shrinking stops at 6 even though 48 columns do not fit.
    QTest::newRow("shrinking stops at 6 px") << 118 << 50 << true << false << 8 << 6 << 118.0;
}

void TestPrintService::layout()
{
    QFETCH(int, width);
    QFETCH(int, dpi);
    QFETCH(bool, html);
    QFETCH(bool, wide);
    QFETCH(int, first_px);
    QFETCH(int, pixel_size);
    QFETCH(double, text_width);

    std::vector<int> tried;
    const ReceiptLayout l = compute_receipt_layout(width, 2000, dpi, html, [&](int px) {
        tried.push_back(px);
        return 28.8 * px;
    });
    QCOMPARE(l.wide, wide);
    QVERIFY(!tried.empty());
    QCOMPARE(tried.front(), first_px);
    QCOMPARE(l.pixel_size, pixel_size);
    QCOMPARE(l.text_width, text_width);
    // Centring: half the spare room on a sheet, nothing on a roll, never negative.
    const double offset = receipt_offset_x(l, width, l.text_width);
    QCOMPARE(offset, wide ? (width - l.text_width) / 2 : 0.0);
    QCOMPARE(receipt_offset_x(l, width, width + 50.0), 0.0);
}

void TestPrintService::layout_rejects_empty_page_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("zero width") << 0 << 13567;
    QTest::newRow("one pixel high") << 3317 << 1;
    QTest::newRow("negative") << -4 << 0;
}

void TestPrintService::layout_rejects_empty_page()
{
    QFETCH(int, width);
    QFETCH(int, height);
    try {
        compute_receipt_layout(width, height, 203, true, [](int px) { return 28.8 * px; });
        QFAIL("an empty page was accepted");
    } catch (const PrintError& e) {
        QCOMPARE(e.message(),
            QStringLiteral("This printer reported an invalid/zero page size (width=%1px, height=%2px, "
                           "resolution=203dpi). This usually means the printer driver rejected the custom "
                           "paper size that's configured for it — check the paper size in this printer's "
                           "Windows properties, or try a different printer (e.g. 'Microsoft Print to PDF', "
                           "which is built into Windows and handles custom sizes more predictably than some "
                           "third-party virtual printers).")
                .arg(width)
                .arg(height));
    }
}

void TestPrintService::layout_with_real_font()
{
    // The receipt font resolves to an installed fixed-width face.
    const QFontInfo info(receipt_font(20));
    QVERIFY2(info.fixedPitch(), qPrintable(info.family()));
    // 62 mm at 203 dpi with real metrics: shrunk to the largest size whose 48 columns fit.
    const DashRunWidth measure = dash_run_width_on(nullptr);
    const ReceiptLayout l = compute_receipt_layout(495, 2000, 203, true, measure);
    QVERIFY(!l.wide);
    QVERIFY(l.pixel_size < 26);
    QVERIFY(measure(l.pixel_size) <= 495);
    QVERIFY(measure(l.pixel_size + 1) > 495);
    QCOMPARE(l.text_width, measure(l.pixel_size));
}

// ---- real queues ------------------------------------------------------------------------------------

void TestPrintService::lists_private_queues()
{
    // Qt's print support talks to the private scheduler: exactly its queues, no default among them.
    QStringList names = list_available_printers();
    names.sort();
    QCOMPARE(names, QStringList({ OFFICE, ROLL }));
    QCOMPARE(QPrinterInfo::printerInfo(ROLL).defaultPageSize().size(QPageSize::Millimeter).toSize(),
        QSize(80, 297));
    QVERIFY(!get_default_printer_name().has_value());
}

void TestPrintService::prints_receipt_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<bool>("html");
    QTest::newRow("roll, html") << ROLL << true;
    QTest::newRow("roll, text") << ROLL << false;
    QTest::newRow("A4, html") << OFFICE << true;
    QTest::newRow("A4, text") << OFFICE << false;
}

void TestPrintService::prints_receipt()
{
    QFETCH(QString, queue);
    QFETCH(bool, html);
    const bool roll = queue == ROLL;

    const auto pages = print_and_capture(queue, [&] {
        return html ? print_receipt_html(receipt_.html, queue) : print_receipt_text(receipt_.text, queue);
    });
    QCOMPARE(int(pages.size()), 1);
    const PdfPage& page = pages.front();
    keep_picture(queue, QStringLiteral("%1_%2").arg(roll ? "roll" : "a4", html ? "html" : "text"));

    // The queue's own paper. (A page of the wrong size would be fitted onto it by the scheduler, which the
    // type size checks below catch.)
    const QSizeF expected_mm = roll ? QSizeF(80, 297) : QSizeF(210, 297);
    QVERIFY2(std::abs(page.size.width() - expected_mm.width() * PT_PER_MM) < 1.5,
        qPrintable(QString::number(page.size.width())));
    QVERIFY(std::abs(page.size.height() - expected_mm.height() * PT_PER_MM) < 1.5);

    // Nothing outside the printable area (5 mm margins).
    const QRectF printable(
        MARGIN_PT, MARGIN_PT, page.size.width() - 2 * MARGIN_PT, page.size.height() - 2 * MARGIN_PT);
    for (const PdfRow& r : page.rows)
        QVERIFY2(printable.adjusted(-1, -1, 1, 1).contains(r.box), qPrintable(r.text()));

    // Every line of the receipt is there as one row, and nothing more: no line wrapped.
    const QStringList expected = receipt_.text.split(QLatin1Char('\n'));
    for (const QString& line : expected)
        QVERIFY2(page.find(line.simplified()), qPrintable(line));
    QCOMPARE(int(page.rows.size()), int(expected.size()));

    const PdfRow* rule = page.find(receipt_separator());
    QVERIFY(rule);
    const double column = rule->box.width() / RECEIPT_COLUMN_CHARS; // one character, in points
    // The item table keeps its 48 columns: every word starts in its own column.
    for (const QString& line : receipt_.fixed_width) {
        const PdfRow* row = page.find(line.simplified());
        QVERIFY(row);
        qsizetype at = 0;
        for (const PdfWord& w : row->words) {
            at = line.indexOf(w.text, at);
            const double x = rule->box.left() + at * column;
            QVERIFY2(
                std::abs(w.box.left() - x) < column / 4, qPrintable(line + QStringLiteral(" / ") + w.text));
            at += w.text.size();
        }
    }

    if (roll) {
        // Shrunk just enough for 48 columns to fill the roll's printable width, at its left edge.
        QVERIFY(rule->box.width() <= printable.width() + 0.5);
        QVERIFY2(
            rule->box.width() > 0.97 * printable.width(), qPrintable(QString::number(rule->box.width())));
        QVERIFY(std::abs(rule->box.left() - printable.left()) < 0.5);
    } else {
        // 4.5 mm type: a DejaVu Sans Mono column is 0.602 em.
        QVERIFY2(std::abs(column - 0.602 * 4.5 * PT_PER_MM) < 0.1, qPrintable(QString::number(column)));
        // Centred on the sheet by its widest line.
        const double left = rule->box.left();
        const double right = page.size.width() - rule->box.right();
        QVERIFY2(std::abs(left - right) < 2, qPrintable(QStringLiteral("%1 / %2").arg(left).arg(right)));
        QCOMPARE(page.widest_row(), rule->box.width());
    }
    const PdfRow* address = page.find(QStringLiteral("12 Market Road, Riverton"));
    QVERIFY(address);
    const PdfRow* total = page.starting_with(QStringLiteral("Total:"));
    QVERIFY(total);
    if (html) {
        // Header centred and totals right-aligned within the 48 columns.
        QVERIFY(std::abs(address->box.center().x() - rule->box.center().x()) < column);
        QVERIFY(std::abs(total->box.right() - rule->box.right()) < column / 4);
    } else {
        // Plain text stays left-aligned in its block.
        QVERIFY(std::abs(address->box.left() - rule->box.left()) < column / 4);
        QVERIFY(std::abs(total->box.left() - rule->box.left()) < column / 4);
    }
}

void TestPrintService::missing_printer_fails()
{
    const QStringList before = all_jobs();
    try {
        print_receipt_html(receipt_.html, QStringLiteral("Kitchen Printer"));
        QFAIL("printing to a missing printer succeeded");
    } catch (const PrintError& e) {
        QCOMPARE(e.message(), QStringLiteral("Printer 'Kitchen Printer' is not installed or is offline."));
    }
    QCOMPARE(all_jobs(), before);
}

void TestPrintService::ask_every_time_cancelled_prints_nothing()
{
    test::ScriptedPrompts prompts; // no dialog handler: the print dialog is rejected
    const QStringList before = all_jobs();
    QVERIFY(!print_receipt_html(receipt_.html, ASK_EVERY_TIME));
    QVERIFY(!print_receipt_text(receipt_.text, ASK_EVERY_TIME));
    const auto dialogs = prompts.of_kind(QStringLiteral("dialog"));
    QCOMPARE(int(dialogs.size()), 2);
    QCOMPARE(dialogs[0].title, QStringLiteral("Print"));
    QCOMPARE(int(prompts.calls.size()), 2);
    QCOMPARE(all_jobs(), before);
    QVERIFY(!create_printer(ASK_EVERY_TIME));
}

void TestPrintService::ask_every_time_prints_where_the_dialog_says()
{
    test::ScriptedPrompts prompts;
    bool saw_dialog = false;
    prompts.on_dialog([&](QDialog* dialog) {
        // Pick the roll queue in the dialog's printer list and press Print.
        auto* print_dialog = qobject_cast<QPrintDialog*>(dialog);
        if (!print_dialog) return int(QDialog::Rejected);
        for (QComboBox* box : dialog->findChildren<QComboBox*>()) {
            const int i = box->findText(ROLL);
            if (i >= 0) {
                box->setCurrentIndex(i);
                saw_dialog = true;
            }
        }
        dialog->accept();
        return dialog->result();
    });
    const auto pages
        = print_and_capture(ROLL, [&] { return print_receipt_html(receipt_.html, ASK_EVERY_TIME); });
    QVERIFY(saw_dialog);
    QCOMPARE(int(pages.size()), 1);
    // The dialog's choice holds, paper included.
    QVERIFY(std::abs(pages.front().size.width() - 80 * PT_PER_MM) < 1.5);
    QVERIFY(pages.front().find(receipt_separator()));
}

void TestPrintService::no_default_printer_fails()
{
    QVERIFY(!get_default_printer_name().has_value());
    const QStringList before = all_jobs();
    for (const std::optional<QString>& name :
        { std::optional<QString>(), std::optional<QString>(QString()) }) {
        try {
            print_receipt_text(receipt_.text, name);
            QFAIL("printing without a default printer succeeded");
        } catch (const PrintError& e) {
            QCOMPARE(e.message(),
                QStringLiteral("No default printer is set up on this PC. Install a printer, or pick one in "
                               "Store Setup."));
        }
    }
    QCOMPARE(all_jobs(), before);
}

void TestPrintService::prints_on_default_printer_data()
{
    QTest::addColumn<bool>("empty_name"); // "" rather than no name at all
    QTest::newRow("no name") << false;
    QTest::newRow("empty name") << true;
}

void TestPrintService::prints_on_default_printer()
{
    QFETCH(bool, empty_name);
    QVERIFY(add_capture_queue(EXTRA, QStringLiteral("receipt_80mm.ppd")));
    QCOMPARE(run_cups_tool(QStringLiteral("lpadmin"), { QStringLiteral("-d"), EXTRA }), 0);
    QCOMPARE(get_default_printer_name(), std::optional<QString>(EXTRA));

    const std::optional<QString> name = empty_name ? std::optional<QString>(QString()) : std::nullopt;
    const auto pages = print_and_capture(EXTRA, [&] { return print_receipt_html(receipt_.html, name); });
    QCOMPARE(int(pages.size()), 1);
    // The default printer's own roll, not A4.
    QVERIFY(std::abs(pages.front().size.width() - 80 * PT_PER_MM) < 1.5);
    QVERIFY(pages.front().find(receipt_separator()));

    // Once the queue is gone there is no default printer again.
    QVERIFY(remove_queue(EXTRA));
    QVERIFY(!get_default_printer_name().has_value());
}

POS_NEEDS_CUPS_MAIN(TestPrintService)

#include "test_print_service.moc"
