/*
 * Tests the product grid of the sale screen and the tiles it is made of. The grid cases seed the
 * database first, because the grid reads its products when it is populated or filtered, then drive
 * it by resizing, scrolling or filtering and read the outcome back from its tiles. A resize
 * changes the columns only once a timer has run out, and further tiles appear while events are
 * handled, so those cases run the event loop before they check. The tile cases fill a product in
 * memory and hand it straight to a tile, with no grid involved.
 */
#include "core/db/database.h"
#include "core/sales/catalog_query.h"
#include "services/theme.h"
#include "support/look.h"
#include "support/seed.h"
#include "support/ui_case.h"
#include "ui/sale/eliding_label.h"
#include "ui/sale/payment_panel.h"
#include "ui/sale/product_grid.h"
#include "ui/sale/product_tile.h"
#include "ui/sale/sale_window.h"

#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

using namespace pos;
using pos::ui::ProductGrid;
using pos::ui::ProductTile;

namespace {

// Resizes the grid so that its visible area is `width` wide and waits for the reflow.
void set_visible_width(ProductGrid& grid, int width)
{
    // The frame and a scroll bar take room from the grid, so the outer width is corrected by the
    // gap between the wanted and the present visible width: a grid 900 wide that shows 898 is
    // resized to 382 to show 380. A correction can itself make a scroll bar come or go, hence up
    // to three tries.
    for (int i = 0; i < 3 && grid.viewport()->width() != width; ++i) {
        grid.resize(grid.width() + width - grid.viewport()->width(), grid.height());
        // Lets layout and scroll bar changes settle, so that the next pass reads the visible width
        // that really came out.
        QCoreApplication::processEvents();
    }
    // The columns are still the old ones until the timer has fired. A timeout here returns from
    // this helper only, not from the test that called it, so the caller compares the width again
    // itself.
    QTRY_VERIFY(!grid.reflow_timer()->isActive());
}

QList<qint64> shown_ids(const ProductGrid& grid)
{
    // The ids stay in tile order, so a comparison with a query result checks the order as well as
    // the contents.
    QList<qint64> ids;
    for (int i = 0; i < grid.tile_count(); ++i)
        ids << grid.tile(i)->product_id();
    return ids;
}

// Every shown tile sits at row i / columns, column i % columns.
bool placed_in_order(const ProductGrid& grid)
{
    for (int i = 0; i < grid.tile_count(); ++i) {
        // A tile that is not in the layout gives index -1. getItemPosition() then leaves row and
        // column at -1, which can match no expected place, so the function returns false.
        const int index = grid.grid_layout()->indexOf(grid.tile(i));
        int row = -1, column = -1, rs = 0, cs = 0;
        grid.grid_layout()->getItemPosition(index, &row, &column, &rs, &cs);
        // With two columns, tile 3 belongs at row 3 / 2 = 1 and column 3 % 2 = 1. A grid without
        // tiles passes, which is why callers compare the tile count too.
        if (row != i / grid.grid_columns() || column != i % grid.grid_columns()) return false;
    }
    return true;
}

} // namespace

