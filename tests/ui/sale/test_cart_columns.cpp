#include "services/theme.h"
#include "support/seed.h"
#include "support/ui_case.h"
#include "ui/sale/sale_window.h"
#include "ui/sale/totals_panel.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableWidget>
#include <QtTest>

using namespace pos;
using pos::ui::SaleWindow;

// The cart's Unit and Total columns are sized from one measured cell; they must come out exactly as
// wide as sizing from every cell would make them, in either look, growing and shrinking with the cart.
class TestCartColumns : public test::UiCase {
    Q_OBJECT
    void set_up() override { admin_ = test::get_user_by_name(QStringLiteral("Admin")); }

private Q_SLOTS:
    void columns_fit_their_widest_amount_data()
    {
        QTest::addColumn<QString>("look");
        QTest::newRow("no sheet") << QString();
        QTest::newRow("dark") << QStringLiteral("dark");
        QTest::newRow("light") << QStringLiteral("light");
    }
    void columns_fit_their_widest_amount()
    {
        QFETCH(QString, look);
        if (!look.isEmpty()) qApp->setStyleSheet(get_stylesheet(look));
        const qint64 gum = test::add_product({ .name = QStringLiteral("Gum"), .sale_price = 5 });
        // The widest amounts sit in a middle row, so neither the first nor the last row decides.
        const qint64 caviar
            = test::add_product({ .name = QStringLiteral("Caviar"), .sale_price = 123456.78 });
        const qint64 tea = test::add_product({ .name = QStringLiteral("Tea"), .sale_price = 11.11 });
        SaleWindow w(admin_);
        w.resize(1280, 760);
        w.show();
        QTableWidget* table = w.totals_panel()->cart_table();

        // Takes the width the window chose, lets Qt resize the column and compares the two. When
        // they agree the column is left as it was, so the next check still sees the window's own
        // sizing. QVERIFY2 returns only from the lambda: a failure is recorded, but the later
        // steps still run.
        auto expect_fitted = [&](const char* when) {
            for (int c : { 2, 3 }) {
                const int fitted = table->columnWidth(c);
                table->resizeColumnToContents(c);
                QVERIFY2(table->columnWidth(c) == fitted,
                    qPrintable(QStringLiteral("%1, column %2: %3 instead of %4")
                                   .arg(QLatin1String(when))
                                   .arg(c)
                                   .arg(fitted)
                                   .arg(table->columnWidth(c))));
            }
        };

        w.add_product_id_to_cart(gum);
        expect_fitted("one cheap line"); // the header decides
        // This call and the eight in the loop raise one line to quantity 9, as repeated products
        // share a row: 9 * 123,456.78 = 1,111,111.02 in row 1.
        w.add_product_id_to_cart(caviar);
        for (int i = 0; i < 8; ++i)
            w.add_product_id_to_cart(caviar);
        w.add_product_id_to_cart(tea);
        QCOMPARE(table->item(1, 3)->text(), QStringLiteral("Rs. 1,111,111.02"));
        expect_fitted("a dear line in the middle");

        // Taking out the widest row shows that the width is measured afresh and not merely kept at
        // its largest value so far.
        table->selectRow(1);
        w.remove_selected_line();
        QCOMPARE(table->rowCount(), 2);
        expect_fitted("after the dear line is removed");

        // Switches to a different look than the row began with: dark loses its sheet, the other
        // two become dark. Text and padding may then measure differently, so a width remembered
        // from the old style would be wrong after refresh_all().
        qApp->setStyleSheet(
            look == QLatin1String("dark") ? QString() : get_stylesheet(QStringLiteral("dark")));
        w.refresh_all();
        expect_fitted("after the look changed");
    }

    // Prices in the millions on the screens shops have: the Item column keeps about ten characters and
    // the amounts take a smaller font, whole, without the table scrolling sideways; cheap lines keep the
    // table's own font.
    void item_column_keeps_ten_characters_data()
    {
        QTest::addColumn<QString>("look");
        QTest::addColumn<QSize>("size");
        for (const QString& look : { QStringLiteral("dark"), QStringLiteral("light") }) {
            QTest::newRow(qPrintable(look + QStringLiteral(" 1280x760"))) << look << QSize(1280, 760);
            QTest::newRow(qPrintable(look + QStringLiteral(" 1024x768"))) << look << QSize(1024, 768);
            QTest::newRow(qPrintable(look + QStringLiteral(" 1920x1080"))) << look << QSize(1920, 1080);
        }
    }
    void item_column_keeps_ten_characters()
    {
        QFETCH(QString, look);
        QFETCH(QSize, size);
        qApp->setStyleSheet(get_stylesheet(look));
        const qint64 gold
            = test::add_product({ .name = QStringLiteral("Gold Bar 1 kg"), .sale_price = 1234567.89 });
        const qint64 gum = test::add_product({ .name = QStringLiteral("Gum"), .sale_price = 5 });
        SaleWindow w(admin_);
        w.resize(size);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        ui::TotalsPanel* panel = w.totals_panel();
        QTableWidget* table = panel->cart_table();
        w.add_product_id_to_cart(gum);
        QCOMPARE(panel->amount_point_size(), table->font().pointSizeF());

        for (int i = 0; i < 12; ++i)
            w.add_product_id_to_cart(gold);
        QCOMPARE(table->item(1, 3)->text(), QStringLiteral("Rs. 14,814,814.68"));
        QTest::qWait(50);
        const QHeaderView* header = table->horizontalHeader();
        int sum = 0;
        for (int c = 0; c < 4; ++c)
            sum += header->sectionSize(c);
        QVERIFY2(sum <= table->viewport()->width(),
            qPrintable(QStringLiteral("%1 of %2").arg(sum).arg(table->viewport()->width())));
        QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
        const int ten = QFontMetrics(table->font()).averageCharWidth() * 10;
        QVERIFY2(table->columnWidth(0) >= ten, qPrintable(QString::number(table->columnWidth(0))));
        // The amounts are shown whole in their font.
        for (int c : { 2, 3 }) {
            for (int r = 0; r < table->rowCount(); ++r)
                QVERIFY(
                    table->columnWidth(c) >= table->sizeHintForIndex(table->model()->index(r, c)).width());
        }
        QVERIFY(panel->amount_point_size() <= table->font().pointSizeF());
        // Where the window has room the panel takes more width, up to its maximum, before the font shrinks.
        if (size.width() >= 1280) QCOMPARE(panel->width(), panel->maximumWidth());

        // Back to cheap lines: the table's own font again.
        table->selectRow(1);
        w.remove_selected_line();
        QCOMPARE(panel->amount_point_size(), table->font().pointSizeF());
        QVERIFY(!table->item(0, 3)->data(Qt::FontRole).isValid());
    }

private:
    User admin_;
};

int main(int argc, char** argv)
{
    test::use_offscreen_screen(1920, 1080);
    QApplication app(argc, argv);
    TestCartColumns test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_cart_columns.moc"
