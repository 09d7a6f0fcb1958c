// The sticker screen on a real pos.db: PDFs read back with pdftotext (positions) and pdftoppm + zbarimg
// (the bars scan), printing on the private print scheduler's queues (POS_NEEDS_CUPS).

#include "core/db/database.h"
#include "services/theme.h"
#include "support/cups_env.h"
#include "support/seed.h"
#include "support/small_disk.h"
#include "support/ui_case.h"
#include "ui/stickers/barcode_sticker_window.h"
#include "ui/stickers/copies_delegate.h"
#include "ui/stickers/sticker_table_model.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QXmlStreamReader>
#include <QtTest>
#include <cstdio>

using namespace pos;
using namespace pos::ui;

namespace {

// Used for the printer setting, the job lists and the captured output alike, so it has to be the
// name of a queue on the test scheduler.
const QString OFFICE = QStringLiteral("Office_A4");
// A point is 1/72 inch and an inch 25.4 mm, so 1 mm is about 2.83 points and A4's 210 mm about
// 595.
constexpr double PT_PER_MM = 72.0 / 25.4;

// One blank-separated piece of text as pdftotext reports it; a product name with a space in it
// would come back as two of these.
struct Word {
    QRectF box; // PDF points from the page's top-left corner
    QString text;
};
// The words keep the order in which pdftotext lists them. The tests rely on that when they take
// the front() or back() of boxes() or look for a phrase in all_text().
struct Page {
    QSizeF size;
    std::vector<Word> words;
    int count(const QString& text) const
    {
        // Whole words are compared, so a name cut short on the sticker and its full form are
        // counted apart.
        return int(std::count_if(words.begin(), words.end(), [&](const Word& w) { return w.text == text; }));
    }
    std::vector<QRectF> boxes(const QString& text) const
    {
        std::vector<QRectF> out;
        for (const Word& w : words)
            if (w.text == text) out.push_back(w.box);
        return out;
    }
    // Puts one blank between words whatever the gap on paper, so a detail line of three words,
    // such as "Rs. 99.50 SKU-AB-12x", can be sought as one string.
    QString all_text() const
    {
        QStringList t;
        for (const Word& w : words)
            t << w.text;
        return t.join(' ');
    }
};

std::vector<Page> read_pdf(const QString& path)
{
    QProcess p;
    // With -bbox the tool writes XHTML that has a box for each word, and "-" sends it to standard
    // output.
    p.start("pdftotext", { "-bbox", path, "-" });
    // A tool that is missing, slow or failing gives no pages, which the callers notice because
    // they compare the page count first.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    QXmlStreamReader xml(p.readAllStandardOutput());
    std::vector<Page> pages;
    while (!xml.atEnd()) {
        // This also returns false at an end tag, so false means "go on" here and only atEnd()
        // stops the loop. That way the nested elements are walked without tracking their depth.
        if (!xml.readNextStartElement()) continue;
        const auto a = xml.attributes();
        const auto num = [&](const char* n) { return a.value(QLatin1String(n)).toDouble(); };
        if (xml.name() == QLatin1String("page")) {
            pages.push_back({ QSizeF(num("width"), num("height")), {} });
        } else if (xml.name() == QLatin1String("word") && !pages.empty()) {
            // The tool gives two corners while QRectF wants a size: xMin 100 and xMax 130 become a
            // width of 30.
            const QRectF box(num("xMin"), num("yMin"), num("xMax") - num("xMin"), num("yMax") - num("yMin"));
            pages.back().words.push_back({ box, xml.readElementText() });
        }
    }
    return pages;
}

// The stickers' barcodes as zbarimg reads them: each page rendered at 300 dpi, cut into the sticker cells of
// the layout (3 x 7 from 10 mm off the paper's corner), each cell decoded on its own. One list per page,
// a cell's codes joined by "+" ("" for a cell where nothing scans), trailing empty cells dropped.
std::vector<QStringList> scan_stickers(const QString& pdf)
{
    QTemporaryDir dir;
    QProcess::execute("pdftoppm", { "-r", "300", "-png", pdf, dir.filePath("page") });
    // Pixels per millimetre, about 11.81, so a 63 mm sticker is cut out 744 pixels wide.
    const double px = 300 / 25.4;
    std::vector<QStringList> out;
    // pdftoppm pads its page numbers to equal length, so sorting by name gives page order.
    for (const QString& f : QDir(dir.path()).entryList({ "page*.png" }, QDir::Files, QDir::Name)) {
        const QImage page(dir.filePath(f));
        QStringList cells;
        QStringList args { "-q", "--xml" };
        // Cells are counted row by row. Cell 5 is column 2, row 1, so its corner lies 10 + 2 * 66
        // = 142 mm from the left and 10 + 36 = 46 mm from the top. The steps are the 63 x 33 mm
        // sticker plus a 3 mm gap.
        for (int n = 0; n < 21; ++n) {
            const QRect cell(
                int((10 + (n % 3) * 66) * px), int((10 + (n / 3) * 36) * px), int(63 * px), int(33 * px));
            const QString name = dir.filePath(QStringLiteral("cell%1.png").arg(n, 2, 10, QLatin1Char('0')));
            page.copy(cell).save(name);
            args << name;
        }
        QProcess p;
        // One run decodes all the cells of a page. Its exit status is not used, because zbarimg
        // also reports an image without a symbol that way, and empty cells are normal on a
        // part-filled page.
        p.start("zbarimg", args);
        p.waitForFinished(60000);
        QXmlStreamReader xml(p.readAllStandardOutput());
        // One slot for each cell from the start, so a cell that yields nothing still keeps its
        // place in the result.
        std::vector<QStringList> found(21);
        int current = -1;
        while (!xml.atEnd()) {
            if (!xml.readNextStartElement()) continue;
            if (xml.name() == QLatin1String("source")) {
                const QString href = xml.attributes().value(QLatin1String("href")).toString();
                // Takes the cell number back out of the file name: "cell07" without its first four
                // characters is 7. Results are filed by this number and not by their order, as a
                // cell without a code may be absent from the output.
                current = QFileInfo(href).baseName().mid(4).toInt();
            } else if (xml.name() == QLatin1String("data") && current >= 0) {
                // A code belongs to the source element read last; a second code in the same cell
                // joins the same list, so the "+" in the result gives it away.
                found[size_t(current)] << xml.readElementText();
            }
        }
        for (const QStringList& codes : found)
            cells << codes.join('+');
        // Lets a page with three stickers compare equal to a list of three. An empty cell between
        // two filled ones is kept and still fails the comparison.
        while (!cells.isEmpty() && cells.back().isEmpty())
            cells.removeLast();
        out.push_back(cells);
    }
    return out;
}

// Searches the rows the model holds at the moment, so the result is good only until the filter or
// the sorting changes. Gives -1 when the name is not among them.
int row_of(BarcodeStickerWindow& w, const QString& name)
{
    for (int r = 0; r < w.model()->rowCount(); ++r)
        if (w.model()->products()[size_t(r)].name == name) return r;
    return -1;
}

void set_copies(BarcodeStickerWindow& w, const QString& name, int copies)
{
    const int row = row_of(w, name);
    // A failed check in a helper returns from the helper alone: the test is marked as failed, but
    // its next line still runs.
    QVERIFY2(row >= 0, qPrintable(name));
    // Goes through setData() with its default edit role, so the model's own limits apply, and it
    // must return true even for a number it has to limit.
    QVERIFY(w.model()->setData(w.model()->index(row, StickerTableModel::CopiesColumn), copies));
}

// The sticker's name-line centre in mm from the paper's top-left, from the layout arithmetic: the grid
// starts one page margin inside the printable area (10 mm from the paper's edges).
QPointF expected_name_centre_mm(int column, int row)
{
    // Column 2, row 6 gives x = 10 + 132 + 31.5 = 173.5 mm and y = 10 + 216 + 18.15 + 3.5 = 247.65
    // mm. The 31.5 is half a sticker's width; the name line lies 21.65 mm below the top edge of
    // its sticker.
    return { 10 + column * 66 + 31.5, 10 + row * 36 + 0.55 * 33 + 1.5 + 2.0 };
}

} // namespace

