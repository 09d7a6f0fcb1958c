#include "support/look.h"
#include "support/seed.h"
#include "support/ui_case.h"
#include "ui/common/text_table_model.h"
#include "ui/inventory/inventory_window.h"
#include "ui/sale/eliding_label.h"
#include "ui/sale/product_grid.h"
#include "ui/sale/product_tile.h"
#include "ui/sale/sale_window.h"
#include "ui/sale/totals_panel.h"

#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

using namespace pos;

namespace {

// Names as a shop might type them, and as someone might type them on purpose.
const QString MARKUP_NAME = QStringLiteral("<h1>Big</h1> & <b>Bold</b>  Soap");

} // namespace

// Every tooltip that carries a name from the database shows the name as written, never as markup.
class TestTooltips : public test::UiCase {
    Q_OBJECT
    void set_up() override
    {
        admin_ = test::get_user_by_name(QStringLiteral("Admin"));
        const qint64 category = test::add_category(MARKUP_NAME);
        product_ = test::add_product(
            { .name = MARKUP_NAME, .sku = QStringLiteral("<i>S</i>"), .category_id = category });
    }

private Q_SLOTS:
    void back_office_list_cells()
    {
        ui::InventoryWindow w(admin_);
        const QAbstractItemModel* model = w.products_view()->model();
        QCOMPARE(model->rowCount(), 1);
        QCOMPARE(test::shown_tooltip(model->index(0, 0).data(Qt::ToolTipRole).toString()),
            QStringLiteral("<i>S</i>"));
        QCOMPARE(test::shown_tooltip(model->index(0, 2).data(Qt::ToolTipRole).toString()), MARKUP_NAME);
        QCOMPARE(test::shown_tooltip(model->index(0, 3).data(Qt::ToolTipRole).toString()), MARKUP_NAME);
        // An empty cell has no tooltip at all; a plain name is its own tooltip.
        QVERIFY(model->index(0, 1).data(Qt::ToolTipRole).toString().isEmpty());
        QCOMPARE(model->index(0, 4).data(Qt::ToolTipRole).toString(), QStringLiteral("Rs. 0.00"));
    }

    void sale_screen_tile_category_and_cart()
    {
        ui::SaleWindow w(admin_);
        w.resize(1280, 760);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY(w.product_grid()->tile(0));
        QCOMPARE(test::shown_tooltip(w.product_grid()->tile(0)->name_label()->toolTip()), MARKUP_NAME);
        QPushButton* category = w.category_buttons().at(1).first;
        QCOMPARE(test::shown_tooltip(category->toolTip()), MARKUP_NAME);
        w.add_product_id_to_cart(product_);
        QCOMPARE(test::shown_tooltip(w.totals_panel()->cart_table()->item(0, 0)->toolTip()), MARKUP_NAME);
    }

private:
    User admin_;
    qint64 product_ = 0;
};

QTEST_MAIN(TestTooltips)
#include "test_tooltips.moc"