// The cases compare exact tile counts without removing anything they added, so they depend on the
// base class starting each case, and each data row, with no products.
class TestSaleGrid : public test::UiCase {
    Q_OBJECT
private Q_SLOTS:
    void reflow_follows_the_visible_width_data()
    {
        // Qt Test pairs this function with the test of the same name by the _data suffix, and
        // QFETCH finds the columns by these strings; renaming one side alone breaks the link.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // The rows agree with whole-number division of the visible width by 190, but never less
        // than one column: 380 / 190 = 2, 600 / 190 = 3, 760 / 190 = 4, while 189 / 190 = 0
        // becomes 1.
        QTest::newRow("380") << 380 << 2;
        QTest::newRow("189") << 189 << 1;
        QTest::newRow("190") << 190 << 1;
        QTest::newRow("600") << 600 << 3;
        QTest::newRow("760") << 760 << 4;
    }
    void reflow_follows_the_visible_width()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        for (int i = 0; i < 5; ++i)
            test::add_product({ .name = QStringLiteral("P%1").arg(i) });
        ProductGrid grid;
        grid.resize(900, 1000); // tall enough for one column of five without a scroll bar
        grid.populate_grid();
        QCOMPARE(grid.grid_columns(), 3); // before the first reflow
        grid.show();
        // The first showing starts a reflow of its own. It has to be over before the width is
        // changed, or the wait in the helper could be ended by the wrong one.
        QTRY_VERIFY(!grid.reflow_timer()->isActive());
        set_visible_width(grid, width);
        // Proves that the helper reached the wanted width; without this a wrong column count could
        // merely come from a wrong width.
        QCOMPARE(grid.viewport()->width(), width);
        QCOMPARE(grid.grid_columns(), columns);
        QCOMPARE(grid.tile_count(), 5);
        QVERIFY(placed_in_order(grid));
    }

    // A burst of resize events must lead to one rearrangement after the last of them, not one per
    // event. The test catches the grid between the two moments: timer running, columns still old.
    void reflow_waits_for_the_resizing_to_stop()
    {
        test::add_product({ .name = QStringLiteral("Only") });
        ProductGrid grid;
        grid.resize(600, 400);
        grid.show();
        QTRY_VERIFY(!grid.reflow_timer()->isActive());
        // Single shot at 120 ms means the delay runs once after it is started and does not repeat
        // while the grid stands still.
        QCOMPARE(grid.reflow_timer()->interval(), 120);
        QVERIFY(grid.reflow_timer()->isSingleShot());
        grid.resize(300, 400);
        // Delivers the resize event that starts the timer, in far less time than the timer needs
        // to run out.
        QCoreApplication::processEvents();
        QVERIFY(grid.reflow_timer()->isActive());
        // At 300 px there is room for one column only, yet the three from the 600 px width must
        // stay until the timer fires.
        QCOMPARE(grid.grid_columns(), 3);
        QTRY_COMPARE(grid.grid_columns(), 1);
    }

    // Only a first page is made; scrolling to the end makes the rest, in query order and placement.
    void tiles_are_made_as_the_grid_scrolls()
    {
        // 37 and 240 share no factor, so (i * 37) % 240 gives each number from 0 to 239 exactly
        // once but out of order: i = 1 makes "Item 037" and i = 7 makes "Item 019". Products are
        // thus stored in another order than their names, and a grid that showed them in order of
        // insertion would be found out. The zero padding makes text order equal number order.
        const int total = 240;
        for (int i = 0; i < total; ++i)
            test::add_product(
                { .name = QStringLiteral("Item %1").arg((i * 37) % total, 3, 10, QLatin1Char('0')) });
        ProductGrid grid;
        grid.resize(600, 400);
        grid.populate_grid();
        grid.show();
        QTRY_VERIFY(!grid.reflow_timer()->isActive());
        QCoreApplication::processEvents();
        // Kept for the search further down, which may not show more tiles than this.
        const int first_page = grid.tile_count();
        // At least four rows of three, but under a quarter of the 240 products. The bounds are
        // loose because the number depends on how many rows the window height takes.
        QVERIFY2(first_page >= 3 * 4 && first_page < 60, qPrintable(QString::number(first_page)));
        QVERIFY(!grid.all_loaded());

        // Jumping to the end asks for more tiles, which moves the end further down, so the jump is
        // repeated. The limit of 100 turns a grid that stops loading into a failed check instead
        // of an endless loop.
        for (int guard = 0; guard < 100 && !grid.all_loaded(); ++guard) {
            grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
            QCoreApplication::processEvents();
        }
        QVERIFY(grid.all_loaded());
        QCOMPARE(grid.tile_count(), total);
        Session s = get_session();
        // The reference is the grid's own query, asked for all 240 rows at once. Pages that
        // overlap, skip a product or arrive out of order would give a different list.
        QList<qint64> expected;
        for (const Product& p : query_grid_products(s, std::nullopt, QString(), 0, total))
            expected << p.id;
        QCOMPARE(shown_ids(grid), expected);
        QVERIFY(placed_in_order(grid));

        // A new search starts from the top with one page again, reusing tiles for the new products.
        grid.set_filter(std::nullopt, QStringLiteral("Item 1"));
        // The grid was scrolled to its end before, so a kept scroll position would show here.
        QCOMPARE(grid.verticalScrollBar()->value(), 0);
        // "Item 1" matches the 100 names from "Item 100" to "Item 199", more than a first page
        // holds, so a grid that loaded the whole result at once would fail.
        QVERIFY(grid.tile_count() <= first_page);
        QCOMPARE(grid.tile(0)->name_label()->text(), QStringLiteral("Item 100"));
        // Counts tiles that would be visible if the grid is; a tile that was hidden earlier and
        // then reused must have been shown again.
        for (int i = 0; i < grid.tile_count(); ++i)
            QVERIFY(grid.tile(i)->isVisibleTo(&grid));
    }

    // However tall or wide the window, every product can be reached: rows that leave no scroll bar are
    // followed by more until the grid scrolls or all are shown.
    void every_product_is_reachable_at_every_size_data()
    {
        QTest::addColumn<QSize>("size");
        // The tall and the large window are the hard cases: a first page may end before the
        // visible area does, and without a scroll range the user could not ask for more.
        QTest::newRow("1200 x 1920") << QSize(1200, 1920);
        QTest::newRow("1300 x 1300") << QSize(1300, 1300);
        QTest::newRow("1024 x 768") << QSize(1024, 768);
    }
    void every_product_is_reachable_at_every_size()
    {
        QFETCH(QSize, size);
        const int total = 300;
        for (int i = 0; i < total; ++i)
            test::add_product({ .name = QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0')) });
        // The whole window is used because its panels leave the grid only part of the width and
        // height, which decides how many rows a page needs.
        ui::SaleWindow w(test::get_user_by_name(QStringLiteral("Admin")));
        w.resize(size);
        w.show();
        ProductGrid* grid = w.product_grid();
        QTRY_VERIFY(!grid->reflow_timer()->isActive());
        QCoreApplication::processEvents();
        // One of the two must hold once the window has settled: nothing is left to load, or there
        // is something to scroll. The number of tiles is printed on failure.
        QVERIFY2(grid->all_loaded() || grid->verticalScrollBar()->maximum() > 0,
            qPrintable(QString::number(grid->tile_count())));
        for (int guard = 0; guard < 100 && !grid->all_loaded(); ++guard) {
            grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
            QCoreApplication::processEvents();
        }
        QCOMPARE(grid->tile_count(), total);
    }

    void filter_by_category_and_search()
    {
        const qint64 drinks = test::add_category(QStringLiteral("Drinks"));
        test::add_product({ .name = QStringLiteral("Apple Juice"), .category_id = drinks });
        test::add_product({ .name = QStringLiteral("Apple Pie") });
        test::add_product({ .name = QStringLiteral("Orange Juice"), .category_id = drinks });
        ProductGrid grid;
        // Category and search text must both match: "Apple Pie" has the word but not the category,
        // "Orange Juice" the category but not the word. No populate_grid() call is needed, since
        // set_filter() fills the grid itself.
        grid.set_filter(drinks, QStringLiteral("apple"));
        QCOMPARE(grid.tile_count(), 1);
        QCOMPARE(grid.tile(0)->name_label()->text(), QStringLiteral("Apple Juice"));
        // An empty search text matches any name, so both drinks are back.
        grid.set_filter(drinks, QString());
        QCOMPARE(grid.tile_count(), 2);
        // No category and a text in capitals: the two apple products are found whatever the case
        // of the letters.
        grid.set_filter(std::nullopt, QStringLiteral("APPLE"));
        QCOMPARE(grid.tile_count(), 2);
        // An index past the last shown tile gives null, so callers can test the pointer instead of
        // the count.
        QVERIFY(!grid.tile(2));
    }

    void tile_shows_its_product()
    {
        Product p;
        p.id = 42;
        p.name = QStringLiteral("Olive Oil 1 l");
        p.sale_price = 1234.5;
        // Stock 2.5 is below the reorder level of 5, which is what turns the stock text red below.
        p.stock_qty = 2.5;
        p.reorder_level = 5;
        p.discount_percent = 12.5;
        p.sell_by_amount = true;
        // One volume tier is enough to bring up the bulk badge; the amount badge depends on
        // sell_by_amount alone.
        p.volume_tiers.push_back({ 1, 42, 5, 1100 });
        ProductTile tile(p);
        QCOMPARE(tile.objectName(), QStringLiteral("productTile"));
        QCOMPARE(tile.cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(tile.minimumSize(), QSize(170, 120));
        QCOMPARE(tile.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(tile.name_label()->text(), p.name);
        QCOMPARE(tile.name_label()->toolTip(), p.name);
        QCOMPARE(tile.name_label()->maximumHeight(), 40);
        QCOMPARE(tile.name_label()->textFormat(), Qt::PlainText);
        // The tile is never shown here, so isVisible() would be false for any badge. isHidden()
        // tells whether the badge itself was switched off.
        QVERIFY(!tile.bulk_badge()->isHidden());
        QCOMPARE(tile.bulk_badge()->text(), QStringLiteral("Bulk"));
        QVERIFY(!tile.amount_badge()->isHidden());
        QCOMPARE(tile.amount_badge()->text(), QStringLiteral("By amt"));
        QCOMPARE(tile.stock_label()->text(), QStringLiteral("Stock: 2.5"));
        QCOMPARE(test::shown_text_colour(tile.stock_label()), QStringLiteral("#dc2626"));
        QCOMPARE(tile.price_label()->text(), QStringLiteral("Price: Rs. 1,234.50"));
        QCOMPARE(tile.discount_label()->text(), QStringLiteral("Disc: 12.5%"));
        QVERIFY(!tile.has_picture());

        // Reused for a plain product: nothing of the first one stays.
        Product plain;
        plain.id = 43;
        plain.name = QStringLiteral("Salt");
        plain.sale_price = 5;
        plain.stock_qty = 5;
        plain.reorder_level = 5; // at the reorder level: red
        tile.set_product(plain);
        QCOMPARE(tile.product_id(), 43);
        QVERIFY(tile.bulk_badge()->isHidden());
        QVERIFY(tile.amount_badge()->isHidden());
        QVERIFY(tile.discount_label()->isHidden());
        QCOMPARE(test::shown_text_colour(tile.stock_label()), QStringLiteral("#dc2626"));
        // One above the reorder level gives the grey colour. Together with the check before, this
        // fixes the limit: red when stock is at or below the level, 5 <= 5, and grey from there
        // on, 6 > 5.
        plain.stock_qty = 6;
        tile.set_product(plain);
        QCOMPARE(test::shown_text_colour(tile.stock_label()), QStringLiteral("#667085"));
    }

    // Markup in a name is shown as typed: it cannot make a bold name or hide part of it.
    void tile_shows_markup_as_typed()
    {
        Product p;
        p.id = 7;
        p.name = QStringLiteral("<b>Bold</b> & \"Co\" <script>x</script>");
        p.sale_price = 1;
        ProductTile tile(p);
        tile.resize(220, 140);
        // With automatic format detection Qt would take this name for rich text and render the
        // tags, so the format must stay fixed to plain text.
        QCOMPARE(tile.name_label()->textFormat(), Qt::PlainText);
        // Wrapped into lines, every character as typed.
        QCOMPARE(tile.name_label()->text().replace(QLatin1Char('\n'), QLatin1Char(' ')), p.name);
    }

    // A name too long for the tile's 40 px of name ends in an ellipsis, also when it is one word longer than
    // the line or a short word squeezed by both badges; every shown line fits the label, the tooltip keeps
    // the name whole.
    void long_names_elide_within_their_space_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("badges");
        QTest::newRow("many words")
            << "Extra Virgin Cold Pressed Olive Oil from the Hills of the Old Valley 5 l" << 200 << false;
        // Without a space there is no word boundary to wrap at, so the check for a second line is
        // skipped for this name.
        QTest::newRow("one long word") << "Supercalifragilisticexpialidocious" << 200 << false;
        QTest::newRow("long word then more") << "Supercalifragilisticexpialidocious Soap Bar" << 200 << false;
        QTest::newRow("beside two badges") << "Bananas" << 170 << true;
        QTest::newRow("three lines' worth")
            << "Aloe Vera Moisturising Hand and Body Lotion Family Pack 750 ml" << 228 << false;
    }
    void long_names_elide_within_their_space()
    {
        QFETCH(QString, name);
        QFETCH(int, width);
        QFETCH(bool, badges);
        // The style sheet can change fonts and padding, and with them the room for the name, so
        // the sizes are measured with a real theme in force.
        qApp->setStyleSheet(get_stylesheet(QStringLiteral("dark")));
        Product p;
        p.id = 9;
        p.name = name;
        p.sale_price = 1;
        p.sell_by_amount = badges;
        if (badges) p.volume_tiers.push_back({ 1, 9, 5, 0.9 });
        ProductTile tile(p);
        tile.resize(width, 140);
        // Style and layout are settled when the tile is shown; before that, the label's font and
        // width need not be the final ones.
        tile.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tile));
        ui::ElidingLabel* label = tile.name_label();
        QCOMPARE(label->toolTip(), name);
        QCOMPARE(label->full_text(), name);
        // U+2026 is the single ellipsis character, not three full stops.
        QVERIFY2(label->text().contains(QChar(0x2026)), qPrintable(label->text()));
        // Wrapped at word boundaries onto the second line where there is one.
        if (name.contains(QLatin1Char(' '))) QCOMPARE(label->text().count(QLatin1Char('\n')), 1);
        // 40 is the label's maximum height, so a text that needs more would be cut off at the
        // bottom.
        QVERIFY(label->heightForWidth(label->width()) <= 40);
        const QFontMetrics fm(label->font());
        for (const QString& line : label->text().split(QLatin1Char('\n')))
            QVERIFY2(fm.horizontalAdvance(line) <= label->contentsRect().width(), qPrintable(line));
        // At every width the name keeps to its two lines.
        for (int w = 170; w <= 420; ++w) {
            // The tile is already visible, so resize() lays it out at once and the label can be
            // read without running the event loop. No ellipsis is demanded here, as a name may fit
            // whole at the larger widths.
            tile.resize(w, 140);
            QVERIFY2(label->heightForWidth(label->width()) <= 40, qPrintable(QString::number(w)));
            for (const QString& line : label->text().split(QLatin1Char('\n')))
                QVERIFY2(fm.horizontalAdvance(line) <= label->contentsRect().width(),
                    qPrintable(
                        QStringLiteral("%1 at %2: %3 px").arg(line).arg(w).arg(fm.horizontalAdvance(line))));
        }
        // A short name is shown whole.
        p.name = QStringLiteral("Tea");
        // The same tile is reused, so the shortened text of the long name must give way
        // completely.
        tile.set_product(p);
        QCOMPARE(label->text(), QStringLiteral("Tea"));
        // The style sheet belongs to the application, not to the tile, and would otherwise carry
        // over into the cases that follow.
        qApp->setStyleSheet(QString());
    }

    void tile_picture_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("shown");
        QTest::newRow("wide picture") << "wide" << true;
        // No file is written for this kind, so the path leads nowhere.
        QTest::newRow("missing file") << "missing" << false;
        QTest::newRow("not an image") << "text" << false;
    }
    void tile_picture()
    {
        QFETCH(QString, kind);
        QFETCH(bool, shown);
        const QString path = app().path(QStringLiteral("pic.png"));
        if (kind == QLatin1String("wide")) {
            QImage img(300, 100, QImage::Format_RGB32);
            img.fill(Qt::red);
            QVERIFY(img.save(path));
        } else if (kind == QLatin1String("text")) {
            // The file has the ending of a picture but holds plain text. It is closed at the end
            // of this block, so its contents are on disk before the tile reads them.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a picture");
        }
        Product p;
        p.id = 1;
        p.name = QStringLiteral("Pictured");
        p.image_path = path;
        ProductTile tile(p);
        // The tile without a picture is 120 high at least. The added height depends on the path
        // alone, so a picture that fails to load does not change the tile's size.
        QCOMPARE(tile.minimumHeight(), 150); // a path is set, whether or not it loads
        QCOMPARE(tile.has_picture(), shown);
        // The picture is scaled down with its proportions kept: 300 x 100 divided by 5 is 60 x 20.
        if (shown) QCOMPARE(tile.picture_label()->pixmap().size(), QSize(60, 20));
    }

    void tile_reports_a_press_not_a_release()
    {
        Product p;
        p.id = 9;
        p.name = QStringLiteral("Tap me");
        ProductTile tile(p);
        tile.resize(180, 120);
        tile.show();
        QSignalSpy spy(&tile, &ProductTile::clicked);
        // The right button is used on purpose: a press counts whichever of the two buttons it
        // comes from, and the signal carries the product id.
        QTest::mousePress(&tile, Qt::RightButton, {}, QPoint(20, 20));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toLongLong(), 9);
        // The count must stay at one, or a single tap would add the product twice.
        QTest::mouseRelease(&tile, Qt::RightButton, {}, QPoint(20, 20));
        QCOMPARE(spy.count(), 1);
    }
};

// Supplies main() for this test program. The class with Q_OBJECT is declared in a source file and
// not in a header, so the moc output has to be included after it.
QTEST_MAIN(TestSaleGrid)
#include "test_sale_grid.moc"
