// The sale screen on small screens: its minimum size fits, and no control is pushed outside the window.
#include "services/theme.h"
#include "support/app_fixture.h"
#include "support/scripted_prompts.h"
#include "support/seed.h"
#include "ui/sale/payment_panel.h"
#include "ui/sale/sale_window.h"
#include "ui/shell/main_window.h"

#include <QApplication>
#include <QFrame>
#include <QPushButton>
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

// Fills the sale screen with long names and wide amounts inside the real main window, gives that
// window a small screen's size and lists the controls that stick out. init() and cleanup() run
// around each combination of look and size.
class TestSaleFit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        app_ = std::make_unique<test::TempApp>();
        prompts_ = std::make_unique<test::ScriptedPrompts>();
        admin_ = test::get_user_by_name(QStringLiteral("Admin"));
        // Long names in long categories, at prices whose amounts take the most room.
        for (int i = 0; i < 12; ++i) {
            const qint64 category
                = test::add_category(QStringLiteral("Household Cleaning Supplies and Laundry %1").arg(i));
            test::ProductSpec p;
            p.name = QStringLiteral("Aged Farmhouse Cheddar Cheese Extra Mature Block 500 g No. %1").arg(i);
            // A different price for each product, from 1234.56 up to 1245.56.
            p.sale_price = 1234.56 + i;
            p.category_id = category;
            products_.push_back(test::add_product(p));
        }
    }
    void cleanup()
    {
        // The style sheet belongs to the application and not to the window, so it would otherwise
        // stay in force after the test.
        qApp->setStyleSheet(QString());
        prompts_.reset();
        app_.reset();
    }

    // Both looks are tried, as a style sheet can change fonts and margins and with them the
    // minimum size. The sidebar is opened only at the wider size.
    void fits_small_screens_data()
    {
        QTest::addColumn<QString>("look");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("sidebar");
        for (const QString& look : { QStringLiteral("dark"), QStringLiteral("light") }) {
            QTest::newRow(qPrintable(look + QStringLiteral(" 1024x768")))
                << look << QSize(1024, 768) << false;
            QTest::newRow(qPrintable(look + QStringLiteral(" 1280x720 sidebar")))
                << look << QSize(1280, 720) << true;
        }
    }
    void fits_small_screens()
    {
        QFETCH(QString, look);
        QFETCH(QSize, size);
        QFETCH(bool, sidebar);
        qApp->setStyleSheet(get_stylesheet(look));
        ui::MainWindow window(admin_, [] {});
        window.nav_button(QStringLiteral("Sale (POS)"))->click();
        // Toggles only when the state is wrong: isHidden() equal to `sidebar` means hidden though
        // wanted, or shown though not wanted.
        if (window.sidebar()->isHidden() == sidebar) window.toggle_sidebar();
        QCOMPARE(window.sidebar()->isHidden(), !sidebar);
        auto* sale = qobject_cast<ui::SaleWindow*>(window.current_screen());
        QVERIFY(sale);
        // Lines go straight into the cart, seven units each, for example 7 x 1234.56 = 8641.92.
        // This bypasses the screen's own way of adding, so refresh_all() must follow to show them.
        for (qint64 id : products_)
            sale->cart().emplace_back(test::get_product(id), 7.0);
        sale->refresh_all();
        sale->set_paid_text(QStringLiteral("200000"));
        window.resize(size);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Keeps handling events for a moment, so that layout changes still pending after the first
        // paint are done before anything is measured.
        QTest::qWait(200);

        // The larger of the layout's minimum and an explicitly set one, taken separately for width
        // and height.
        const QSize min = window.minimumSizeHint().expandedTo(window.minimumSize());
        QVERIFY2(min.width() <= size.width() && min.height() <= size.height(),
            qPrintable(QStringLiteral("minimum %1x%2").arg(min.width()).arg(min.height())));
        // Qt enlarges a window that is asked to go below its minimum, so the size is checked
        // before the positions, which mean something only at the size intended.
        QCOMPARE(window.size(), size);
        const QStringList off = outside(&window);
        QVERIFY2(off.isEmpty(), qPrintable(off.join(QStringLiteral("; "))));
    }

private:
    std::unique_ptr<test::TempApp> app_;
    std::unique_ptr<test::ScriptedPrompts> prompts_;
    User admin_;
    std::vector<qint64> products_;
};

QTEST_MAIN(TestSaleFit)
#include "test_sale_fit.moc"
