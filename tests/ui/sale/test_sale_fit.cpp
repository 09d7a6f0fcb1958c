// The sale screen on small screens: its minimum size fits, and no control is pushed outside the window.
#include "services/theme.h"
#include "support/seed.h"
#include "support/ui_case.h"
#include "ui/sale/payment_panel.h"
#include "ui/sale/product_grid.h"
#include "ui/sale/product_tile.h"
#include "ui/sale/sale_window.h"
#include "ui/sale/totals_panel.h"
#include "ui/shell/main_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace pos;

namespace {

// Scrolled content may extend beyond its viewport; the viewport itself is checked.
bool scrolled(const QWidget* w)
{
    // Qt gives the viewport of its scroll areas this object name. The walk starts at the parent,
    // so a viewport doesn't count as scrolled itself unless it sits inside another one.
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (p->objectName() == QLatin1String("qt_scrollarea_viewport")) return true;
    return false;
}

// Names of visible widgets whose rectangle leaves `window`'s.
QStringList outside(QWidget* window)
{
    // An empty list means that everything fits; otherwise each entry names the widget with its
    // position and size for the failure message.
    QStringList out;
    const QRect bounds = window->rect();
    for (QWidget* child : window->findChildren<QWidget*>()) {
        // Hidden widgets take no room, and a child that is a window of its own is not laid out
        // inside this one.
        if (!child->isVisibleTo(window) || child->isWindow()) continue;
        if (scrolled(child)) continue;
        // A widget's own position is relative to its parent, so it is converted to the window's
        // coordinates before the rectangles are compared.
        const QRect r(child->mapTo(window, QPoint(0, 0)), child->size());
        if (!bounds.contains(r))
            out << QStringLiteral("%1 %2 at %3,%4 %5x%6")
                       .arg(QString::fromLatin1(child->metaObject()->className()), child->objectName())
                       .arg(r.x())
                       .arg(r.y())
                       .arg(r.width())
                       .arg(r.height());
    }
    return out;
}

} // namespace