class TestBarcodeStickerWindow : public test::UiCase {
    Q_OBJECT
    void set_up() override
    {
        admin_ = test::get_user_by_name("Admin");
        // Beta is added before Alpha on purpose for the order checks: the table lists by name, so
        // Alpha is row 0 and Beta row 1, and several tests use those row numbers directly.
        test::add_product(
            { .name = "Beta", .sku = "SKU-B", .barcode = QString("4006381333931"), .sale_price = 250 });
        // Has no barcode, which makes it the case where the SKU is shown and encoded instead.
        test::add_product({ .name = "Alpha", .sku = "SKU-AB-12x", .sale_price = 99.5 });
        // Inactive, so the table shows five of these six products.
        test::add_product({ .name = "Gone", .sku = "SKU-G", .is_active = false });
        test::add_product({ .name = "Epsilon", .sku = "E-1", .barcode = QString("ABCD-1234-EFGH-5678X") });
        test::add_product({ .name = "Longnameproductwithmanyletters", .sku = "L-1" }); // 30 characters
        test::add_product({ .name = "Broken", .sku = "B-1", .barcode = QString("条码") });
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The temporary folder becomes the current directory, so relative file names and plain
        // QDir() listings in the tests refer to a place that starts out empty.
        tmp_ = std::make_unique<QTemporaryDir>();
        QDir::setCurrent(tmp_->path());
    }

