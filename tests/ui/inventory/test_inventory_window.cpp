#include "core/db/database.h"
#include "core/inventory/inventory.h"
#include "support/seed.h"
#include "support/ui_case.h"
#include "ui/common/table_view.h"
#include "ui/common/text_table_model.h"
#include "ui/inventory/inventory_window.h"
#include "ui/inventory/product_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using namespace pos;
using ui::InventoryWindow;
using ui::ProductDialog;

namespace {

// Searches the whole widget tree, so the buttons of every tab are included. Sorting makes the
// result independent of layout order, and repeated captions are kept.
QStringList button_texts(const QWidget* w)
{
    QStringList out;
    for (const QPushButton* b : w->findChildren<QPushButton*>())
        out << b->text();
    out.sort();
    return out;
}

// Makes the row whose column `column` reads `text` the view's current row.
void select(QTableView* view, const QString& text, int column = 0)
{
    // The cast is unchecked: it holds only while the view uses a TextTableModel directly. Putting
    // a proxy model in between would make it invalid.
    auto* model = static_cast<ui::TextTableModel*>(view->model());
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->text(r, column) == text) {
            // selectRow() moves the current index as well as the selection. With several matches
            // the first row wins.
            view->selectRow(r);
            return;
        }
    // QFAIL marks the test as failed but returns only from this helper, so the calling test
    // carries on with whatever row was current before.
    QFAIL(qPrintable(QStringLiteral("no row ") + text));
}

// Reads the displayed texts of one column from top to bottom, so comparing the result with a list
// checks the order as well as the content.
QStringList column(const ui::TextTableModel* model, int c)
{
    QStringList out;
    for (const QStringList& row : model->all_texts())
        out << row.at(c);
    return out;
}

// Reads the stored quantity from the database, so a test can tell a real change from one that only
// shows in the list.
double stock_of(qint64 id)
{
    return test::get_product(id).stock_qty;
}

} // namespace