class TestSaleFit : public test::UiCase {
    Q_OBJECT
    void set_up() override
    {
        admin_ = test::get_user_by_name(QStringLiteral("Admin"));
        // A long store name and address in the top bar, beside the drawer button.
        {
            QFile ini(app().path(QStringLiteral("installation.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[store]\nname=Corner Market Wholesale and Retail Pharmacy\n");
        }
        test::set_store_settings({ { "address", QStringLiteral("Shop 12, Long Arcade Road") },
            { "city", QStringLiteral("Springfield") }, { "country", QStringLiteral("Pakistan") } });
        picture_ = app().path(QStringLiteral("tile.png"));
        QImage image(120, 90, QImage::Format_RGB32);
        image.fill(QColor(0x33, 0x99, 0x66));
        QVERIFY(image.save(picture_));
        // Long names in long categories, at prices whose amounts take the most room.
        for (int i = 0; i < 12; ++i) {
            const qint64 category
                = test::add_category(QStringLiteral("Household Cleaning Supplies and Laundry %1").arg(i));
            test::ProductSpec p;
            p.name = QStringLiteral("Aged Farmhouse Cheddar Cheese Extra Mature Block 500 g No. %1").arg(i);
            p.sale_price = 1234567.89 + i; // amounts in the millions in the cart
            p.category_id = category;
            // The first row of tiles with pictures: the tallest tiles there are.
            if (i < 8) p.image_path = picture_;
            products_.push_back(test::add_product(p));
        }
    }

private Q_SLOTS:
    // Every control stays inside the window; where it is asked for, the grid shows two whole rows of tiles
    // (the first row with pictures, the tallest tiles) above the compact payment panel.
    void fits_small_screens_data()
    {
        QTest::addColumn<QString>("look");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("sidebar");
        QTest::addColumn<bool>("two_rows");
        for (const QString& look : { QStringLiteral("dark"), QStringLiteral("light") }) {
            QTest::newRow(qPrintable(look + QStringLiteral(" 1024x768")))
                << look << QSize(1024, 768) << false << true;
            QTest::newRow(qPrintable(look + QStringLiteral(" 1366x768")))
                << look << QSize(1366, 768) << false << true;
            QTest::newRow(qPrintable(look + QStringLiteral(" 1366x768 sidebar")))
                << look << QSize(1366, 768) << true << true;
            QTest::newRow(qPrintable(look + QStringLiteral(" 1280x720 sidebar")))
                << look << QSize(1280, 720) << true << false;
        }
    }
    void fits_small_screens()
    {
        QFETCH(QString, look);
        QFETCH(QSize, size);
        QFETCH(bool, sidebar);
        QFETCH(bool, two_rows);
        qApp->setStyleSheet(get_stylesheet(look));
        ui::MainWindow window(admin_, [] {});
        window.nav_button(QStringLiteral("Sale (POS)"))->click();
        if (window.sidebar()->isHidden() == sidebar) window.toggle_sidebar();
        QCOMPARE(window.sidebar()->isHidden(), !sidebar);
        auto* sale = qobject_cast<ui::SaleWindow*>(window.current_screen());
        QVERIFY(sale);
        for (qint64 id : products_)
            sale->cart().emplace_back(test::get_product(id), 7.0);
        sale->refresh_all();
        sale->set_paid_text(QStringLiteral("200000000"));
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(200);

        const QSize min = window.minimumSizeHint().expandedTo(window.minimumSize());
        QVERIFY2(min.width() <= size.width() && min.height() <= size.height(),
            qPrintable(QStringLiteral("minimum %1x%2").arg(min.width()).arg(min.height())));
        QCOMPARE(window.size(), size);
        const QStringList off = outside(&window);
        QVERIFY2(off.isEmpty(), qPrintable(off.join(QStringLiteral("; "))));
        ui::PaymentPanel* pay = sale->payment_panel();
        QVERIFY(pay->compact());
        QVERIFY(pay->keypad_toggle()->isVisibleTo(&window));
        const std::vector<QWidget*> controls = { pay->paid_field(), pay->due_value(), pay->change_value(),
            pay->customer_box(), pay->pay_by_box(), pay->comment_field(), pay->discount_box(),
            pay->total_payable_label(), pay->discount_applied_label(), pay->cash_button(), pay->save_button(),
            pay->clear_button(), pay->complete_button(), pay->print_button(), pay->split_button() };
        for (QWidget* control : controls)
            QVERIFY(control->isVisibleTo(&window));
        for (QPushButton* b : pay->quick_cash_buttons())
            QVERIFY(b->isVisibleTo(&window));

        if (!two_rows) return;
        ui::ProductGrid* grid = sale->product_grid();
        const int columns = grid->grid_columns();
        QVERIFY(grid->tile_count() >= 2 * columns);
        QVERIFY(grid->tile(0)->has_picture());
        const int row_height = grid->tile(0)->height();
        QVERIFY(row_height >= ui::ProductTile::MIN_HEIGHT_WITH_PICTURE);
        QVERIFY2(grid->viewport()->height() >= 2 * row_height + ui::ProductGrid::TILE_SPACING,
            qPrintable(QStringLiteral("grid %1 px high, tiles %2 px")
                           .arg(grid->viewport()->height())
                           .arg(row_height)));
        for (int i = 0; i < 2 * columns; ++i) {
            const ui::ProductTile* tile = grid->tile(i);
            const QRect shown(tile->mapTo(grid->viewport(), QPoint(0, 0)), tile->size());
            QVERIFY2(grid->viewport()->rect().contains(shown), qPrintable(QString::number(i)));
        }
    }

    // Shown on a window too narrow for it beside the sale screen, the sidebar lies over the screen: the
    // window keeps its size, the cart, the totals and "Held Sales" stay in it, and a press beside the
    // sidebar hides it again. Where both fit, it stands beside the screen as before.
    void sidebar_never_widens_the_window_data()
    {
        QTest::addColumn<QString>("look");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("over");
        for (const QString& look : { QStringLiteral("dark"), QStringLiteral("light") }) {
            QTest::newRow(qPrintable(look + QStringLiteral(" 1024x768"))) << look << QSize(1024, 768) << true;
            QTest::newRow(qPrintable(look + QStringLiteral(" 1366x768")))
                << look << QSize(1366, 768) << false;
        }
    }
    void sidebar_never_widens_the_window()
    {
        QFETCH(QString, look);
        QFETCH(QSize, size);
        QFETCH(bool, over);
        qApp->setStyleSheet(get_stylesheet(look));
        ui::MainWindow window(admin_, [] {});
        window.nav_button(QStringLiteral("Sale (POS)"))->click();
        auto* sale = qobject_cast<ui::SaleWindow*>(window.current_screen());
        for (qint64 id : products_)
            sale->cart().emplace_back(test::get_product(id), 7.0);
        sale->refresh_all();
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.sidebar()->isHidden());
        sale->menu_button()->click();
        QTest::qWait(200);
        QVERIFY(!window.sidebar()->isHidden());
        QCOMPARE(window.size(), size);
        QCOMPARE(window.sidebar_over_content(), over);
        const QStringList off = outside(&window);
        QVERIFY2(off.isEmpty(), qPrintable(off.join(QStringLiteral("; "))));
        for (QWidget* w : std::vector<QWidget*> {
                 sale->held_sales_button(), sale->totals_panel(), sale->totals_panel()->cart_table() }) {
            const QRect r(w->mapTo(&window, QPoint(0, 0)), w->size());
            QVERIFY(r.left() >= window.sidebar()->width());
        }
        if (!over) {
            QCOMPARE(sale->mapTo(&window, QPoint(0, 0)).x(), window.sidebar()->width());
            return;
        }
        QCOMPARE(sale->width(), size.width());
        QCOMPARE(window.sidebar()->mapTo(&window, QPoint(0, 0)), QPoint(0, 0));
        QCOMPARE(window.sidebar()->height(), window.centralWidget()->height());
        QTest::mouseClick(
            window.window()->childAt(QPoint(size.width() - 300, size.height() / 2)), Qt::LeftButton);
        QVERIFY(window.sidebar()->isHidden());
        QVERIFY(!window.sidebar_over_content());
        QVERIFY(sale->payment_panel()->paid_field()->text() != QString());
        // Shown again from the menu button, it lies over the screen again.
        sale->menu_button()->click();
        QVERIFY(window.sidebar_over_content());
        QCOMPARE(window.size(), size);
    }

    // In the compact form the keypad unfolds over the screen from its button, types into the paid field
    // without taking the focus, and folds again.
    void compact_keypad_unfolds()
    {
        ui::MainWindow window(admin_, [] {});
        window.nav_button(QStringLiteral("Sale (POS)"))->click();
        auto* sale = qobject_cast<ui::SaleWindow*>(window.current_screen());
        window.resize(1024, 768);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ui::PaymentPanel* pay = sale->payment_panel();
        QTRY_VERIFY(pay->compact());
        QVERIFY(!pay->key_button(QStringLiteral("5"))->isVisibleTo(&window));
        sale->set_paid_text(QStringLiteral("0"));
        pay->paid_field()->setFocus();

        pay->keypad_toggle()->click();
        QVERIFY(pay->keypad_unfolded());
        for (QPushButton* key : pay->keypad_buttons()) {
            QVERIFY(key->isVisibleTo(&window));
            const QRect r(key->mapTo(&window, QPoint(0, 0)), key->size());
            QVERIFY(window.rect().contains(r));
        }
        // Over the grid, above the button.
        const QRect popup(pay->keypad_popup()->mapTo(&window, QPoint(0, 0)), pay->keypad_popup()->size());
        QVERIFY(popup.bottom() < pay->keypad_toggle()->mapTo(&window, QPoint(0, 0)).y());
        QTest::mouseClick(pay->key_button(QStringLiteral("5")), Qt::LeftButton);
        QTest::mouseClick(pay->key_button(QStringLiteral("0")), Qt::LeftButton);
        QCOMPARE(pay->paid_field()->text(), QStringLiteral("50"));
        QCOMPARE(QApplication::focusWidget(), pay->paid_field());

        pay->keypad_toggle()->click();
        QVERIFY(!pay->keypad_unfolded());
        // A tall window goes back to the keypad beside the quick cash.
        pay->keypad_toggle()->click();
        window.resize(1920, 1080);
        QTRY_VERIFY(!pay->compact());
        QVERIFY(!pay->keypad_unfolded());
        QVERIFY(!pay->keypad_toggle()->isVisibleTo(&window));
        QVERIFY(pay->key_button(QStringLiteral("5"))->isVisibleTo(&window));
        QVERIFY(pay->quick_cash_buttons().front()->isVisibleTo(&window));
    }

private:
    User admin_;
    std::vector<qint64> products_;
    QString picture_;
};

// Windows as large as the screens shops have, on a screen larger still: the main window keeps itself
// inside the screen it stands on.
int main(int argc, char** argv)
{
    test::use_offscreen_screen(1920, 1080);
    QApplication app(argc, argv);
    TestSaleFit test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_sale_fit.moc"