    // The filter box and the category narrow the shown rows (the product searches' rule), a header click
    // sorts them, and "Set copies of shown products to…" sets only those; copies stay with their product
    // when the filter changes, and every product's copies are printed whatever is shown.
    void filter_sort_and_copies_of_shown()
    {
        const qint64 fruit = test::add_category("Fruit & Veg");
        test::add_product({ .name = "Apple", .sku = "F-1", .sale_price = 3, .category_id = fruit });
        test::add_product({ .name = "Banana 50%", .sku = "F-2", .sale_price = 1, .category_id = fruit });
        BarcodeStickerWindow w(admin_);
        // Reads the model anew at each call, so the same lambda serves after every change of
        // filter or sorting.
        const auto names = [&] {
            QStringList out;
            for (int r = 0; r < w.model()->rowCount(); ++r)
                out << w.model()->index(r, StickerTableModel::NameColumn).data().toString();
            return out;
        };
        QCOMPARE(w.category_box()->itemText(0), QStringLiteral("All categories"));
        // Neither product has "VEG" in its name: the match is on the category "Fruit & Veg" and
        // ignores case.
        w.filter_edit()->setText("VEG");
        QCOMPARE(names(), (QStringList { "Apple", "Banana 50%" }));
        w.filter_edit()->setText("4006");
        QCOMPARE(names(), (QStringList { "Beta" }));
        // The characters % and _ are taken literally. As SQL wildcards, "0%" would also find the 0
        // in Beta's barcode, and "_" below would find every product instead of none.
        w.filter_edit()->setText("0%");
        QCOMPARE(names(), (QStringList { "Banana 50%" }));
        w.filter_edit()->setText("_");
        QCOMPARE(names(), QStringList {});
        w.filter_edit()->clear();
        w.category_box()->setCurrentIndex(w.category_box()->findText("Fruit & Veg"));
        QCOMPARE(names(), (QStringList { "Apple", "Banana 50%" }));
        // Sets the sorting directly in place of a header click. Prices 1 and 3 put the banana
        // first.
        w.table()->horizontalHeader()->setSortIndicator(StickerTableModel::PriceColumn, Qt::AscendingOrder);
        QCOMPARE(names(), (QStringList { "Banana 50%", "Apple" }));
        // Queued before the click, because the number prompt is answered while click() is still
        // running.
        prompts().answer(7);
        w.set_shown_button()->click();
        QCOMPARE(prompts().last().kind, QStringLiteral("get_int"));
        QCOMPARE(w.model()->copies(0), 7);
        w.category_box()->setCurrentIndex(0);
        // The five active products of set_up() and the two fruits added above.
        QCOMPARE(w.model()->rowCount(), 7);
        // The two products with 7 copies come to the top, so row 2 is one with none.
        w.table()->horizontalHeader()->setSortIndicator(StickerTableModel::CopiesColumn, Qt::DescendingOrder);
        QCOMPARE(names().mid(0, 2), (QStringList { "Apple", "Banana 50%" }));
        QCOMPARE(w.model()->copies(2), 0);
        int copies = 0;
        for (int c : w.model()->all_copies())
            copies += c;
        // Two shown products got 7 each; a larger sum would mean that hidden ones were set too.
        QCOMPARE(copies, 14);
        w.filter_edit()->setText("Beta");
        // The only row shown is Beta, which has no copies, yet all 14 stickers of the hidden
        // fruits are in the list.
        QCOMPARE(int(w._build_label_list().size()), 14);
    }