class TestInventoryWindow : public test::UiCase {
    Q_OBJECT
    void set_up() override
    {
        admin_ = test::get_user_by_name(QStringLiteral("Admin"));
        drinks_ = test::add_category(QStringLiteral("Drinks"));
        cola_ = test::add_product({ .name = QStringLiteral("Cola"),
            .sku = QStringLiteral("C-1"),
            .barcode = QStringLiteral("4001"),
            .sale_price = 1234.5,
            .cost_price = 2.5,
            .discount_percent = 2.5,
            .stock_qty = 12,
            .reorder_level = 12,
            .category_id = drinks_ });
        test::add_product({ .name = QStringLiteral("apple juice"),
            .sku = QStringLiteral("A-1"),
            .stock_qty = 1000000,
            .reorder_level = 3,
            .is_active = false });
        tea_ = test::add_product({ .name = QStringLiteral("Tea"),
            .sku = QStringLiteral("T-1"),
            .stock_qty = 2,
            .reorder_level = 1 });
    }

private Q_SLOTS:
    // The filter box matches SKU, barcode, name and category anywhere, without case, literally; the
    // drop-down narrows to one category; cleared, the list is the whole one again, in name order.
    void filter_box_and_category_narrow_the_products_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("name, any case")
            << QStringLiteral("JUI") << QString() << QStringList { "apple juice" };
        QTest::newRow("sku") << QStringLiteral("t-1") << QString() << QStringList { "Tea" };
        QTest::newRow("barcode") << QStringLiteral("400") << QString() << QStringList { "Cola" };
        QTest::newRow("category name") << QStringLiteral("rink") << QString() << QStringList { "Cola" };
        QTest::newRow("wildcards are literal") << QStringLiteral("%") << QString() << QStringList {};
        QTest::newRow("category only") << QString() << QStringLiteral("Drinks") << QStringList { "Cola" };
        QTest::newRow("text and category")
            << QStringLiteral("a") << QStringLiteral("Drinks") << QStringList { "Cola" };
        QTest::newRow("empty") << QStringLiteral("  ") << QString()
                               << QStringList { "Cola", "Tea", "apple juice" };
    }
    void filter_box_and_category_narrow_the_products()
    {
        QFETCH(QString, text);
        QFETCH(QString, category);
        QFETCH(QStringList, names);
        InventoryWindow w(admin_);
        QComboBox* box = w.category_filter_box();
        QCOMPARE(box->itemText(0), QStringLiteral("All categories"));
        w.product_filter_edit()->setText(text);
        if (!category.isEmpty()) box->setCurrentIndex(box->findText(category));
        QCOMPARE(column(w.products_model(), 2), names);
        w.product_filter_edit()->clear();
        box->setCurrentIndex(0);
        QCOMPARE(column(w.products_model(), 2), QStringList({ "Cola", "Tea", "apple juice" }));
    }

    // A header click sorts in the database, numbers by value; again reverses; the selection stays.
    void header_click_sorts_products()
    {
        InventoryWindow w(admin_);
        select(w.products_view(), QStringLiteral("T-1"));
        QHeaderView* header = w.products_view()->horizontalHeader();
        header->setSortIndicator(7, Qt::AscendingOrder); // Stock: 2, 12, 1000000
        QCOMPARE(column(w.products_model(), 2), QStringList({ "Tea", "Cola", "apple juice" }));
        QCOMPARE(ui::current_row_id(w.products_view()), tea_);
        header->setSortIndicator(7, Qt::DescendingOrder);
        QCOMPARE(column(w.products_model(), 2), QStringList({ "apple juice", "Cola", "Tea" }));
        QCOMPARE(ui::current_row_id(w.products_view()), tea_);
        header->setSortIndicator(4, Qt::AscendingOrder); // Cost: 0, 0, 2.5 (ties by id)
        QCOMPARE(column(w.products_model(), 2).last(), QStringLiteral("Cola"));
        w.tabs()->setCurrentIndex(3);
        w.low_stock_view()->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
        QCOMPARE(column(w.low_stock_model(), 0), QStringList({ "C-1" }));
    }

    void shows_every_product_with_its_texts()
    {
        InventoryWindow w(admin_);
        QCOMPARE(w.tabs()->count(), 4);
        QCOMPARE(w.tabs()->tabText(2), QStringLiteral("Units && Types")); // shown as "Units & Types"
        const auto rows = w.products_model()->all_texts();
        QCOMPARE(int(rows.size()), 3);
        // Case-sensitive name order: upper case before lower case.
        QCOMPARE(rows[0],
            QStringList({ "C-1", "4001", "Cola", "Drinks", "Rs. 2.50", "Rs. 1,234.50", "2.5", "12", "Yes" }));
        QCOMPARE(rows[1][2], QStringLiteral("Tea"));
        // A missing barcode or category shows as empty text. Quantities are written with six
        // significant digits, so 1000000 turns into "1e+06".
        QCOMPARE(rows[2],
            QStringList({ "A-1", "", "apple juice", "", "Rs. 0.00", "Rs. 10.00", "0", "1e+06", "No" }));
        // Row ids must stay in step with the sorted texts, because the window's actions use the id
        // of the current row to find the product.
        QCOMPARE(w.products_model()->row_id(0), cola_);
        // Stock at its reorder level is low; above it or inactive is not.
        QCOMPARE(
            w.low_stock_model()->all_texts(), std::vector<QStringList>({ { "C-1", "Cola", "12", "12" } }));
        QCOMPARE(column(w.categories_model(), 1).first(), QStringLiteral("Drinks"));
        QCOMPARE(w.units_model()->text(0, 0), QStringLiteral("Box"));
        QCOMPARE(w.units_model()->text(0, 1), QStringLiteral("bx"));
    }

    void buttons_follow_the_permissions()
    {
        const User cashier = test::get_user_by_name(QStringLiteral("Cashier")); // inventory.view only
        // The search below also finds hidden and disabled buttons, so for this user the managing
        // buttons must not be created at all. The data itself is not reduced: all three products
        // and the low stock row are still listed.
        InventoryWindow view_only(cashier);
        QVERIFY(!view_only.may_manage() && !view_only.may_adjust());
        QCOMPARE(button_texts(&view_only), QStringList({ "Refresh" }));
        QCOMPARE(view_only.products_model()->rowCount(), 3);
        QCOMPARE(view_only.low_stock_model()->rowCount(), 1);

        InventoryWindow admin(admin_);
        // "Edit Selected" is expected twice because two different buttons share that caption.
        QCOMPARE(button_texts(&admin),
            QStringList({ "Add Category", "Add Product", "Add Unit/Type", "Adjust Stock", "Bulk Import…",
                "Deactivate Selected", "Delete Selected", "Edit Selected", "Edit Selected", "Refresh",
                "Rename Selected" }));
        // Only the import (indigo) and the unit delete (red) have a colour of their own.
        QStringList toned;
        // property() gives an invalid value when a button never had the property set, so untoned
        // buttons are left out of the list.
        for (const QPushButton* b : admin.findChildren<QPushButton*>())
            if (b->property("tone").isValid())
                toned << b->text() + QLatin1Char('=') + b->property("tone").toString();
        toned.sort();
        QCOMPARE(toned, QStringList({ "Bulk Import…=secondary", "Delete Selected=remove" }));
    }

    void adjust_stock_cases()
    {
        InventoryWindow w(admin_);
        const qint64 ledger = test::count_rows("inventory_ledger");
        w.adjust_stock(); // no row
        QCOMPARE(prompts().last().kind, QStringLiteral("information"));
        QCOMPARE(prompts().last().title, QStringLiteral("Select Product"));
        QCOMPARE(prompts().last().text, QStringLiteral("Select a product row first."));

        select(w.products_view(), QStringLiteral("T-1"));
        prompts().answer(0.0); // zero ends it
        w.adjust_stock();
        prompts().answer(QVariant()); // cancelled number
        w.adjust_stock();
        prompts().answer(3.0);
        prompts().answer(QVariant()); // cancelled reason
        w.adjust_stock();
        QCOMPARE(test::count_rows("inventory_ledger"), ledger);
        QCOMPARE(stock_of(tea_), 2.0);
        QCOMPARE(prompts().of_kind(QStringLiteral("get_double")).back().text,
            QStringLiteral("Tea (T-1)\nQuantity change (positive to add, negative to remove):"));

        prompts().answer(-5.0);
        prompts().answer(QString());
        w.adjust_stock();
        QCOMPARE(stock_of(tea_), -3.0);
        QCOMPARE(test::count_rows("inventory_ledger"), ledger + 1);
        Session s = get_session();
        QCOMPARE(s.scalar(QStringLiteral("SELECT notes FROM inventory_ledger ORDER BY id DESC LIMIT 1"))
                     .toString(),
            QStringLiteral("manual adjustment"));
        s.close();
        // The list shows the new stock and the row stays current.
        QCOMPARE(w.products_model()->text(1, 7), QStringLiteral("-3"));
        QCOMPARE(ui::current_row_id(w.products_view()), tea_);
    }

    void add_product_through_the_editor()
    {
        InventoryWindow w(admin_);
        prompts().on_dialog([&](QDialog* d) {
            auto* e = static_cast<ProductDialog*>(d);
            e->sku_edit()->setText(QStringLiteral("  R-1 "));
            e->name_edit()->setText(QStringLiteral("Rice"));
            e->price_box()->setValue(100);
            prompts().answer(10.0);
            prompts().answer(80.0);
            e->add_tier();
            prompts().answer(5.0);
            prompts().answer(90.0);
            e->add_tier();
            return int(QDialog::Accepted);
        });
        const qint64 ledger = test::count_rows("inventory_ledger");
        w.add_product();
        QCOMPARE(w.products_model()->rowCount(), 4);
        select(w.products_view(), QStringLiteral("R-1"));
        const Product p
            = test::get_product(w.products_model()->row_id(w.products_view()->currentIndex().row()));
        QCOMPARE(p.name, QStringLiteral("Rice"));
        QCOMPARE(p.stock_qty, 0.0);
        QCOMPARE(p.category_id, std::optional<qint64>(1)); // the first stored category
        QCOMPARE(int(p.volume_tiers.size()), 2);
        QCOMPARE(p.volume_tiers[0].min_qty, 5.0);
        QCOMPARE(p.volume_tiers[0].unit_price, 90.0);
        QCOMPARE(test::count_rows("inventory_ledger"), ledger);
        QVERIFY(prompts().of_kind(QStringLiteral("critical")).empty());
    }

    void refused_and_failing_product_saves_store_nothing()
    {
        InventoryWindow w(admin_);
        const qint64 products = test::count_rows("products");
        // An existing SKU: the database's uniqueness failure, tiers not stored either.
        prompts().on_dialog([&](QDialog* d) {
            auto* e = static_cast<ProductDialog*>(d);
            e->sku_edit()->setText(QStringLiteral("C-1"));
            e->name_edit()->setText(QStringLiteral("Other"));
            prompts().answer(2.0);
            prompts().answer(1.0);
            e->add_tier();
            return int(QDialog::Accepted);
        });
        w.add_product();
        QCOMPARE(prompts().last().kind, QStringLiteral("critical"));
        QCOMPARE(prompts().last().title, QStringLiteral("Error"));
        QCOMPARE(prompts().last().text,
            QStringLiteral("Could not save product: UNIQUE constraint failed: products.sku"));
        QCOMPARE(test::count_rows("products"), products);
        QCOMPARE(test::count_rows("volume_pricing_tiers"), qint64(0));

        // A blank name on add, an emptied SKU on edit: "Missing Data".
        prompts().on_dialog([&](QDialog* d) {
            static_cast<ProductDialog*>(d)->sku_edit()->setText(QStringLiteral("N-1"));
            static_cast<ProductDialog*>(d)->name_edit()->setText(QStringLiteral("   "));
            return int(QDialog::Accepted);
        });
        w.add_product();
        QCOMPARE(prompts().last().title, QStringLiteral("Missing Data"));
        QCOMPARE(prompts().last().text, QStringLiteral("SKU and Name are required."));
        select(w.products_view(), QStringLiteral("T-1"));
        prompts().on_dialog([&](QDialog* d) {
            static_cast<ProductDialog*>(d)->sku_edit()->setText(QString());
            return int(QDialog::Accepted);
        });
        w.edit_product();
        QCOMPARE(prompts().last().title, QStringLiteral("Missing Data"));
        QCOMPARE(test::get_product(tea_).sku, QStringLiteral("T-1"));
        QCOMPARE(test::count_rows("products"), products);

        // A barcode clash on edit.
        select(w.products_view(), QStringLiteral("T-1"));
        prompts().on_dialog([&](QDialog* d) {
            static_cast<ProductDialog*>(d)->barcode_edit()->setText(QStringLiteral("4001"));
            return int(QDialog::Accepted);
        });
        w.edit_product();
        QCOMPARE(prompts().last().text,
            QStringLiteral("Could not update product: UNIQUE constraint failed: products.barcode"));
        QVERIFY(!test::get_product(tea_).barcode);
    }

    // Another till sells Tea below its reorder level: both lists show it within seconds, and the chosen
    // product stays chosen.
    void lists_follow_other_tills()
    {
        InventoryWindow w(admin_);
        select(w.products_view(), QStringLiteral("T-1"));
        QVERIFY(!column(w.low_stock_model(), 0).contains(QStringLiteral("T-1")));
        adjust_product_stock(tea_, -1.5, QStringLiteral("sold elsewhere"));
        QTRY_COMPARE_WITH_TIMEOUT(w.products_model()->text(1, 7), QStringLiteral("0.5"), 10000);
        QCOMPARE(ui::current_row_id(w.products_view()), tea_);
        QVERIFY(column(w.low_stock_model(), 0).contains(QStringLiteral("T-1")));
        QVERIFY(prompts().calls.empty());
    }

    void edit_and_deactivate()
    {
        Session s = get_session();
        s.insert(
            "volume_pricing_tiers", { { "product_id", tea_ }, { "min_qty", 5.0 }, { "unit_price", 8.0 } });
        s.commit();
        InventoryWindow w(admin_);
        w.edit_product(); // no row: nothing
        QVERIFY(prompts().calls.empty());
        select(w.products_view(), QStringLiteral("T-1"));
        prompts().on_dialog([&](QDialog* d) {
            auto* e = static_cast<ProductDialog*>(d);
            e->name_edit()->setText(QStringLiteral("Black Tea"));
            e->tier_view()->selectRow(0);
            e->remove_tier();
            return int(QDialog::Accepted);
        });
        w.edit_product();
        const Product p = test::get_product(tea_);
        QCOMPARE(p.name, QStringLiteral("Black Tea"));
        QCOMPARE(p.stock_qty, 2.0);
        QVERIFY(p.volume_tiers.empty());
        // The renamed product moved to the top and is still the current row.
        QCOMPARE(w.products_model()->text(0, 2), QStringLiteral("Black Tea"));
        QCOMPARE(ui::current_row_id(w.products_view()), tea_);

        // Another till changes the price while the editor is open: the save is refused with a warning and
        // that till's price stays.
        prompts().on_dialog([&](QDialog* d) {
            static_cast<ProductDialog*>(d)->name_edit()->setText(QStringLiteral("Green Tea"));
            Session other = get_session();
            other.exec(QStringLiteral("UPDATE products SET sale_price = 99 WHERE id = ?"), { tea_ });
            other.commit();
            return int(QDialog::Accepted);
        });
        w.edit_product();
        QCOMPARE(prompts().last().kind, QStringLiteral("warning"));
        QCOMPARE(prompts().last().title, PRODUCT_CHANGED_TITLE);
        QCOMPARE(test::get_product(tea_).name, QStringLiteral("Black Tea"));
        QCOMPARE(test::get_product(tea_).sale_price, 99.0);

        select(w.products_view(), QStringLiteral("C-1"));
        w.deactivate_product();
        QVERIFY(!test::get_product(cola_).is_active);
        QCOMPARE(w.products_model()->text(1, 8), QStringLiteral("No"));
        QVERIFY(prompts().calls.size() == 3); // the editor twice and the one warning
    }

    // A write the database refuses part-way (the second statement of the unit of work) leaves the first
    // one undone as well, and the screen usable.
    void refused_writes_leave_nothing_half_written()
    {
        Session s = get_session();
        s.insert(
            "volume_pricing_tiers", { { "product_id", tea_ }, { "min_qty", 5.0 }, { "unit_price", 8.0 } });
        s.exec(QStringLiteral("CREATE TRIGGER no_ledger BEFORE INSERT ON inventory_ledger "
                              "BEGIN SELECT RAISE(ABORT, 'ledger is locked'); END"));
        s.exec(QStringLiteral("CREATE TRIGGER no_tiers BEFORE INSERT ON volume_pricing_tiers "
                              "BEGIN SELECT RAISE(ABORT, 'tiers are locked'); END"));
        s.commit();
        InventoryWindow w(admin_);
        select(w.products_view(), QStringLiteral("T-1"));
        prompts().answer(4.0);
        prompts().answer(QStringLiteral("recount"));
        w.adjust_stock();
        QCOMPARE(prompts().last().text, QStringLiteral("Could not adjust stock: ledger is locked"));
        QCOMPARE(stock_of(tea_), 2.0);

        select(w.products_view(), QStringLiteral("T-1"));
        prompts().on_dialog([&](QDialog* d) {
            static_cast<ProductDialog*>(d)->name_edit()->setText(QStringLiteral("Renamed"));
            return int(QDialog::Accepted);
        });
        w.edit_product();
        QCOMPARE(prompts().last().text, QStringLiteral("Could not update product: tiers are locked"));
        const Product p = test::get_product(tea_);
        QCOMPARE(p.name, QStringLiteral("Tea"));
        QCOMPARE(int(p.volume_tiers.size()), 1);
        QCOMPARE(w.products_model()->rowCount(), 3);
    }

    void categories_and_units()
    {
        InventoryWindow w(admin_);
        prompts().answer(QStringLiteral("  Snacks "));
        w.add_category();
        QCOMPARE(column(w.categories_model(), 1), QStringList({ "Drinks", "General", "Snacks" }));
        prompts().answer(QStringLiteral("Drinks"));
        w.add_category();
        QCOMPARE(prompts().last().text,
            QStringLiteral("Could not add category: UNIQUE constraint failed: categories.name"));

        select(w.categories_view(), QStringLiteral("Snacks"), 1);
        prompts().answer(QStringLiteral("Drinks"));
        w.rename_category();
        QCOMPARE(
            prompts().of_kind(QStringLiteral("get_text")).back().title, QStringLiteral("Rename Category"));
        QCOMPARE(prompts().last().text,
            QStringLiteral("Could not rename category: UNIQUE constraint failed: categories.name"));
        QCOMPARE(column(w.categories_model(), 1), QStringList({ "Drinks", "General", "Snacks" }));
        select(w.categories_view(), QStringLiteral("Snacks"), 1);
        prompts().answer(QStringLiteral("Crisps"));
        w.rename_category();
        QCOMPARE(column(w.categories_model(), 1), QStringList({ "Crisps", "Drinks", "General" }));

        // Unit names compare case-sensitively; a cancelled code still adds the unit.
        prompts().answer(QStringLiteral("Box"));
        prompts().answer(QVariant());
        w.add_unit();
        QCOMPARE(prompts().last().text,
            QStringLiteral("Could not add unit: UNIQUE constraint failed: units.name"));
        prompts().answer(QStringLiteral("box"));
        prompts().answer(QVariant());
        w.add_unit();
        QVERIFY(column(w.units_model(), 0).contains(QStringLiteral("box")));

        // Editing: a cancelled code keeps the code; a clash is reported and stores nothing.
        select(w.units_view(), QStringLiteral("Box"));
        prompts().answer(QStringLiteral("Carton"));
        prompts().answer(QVariant());
        w.edit_unit();
        select(w.units_view(), QStringLiteral("Carton"));
        QCOMPARE(w.units_model()->text(w.units_view()->currentIndex().row(), 1), QStringLiteral("bx"));
        prompts().answer(QStringLiteral("box"));
        prompts().answer(QStringLiteral(""));
        w.edit_unit();
        QCOMPARE(prompts().last().text,
            QStringLiteral("Could not update unit: UNIQUE constraint failed: units.name"));
        select(w.units_view(), QStringLiteral("Carton"));

        // A unit used only by an inactive product cannot be deleted.
        const qint64 carton = test::unit_id(QStringLiteral("Carton"));
        test::add_product({ .name = QStringLiteral("Old"), .unit_id = carton, .is_active = false });
        w.delete_unit();
        QCOMPARE(prompts().last().title, QStringLiteral("In Use"));
        QCOMPARE(prompts().last().text, QStringLiteral("1 product(s) use this unit. Reassign them first."));
        select(w.units_view(), QStringLiteral("box"));
        const int units = w.units_model()->rowCount();
        w.delete_unit();
        QCOMPARE(w.units_model()->rowCount(), units - 1);
    }

    void bulk_import_reloads_the_lists()
    {
        InventoryWindow w(admin_);
        // These three rows are written directly to the database after the window has loaded, so
        // its lists lack them until something reloads them.
        test::add_product({ .name = QStringLiteral("Imported") });
        test::add_category(QStringLiteral("Imported Cat"));
        test::add_unit(QStringLiteral("Imported Unit"));
        // No handler is set and no file is chosen, so nothing is imported here. The lists must
        // still be reloaded once the dialog is done: 3 products + 1 = 4.
        w.open_bulk_import();
        QCOMPARE(w.products_model()->rowCount(), 4);
        QVERIFY(column(w.categories_model(), 1).contains(QStringLiteral("Imported Cat")));
        QVERIFY(column(w.units_model(), 0).contains(QStringLiteral("Imported Unit")));
    }

private:
    // Filled anew by init() for each test, as are the ids below, because each test has its own
    // database.
    User admin_;
    qint64 drinks_ = 0, cola_ = 0, tea_ = 0;
};

QTEST_MAIN(TestInventoryWindow)
#include "test_inventory_window.moc"