    void table_lists_active_products()
    {
        BarcodeStickerWindow w(admin_);
        QTableView* t = w.table();
        QCOMPARE(w.model()->rowCount(), 5);
        QStringList headers;
        for (int c = 0; c < w.model()->columnCount(); ++c)
            headers << w.model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, (QStringList { "SKU", "Name", "Barcode", "Price", "Copies" }));
        QCOMPARE(t->horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
        QCOMPARE(t->verticalHeader()->defaultSectionSize(), 40);
        const auto cells = [&](int r) {
            QStringList out;
            for (int c = 0; c < 5; ++c)
                out << w.model()->index(r, c).data().toString();
            return out;
        };
        QCOMPARE(cells(0), (QStringList { "SKU-AB-12x", "Alpha", "SKU-AB-12x", "Rs. 99.50", "0" }));
        QCOMPARE(cells(1), (QStringList { "SKU-B", "Beta", "4006381333931", "Rs. 250.00", "0" }));
        QCOMPARE(w.model()->index(0, 4).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        QVERIFY(!(w.model()->flags(w.model()->index(0, 1)) & Qt::ItemIsEditable));
        // Copies are whole numbers from 0 to 500.
        set_copies(w, "Alpha", 900);
        // Numbers out of range are limited and not refused: 900 becomes 500, and -3 below becomes
        // 0.
        QCOMPARE(w.model()->copies(0), 500);
        set_copies(w, "Alpha", -3);
        QCOMPARE(w.model()->copies(0), 0);
        QCOMPARE(w.pdf_button()->property("tone").toString(), QStringLiteral("danger"));
        QCOMPARE(w.print_button()->property("tone").toString(), QStringLiteral("confirm"));
    }

    // The first click on a row's up arrow counts, as every later one does, in both looks.
    void first_click_on_an_arrow_counts_data()
    {
        QTest::addColumn<QString>("look");
        QTest::newRow("dark") << QStringLiteral("dark");
        QTest::newRow("light") << QStringLiteral("light");
    }
    void first_click_on_an_arrow_counts()
    {
        QFETCH(QString, look);
        // Applied before the window is built, so that it is laid out in the look under test.
        qApp->setStyleSheet(get_stylesheet(look));
        BarcodeStickerWindow w(admin_);
        w.resize(900, 500);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTableView* t = w.table();
        // Gives a point 8 pixels inside the right edge of the copies box, a quarter of its height
        // from the top for the up arrow or from the bottom for the down arrow. box_rect() is the
        // delegate's own geometry, so the clicks follow if the box moves.
        const auto arrow = [&](int row, bool up) {
            const QRect box = CopiesDelegate::box_rect(
                t->visualRect(w.model()->index(row, StickerTableModel::CopiesColumn)));
            return QPoint(
                box.right() - 8, up ? box.top() + box.height() / 4 : box.bottom() - box.height() / 4);
        };
        // Sent to the viewport, since visualRect() gives viewport coordinates and the cells get
        // their mouse events there.
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, arrow(1, true));
        QCOMPARE(w.model()->copies(1), 1);
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, arrow(1, true));
        // Keeps the event loop running until the value arrives, as the change need not be in the
        // model when the click returns.
        QTRY_COMPARE(w.model()->copies(1), 2);
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, arrow(3, true)); // another row: counts too
        QCOMPARE(w.model()->copies(3), 1);
        // The down arrow takes row 1 from 2 back to 1, while row 3 must keep its own count.
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, arrow(1, false));
        QTRY_COMPARE(w.model()->copies(1), 1);
        QCOMPARE(w.model()->copies(3), 1);
        // The middle of the box still opens it for typing.
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {},
            CopiesDelegate::box_rect(t->visualRect(w.model()->index(0, StickerTableModel::CopiesColumn)))
                    .center()
                - QPoint(10, 0));
        // Opening the box changes nothing by itself.
        QCOMPARE(w.model()->copies(0), 0);
        // The style sheet belongs to the whole application and would otherwise carry over into the
        // following tests.
        qApp->setStyleSheet(QString());
    }

    void copies_box_edits_on_click_and_typing()
    {
        BarcodeStickerWindow w(admin_);
        w.resize(900, 500);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTableView* t = w.table();
        const QModelIndex beta = w.model()->index(1, StickerTableModel::CopiesColumn);
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(beta).center());
        // Item views make their editors children of the viewport, so the search starts there.
        auto* editor = t->viewport()->findChild<QSpinBox*>();
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(editor->minimum(), 0);
        QCOMPARE(editor->maximum(), 500);
        QVERIFY(editor->width() >= 70 && editor->height() >= 30);
        QTest::keyClicks(editor, "12");
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(w.model()->copies(1), 12); // the delegate commits on Return through the event loop
        // Typing on the current copies cell opens the box with the key typed.
        t->setCurrentIndex(w.model()->index(0, 1));
        // Arriving from another cell makes this a real change of the current cell.
        t->setCurrentIndex(w.model()->index(0, StickerTableModel::CopiesColumn));
        // The first key goes to the view and opens the box, the next one to the box itself, so the
        // focus widget is looked up again for each key.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_7);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(w.model()->copies(0), 7);
        // A number typed but not yet confirmed counts when a button is pressed (the save dialog is
        // cancelled here), and the box stays open where it was.
        t->setCurrentIndex(w.model()->index(2, StickerTableModel::CopiesColumn));
        QTest::keyClicks(QApplication::focusWidget(), "4");
        // click() does not move the keyboard focus as a mouse press can, so the open box is not
        // committed by losing focus. The 4 gets into the model only if the window fetches it from
        // the box.
        w.pdf_button()->click();
        QCOMPARE(prompts().last().kind, QStringLiteral("save_file"));
        QCOMPARE(w.model()->copies(2), 4);
        QCOMPARE(t->currentIndex(), w.model()->index(2, StickerTableModel::CopiesColumn));
    }

    void label_list_follows_table_order()
    {
        BarcodeStickerWindow w(admin_);
        // Copies are set in the reverse of the table order, so a list built in the order of
        // setting would fail.
        set_copies(w, "Beta", 1);
        set_copies(w, "Alpha", 2);
        const auto labels = w._build_label_list();
        QCOMPARE(int(labels.size()), 3);
        QCOMPARE(labels[0].name, QStringLiteral("Alpha"));
        QCOMPARE(labels[1].name, QStringLiteral("Alpha"));
        QCOMPARE(labels[2].name, QStringLiteral("Beta"));
        // Without a barcode the SKU is encoded.
        QCOMPARE(labels[0].code, QStringLiteral("SKU-AB-12x"));
        QCOMPARE(labels[2].code, QStringLiteral("4006381333931"));
    }

    void nothing_selected()
    {
        BarcodeStickerWindow w(admin_);
        for (QPushButton* b : { w.pdf_button(), w.print_button() }) {
            // Cleared for each button, so the count of one shows that no save or print dialog
            // followed the message.
            prompts().clear();
            b->click();
            QCOMPARE(int(prompts().calls.size()), 1);
            QCOMPARE(prompts().last().kind, QStringLiteral("information"));
            QCOMPARE(prompts().last().title, QStringLiteral("Nothing Selected"));
            QCOMPARE(prompts().last().text, QStringLiteral("Set copies for at least one product."));
        }
        // Relies on Qt Test running the slots in the order they are declared: the tests that write
        // PDFs into this folder come later.
        QVERIFY(QDir().entryList(QDir::Files).isEmpty());
    }

    void pdf_layout_and_scan()
    {
        BarcodeStickerWindow w(admin_);
        // 2 + 1 + 18 = 21 stickers fill the first page exactly, which pushes the next one onto a
        // second.
        set_copies(w, "Alpha", 2);
        set_copies(w, "Beta", 1);
        set_copies(w, "Epsilon", 18);
        set_copies(w, "Longnameproductwithmanyletters", 1); // sticker 22: alone on page 2
        // Given without an extension, which the screen has to add.
        const QString path = QDir::current().filePath("sheet");
        prompts().answer(path);
        w.generate_pdf();
        QVERIFY(QFile::exists(path + ".pdf"));
        QCOMPARE(prompts().of_kind("save_file").at(0).title, QStringLiteral("Save Barcode Stickers"));
        QCOMPARE(prompts().of_kind("save_file").at(0).default_suffix, QStringLiteral("pdf"));
        QCOMPARE(prompts().last().title, QStringLiteral("PDF Created"));
        QCOMPARE(prompts().last().text, QStringLiteral("22 sticker(s) saved to:\n%1.pdf").arg(path));
        // Names that begin with a dot are left out of a listing unless Hidden is asked for.
        QVERIFY(QDir().entryList({ ".*.tmp" }, QDir::Files | QDir::Hidden).isEmpty());

        const auto pages = read_pdf(path + ".pdf");
        QCOMPARE(int(pages.size()), 2);
        // A, A, B on the first row, in that order, at the layout's positions.
        const auto alpha = pages[0].boxes("Alpha");
        const auto beta = pages[0].boxes("Beta");
        QCOMPARE(int(alpha.size()), 2);
        QCOMPARE(int(beta.size()), 1);
        const double mm = PT_PER_MM;
        // Allows 1 mm in each direction. Neighbouring stickers are 66 mm apart across and 36 mm
        // down, so a sticker in the wrong cell cannot pass.
        const auto near = [&](const QRectF& box, int column, int row) {
            const QPointF e = expected_name_centre_mm(column, row) * mm;
            return std::abs(box.center().x() - e.x()) < 1.0 * mm
                && std::abs(box.center().y() - e.y()) < 1.0 * mm;
        };
        QVERIFY(near(alpha[0], 0, 0));
        QVERIFY(near(alpha[1], 1, 0));
        QVERIFY(near(beta[0], 2, 0));
        // 21 on the first page (3 x 7): the last Epsilon at column 2, row 6.
        QCOMPARE(pages[0].count("Epsilon"), 18);
        // The first three places are taken, so the 18 Epsilons fill places 3 to 20, and 20 is 6 *
        // 3 + 2.
        QVERIFY(near(pages[0].boxes("Epsilon").back(), 2, 6));
        // The 22nd alone on page 2, its name cut to 28 characters.
        QCOMPARE(pages[1].count("Longnameproductwithmanyletters"), 0);
        QCOMPARE(pages[1].count("Longnameproductwithmanylette"), 1);
        QVERIFY(near(pages[1].boxes("Longnameproductwithmanylette").front(), 0, 0));
        // Price and code on the detail line; the SKU stands in for a missing barcode.
        QVERIFY(pages[0].all_text().contains("Rs. 99.50 SKU-AB-12x"));
        QVERIFY(pages[0].all_text().contains("Rs. 250.00 4006381333931"));

        // Every sticker's bars, in its own cell of the layout, scan to exactly its code value.
        const auto scanned = scan_stickers(path + ".pdf");
        QCOMPARE(int(scanned.size()), 2);
        QStringList first = QStringList { "SKU-AB-12x", "SKU-AB-12x", "4006381333931" };
        for (int i = 0; i < 18; ++i)
            first << "ABCD-1234-EFGH-5678X";
        QCOMPARE(scanned[0], first);
        // One entry after trimming also proves that the other 20 cells of this page hold no code.
        QCOMPARE(scanned[1], QStringList { "L-1" });
    }

    // The suffix is added unless the name already has it, and capitals count as having it. Another
    // extension stays, so list.txt gives list.txt.pdf and not list.pdf.
    void pdf_name_rules_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "Stickers"
                                      << "Stickers.pdf";
        QTest::newRow("capitals kept") << "STICKERS.PDF"
                                       << "STICKERS.PDF";
        QTest::newRow("other extension") << "list.txt"
                                         << "list.txt.pdf";
    }
    void pdf_name_rules()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        BarcodeStickerWindow w(admin_);
        set_copies(w, "Broken", 1);
        prompts().answer(QDir::current().filePath(typed));
        w.pdf_button()->click();
        // A relative name, looked up in the current directory, which is the folder the answer
        // above named in full.
        QVERIFY(QFile::exists(written));
        QCOMPARE(prompts().last().title, QStringLiteral("PDF Created"));
        // A code the renderer refuses: "Barcode error" in place of the bars, the sticker still counted.
        const auto pages = read_pdf(written);
        QCOMPARE(int(pages.size()), 1);
        QVERIFY(pages[0].all_text().contains("Barcode error"));
        QVERIFY(pages[0].all_text().contains("Broken"));
        QVERIFY(prompts().last().text.startsWith("1 sticker(s) saved to:\n"));
        // Removed so that the cancelled save below and the other data rows start without it.
        QFile::remove(written);
        // Cancel in the save dialog: nothing.
        prompts().clear();
        w.pdf_button()->click();
        // The single call is the save dialog itself, so cancelling brings no message.
        QCOMPARE(int(prompts().calls.size()), 1);
    }

    void pdf_into_missing_folder()
    {
        BarcodeStickerWindow w(admin_);
        set_copies(w, "Alpha", 1);
        // None of these folders exists, and the screen must report this instead of creating them.
        // No reason is given in the message here, unlike in the full-disk case.
        prompts().answer(QDir::current().filePath("no/such/folder/x.pdf"));
        w.generate_pdf();
        QCOMPARE(prompts().last().kind, QStringLiteral("critical"));
        QCOMPARE(prompts().last().title, QStringLiteral("Error"));
        QCOMPARE(prompts().last().text, QStringLiteral("Could not create PDF."));
    }

    // The PDF writer loses the errors of a full disk; the screen still says that the PDF was not made.
    void pdf_on_a_full_disk_data()
    {
        // Bytes left free on the disk. The amounts make the writing fail at different points, from
        // the very first byte to well into the file: 8 << 10 is 8192 and 64 << 10 is 65536.
        QTest::addColumn<qint64>("left");
        QTest::newRow("nothing free") << qint64(0);
        QTest::newRow("8 kB free") << qint64(8 << 10);
        QTest::newRow("64 kB free") << qint64(64 << 10);
    }
    void pdf_on_a_full_disk()
    {
        QFETCH(qint64, left);
        test::SmallDisk disk(4 << 20);
        POS_REQUIRE_SMALL_DISK(disk);
        BarcodeStickerWindow w(admin_);
        // The model limits each product to 500 copies, so the two calls make 1000 stickers, or 48
        // pages of 21.
        set_copies(w, "Alpha", 3000); // a PDF of well over 64 kB
        set_copies(w, "Beta", 3000);
        disk.fill_leaving(left);
        const QString path = disk.path(QStringLiteral("Barcode_Stickers.pdf"));
        prompts().answer(path);
        w.generate_pdf();
        QCOMPARE(prompts().last().kind, QStringLiteral("critical"));
        QCOMPARE(prompts().last().text,
            QStringLiteral("Could not create PDF: %1 could not be written: No space left on device")
                .arg(path));
        QVERIFY(!QFile::exists(path));
        // Hidden files are listed too, so a leftover temporary file would show up beside the
        // filler that takes up the space.
        QCOMPARE(QDir(disk.dir()).entryList(QDir::Files | QDir::Hidden), QStringList { "filler.bin" });
    }

    void grid_arithmetic_data()
    {
        QTest::addColumn<QPageSize::PageSizeId>("paper");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("rows");
        // Three stickers with two gaps take 195 mm, so from 10 mm they end at 205 mm, exactly A4's
        // printable edge. Seven rows end at 10 + 249 = 259 mm, and an eighth would need 295 of the
        // 292 printable.
        QTest::newRow("A4") << QPageSize::A4 << 3 << 7;
        QTest::newRow("US Letter") << QPageSize::Letter << 3 << 7;
        // Two columns end at 139 mm of the 143 printable and five rows at 187 mm of 205; one more
        // either way would not fit.
        QTest::newRow("A5") << QPageSize::A5 << 2 << 5;
        // A sticker starting at 10 mm would end at 73 mm, past the printable 69, yet one column is
        // still given, so the grid does not drop to zero.
        QTest::newRow("A7: smaller than a sticker") << QPageSize::A7 << 1 << 2;
    }
    void grid_arithmetic()
    {
        QFETCH(QPageSize::PageSizeId, paper);
        QFETCH(int, columns);
        QFETCH(int, rows);
        QPrinter printer(QPrinter::HighResolution);
        // PDF output takes the paper sizes as set, without needing a real printer that supports
        // them.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageSize(QPageSize(paper));
        printer.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
        const StickerGrid g = sticker_grid_for(printer);
        QCOMPARE(g.columns, columns);
        QCOMPARE(g.rows, rows);
        // Device dots per millimetre, the unit in which the grid is returned.
        const double mm = printer.resolution() / 25.4;
        // The paint rectangle's corner: the 5 mm margins (Qt keeps them to a whole point).
        QVERIFY(std::abs(g.x0 - 5 * mm) < 0.2 * mm && std::abs(g.y0 - 5 * mm) < 0.2 * mm);
        // Sticker plus gap gives the steps of 66 and 36 mm on which expected_name_centre_mm() and
        // scan_stickers() are built.
        QVERIFY(std::abs(g.w - 63 * mm) < 0.01 && std::abs(g.h - 33 * mm) < 0.01
            && std::abs(g.gap - 3 * mm) < 0.01);
    }

    void letter_sheet_positions()
    {
        // 22 stickers on US Letter: 21 on the first page, the first one 10 mm from the left and top edges.
        const QString path = QDir::current().filePath("letter.pdf");
        {
            // The painter is declared after the printer and so destroyed first, and both are gone
            // at the end of the scope. The PDF is complete only then, so reading it has to wait
            // until after the closing brace.
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFileName(path);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setPageSize(QPageSize(QPageSize::Letter));
            printer.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
            QPainter painter(&printer);
            std::vector<StickerLabel> labels(22, StickerLabel { "Kiwi", 1.0, "K-22" });
            draw_stickers(painter, printer, labels);
        }
        const auto pages = read_pdf(path);
        QCOMPARE(int(pages.size()), 2);
        // 215.9 mm is 612 points; A4 at about 595 would be well outside the tolerance.
        QVERIFY(std::abs(pages[0].size.width() - 215.9 * PT_PER_MM) < 1);
        QCOMPARE(pages[0].count("Kiwi"), 21);
        QCOMPARE(pages[1].count("Kiwi"), 1);
        const QRectF first = pages[0].boxes("Kiwi").front();
        // The same position as on A4, because the layout is measured from the top-left corner and
        // not centred on the paper.
        const QPointF e = expected_name_centre_mm(0, 0) * PT_PER_MM;
        QVERIFY(std::abs(first.center().x() - e.x()) < PT_PER_MM
            && std::abs(first.center().y() - e.y()) < PT_PER_MM);
    }

    void prints_on_configured_queue()
    {
        test::set_store_settings({ { "receipt_printer_name", OFFICE } });
        BarcodeStickerWindow w(admin_);
        set_copies(w, "Beta", 2);
        // Clears an earlier capture, so that the pages read below can come only from this job.
        QFile::remove(test::captured_pdf(OFFICE));
        // Noted before printing, so that the new job can be told from older ones on the same
        // queue.
        const QStringList before = test::finished_jobs(OFFICE);
        w.print_button()->click();
        QCOMPARE(prompts().last().title, QStringLiteral("Printed"));
        QCOMPARE(prompts().last().text, QStringLiteral("Sent 2 sticker(s) to the printer."));
        // The click returns once the job is handed over, so the captured output is read only after
        // the job has gone through the queue.
        QVERIFY(!test::wait_for_new_job(OFFICE, before).isEmpty());
        const auto pages = read_pdf(test::captured_pdf(OFFICE));
        QCOMPARE(int(pages.size()), 1);
        // The queue's own paper: A4.
        QVERIFY(std::abs(pages[0].size.width() - 210 * PT_PER_MM) < 1.5);
        QVERIFY(std::abs(pages[0].size.height() - 297 * PT_PER_MM) < 1.5);
        QCOMPARE(pages[0].count("Beta"), 2);
        // Two entries after trimming: the bars survive the print path, and the rest of the sheet
        // is empty.
        QCOMPARE(scan_stickers(test::captured_pdf(OFFICE)).front(),
            (QStringList { "4006381333931", "4006381333931" }));
    }

    void printer_problems()
    {
        BarcodeStickerWindow w(admin_);
        set_copies(w, "Alpha", 1);
        // Changed after the window was built and still effective, so the setting has to be read at
        // print time and not kept from construction.
        test::set_store_settings({ { "receipt_printer_name", "Gone_Printer" } });
        w.print_button()->click();
        QCOMPARE(prompts().last().kind, QStringLiteral("critical"));
        QCOMPARE(prompts().last().title, QStringLiteral("Printer Problem"));
        QCOMPARE(
            prompts().last().text, QStringLiteral("Printer 'Gone_Printer' is not installed or is offline."));
        // Asked every time and cancelled: nothing printed, nothing said.
        test::set_store_settings({ { "receipt_printer_name", ASK_EVERY_TIME_VALUE } });
        const QStringList before = test::finished_jobs(OFFICE);
        prompts().clear();
        w.print_button()->click();
        // The one call is the print dialog; an error or a "Printed" message would make it two.
        QCOMPARE(int(prompts().calls.size()), 1);
        QCOMPARE(prompts().last().kind, QStringLiteral("dialog"));
        QCOMPARE(test::finished_jobs(OFFICE), before);
        // Completes the check above, since a job still waiting in the queue would not be among the
        // finished ones.
        QVERIFY(!test::has_pending_jobs(OFFICE));
    }

private:
    // A value of the printer setting that stands for the print dialog instead of naming a queue.
    static inline const QString ASK_EVERY_TIME_VALUE = QStringLiteral("__ask__");
    // Owns the folder that serves as current directory and deletes it when destroyed, so it has to
    // live as long as the tests run.
    std::unique_ptr<QTemporaryDir> tmp_;
    // Loaded again in set_up() for every test and handed to each window as its user.
    User admin_;
};

POS_NEEDS_CUPS_MAIN(TestBarcodeStickerWindow)

#include "test_barcode_sticker_window.moc"
