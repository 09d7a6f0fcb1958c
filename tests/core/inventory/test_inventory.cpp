/*
 * Checks the inventory core against a real temporary database: the product list and its pager,
 * stock adjustments, product saves with their price tiers, units, categories, pick lists and
 * picture copies. List tests read the whole list in one query and hold it up as the answer that
 * page-by-page reading must reproduce. Write tests go through the inventory functions, then read
 * back stored rows and counts, so a refused write must also leave nothing half done. Each test
 * seeds its own rows in a fresh application, and the exact counts and positions below rely on
 * that.
 */
#include "core/app/app_paths.h"
#include "core/db/database.h"
#include "core/error.h"
#include "core/inventory/inventory.h"
#include "core/inventory/product_images.h"
#include "core/inventory/product_pager.h"
#include "core/inventory/product_query.h"
#include "support/app_fixture.h"
#include "support/seed.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using namespace pos;

namespace {

// Keeps the order of the rows and their duplicates, so comparing two results checks sorting and
// paging as well as content.
QStringList names(const std::vector<ProductListRow>& rows)
{
    QStringList out;
    for (const ProductListRow& r : rows)
        out << r.name;
    return out;
}

// One stock movement as stored. Notes and reference stay QVariant so that a test can tell NULL
// from an empty text.
struct Ledger {
    double change = 0;
    QString reason;
    QVariant notes;
    QVariant reference;
};

// Reads the movements of one product in the order they were written, oldest first, which lets the
// tests address them by position.
std::vector<Ledger> ledger_of(qint64 product)
{
    Session s = get_session();
    std::vector<Ledger> out;
    Query q = s.query(QStringLiteral("SELECT change_qty, reason, notes, reference_id FROM inventory_ledger "
                                     "WHERE product_id = ? ORDER BY id"),
        { product });
    while (q.next())
        out.push_back({ q.value(0).toDouble(), q.value(1).toString(), q.value(2), q.value(3) });
    return out;
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class TestInventory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test and every data row, so ids, counts and unique names start afresh each
    // time.
    void init() { app_ = std::make_unique<test::TempApp>(); }
    // Drops the application right after the test, before the next init builds another one.
    void cleanup() { app_.reset(); }

    // Every product, in case-sensitive name order (upper case first), with the category joined; walking
    // the page keys with small pages gives exactly the whole list.
    void lists_in_name_order_and_pages_match()
    {
        // All seven names of the first batch get this category; the second "apple" added later
        // gets none, which is how the two equal names are told apart below.
        const qint64 fruit = test::add_category(QStringLiteral("Fruit"));
        const QStringList inserted { "banana", "Cherry", "apple", "Banana", "date", "Apple", "egg" };
        for (const QString& n : inserted)
            test::add_product({ .name = n,
                .sku = QStringLiteral("S-") + n,
                .category_id = fruit,
                .is_active = n != QLatin1String("date") });
        test::add_product({ .name = QStringLiteral("apple"), .sku = QStringLiteral("S-apple2") });
        Session s = get_session();
        // No key means from the first row, and the limit of 100 is well above the eight rows, so
        // this is the whole list.
        const auto all = query_product_list(s, {}, ProductListSort::Name, std::nullopt, 100);
        QCOMPARE(names(all),
            QStringList({ "Apple", "Banana", "Cherry", "apple", "apple", "banana", "date", "egg" }));
        QCOMPARE(all[0].category, QStringLiteral("Fruit"));
        // A product without a category must still be listed, with an empty category name; an inner
        // join would lose it.
        QCOMPARE(all[4].category, QString());
        QVERIFY(all[3].id < all[4].id); // equal names by id
        QCOMPARE(count_product_list(s, {}), 8);

        // Page sizes cover single rows, a last page cut short (3 gives 3, 3 and 2 rows), an exact
        // fit (8) and a page larger than the list (9).
        for (int page : { 1, 2, 3, 8, 9 }) {
            QStringList walked;
            // A page starts after the key of the row before it: with pages of 3 the keys are taken
            // at positions -1, 2 and 5. Position -1 has to act as no key, or the first page would
            // not begin at the first row. With pages of 4 rows or fewer, a key made of the name
            // alone could skip or repeat one of the two "apple" rows.
            for (int start = 0; start < 8; start += page)
                walked << names(query_product_list(s, {}, ProductListSort::Name,
                    product_list_key_at(s, {}, ProductListSort::Name, start - 1), page));
            QCOMPARE(walked, names(all));
        }
        // Positions run from 0 to 7, so 8 is past the end and has no key.
        QVERIFY(!product_list_key_at(s, {}, ProductListSort::Name, 8));
        // Key and page must be asked for with the same filter and sort, since position 1 means a
        // different row in another list.
        const auto by_sku = query_product_list(s, { .active_only = true }, ProductListSort::Sku,
            product_list_key_at(s, { .active_only = true }, ProductListSort::Sku, 1), 100);
        QCOMPARE(by_sku.front().sku, QStringLiteral("S-Cherry")); // after S-Apple, S-Banana; "date" inactive
        // The pager over the same list gives the same rows.
        s.close();
        ProductListPager pager;
        pager.reload();
        QCOMPARE(pager.size(), 8);
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(pager.row(i)->id, all[size_t(i)].id);
            // index_of is the inverse of row: the id found at a position leads back to that
            // position.
            QCOMPARE(pager.index_of(all[size_t(i)].id), std::optional<int>(i));
        }
        QVERIFY(!pager.row(8));
    }

    // Pages read out of order (a jump to the end, then back) give the same rows as the whole list.
    void pager_reads_pages_in_any_order()
    {
        {
            Session s = get_session();
            // 700 products share 97 names, so each name comes up seven or eight times and only the
            // id settles the order among them. Stock equals the loop number and the reorder level
            // is 350, so numbers 0 to 350 are low: 351 rows.
            for (int i = 0; i < 700; ++i)
                s.insert("products",
                    { { "sku", QStringLiteral("P%1").arg(i) }, { "name", QStringLiteral("N%1").arg(i % 97) },
                        { "sale_price", 1.0 }, { "stock_qty", double(i) }, { "reorder_level", 350.0 },
                        { "is_active", 1 } });
            s.commit();
        }
        Session s = get_session();
        const auto all = query_product_list(s, {}, ProductListSort::Name, std::nullopt, 1000);
        s.close();
        // The low-stock list has its own length and positions, so the expected rows are read again
        // with the same filter for each round.
        for (const ProductListFilter& filter :
            { ProductListFilter {}, ProductListFilter { .low_stock_only = true } }) {
            Session s2 = get_session();
            const auto expected = query_product_list(s2, filter, ProductListSort::Name, std::nullopt, 1000);
            s2.close();
            ProductListPager pager(filter);
            pager.reload();
            QCOMPARE(pager.size(), int(expected.size()));
            // Last row first, then back and forth. All four positions exist in both lists, as the
            // shorter one ends at 350.
            for (int i : { pager.size() - 1, 300, 0, 257 })
                QCOMPARE(pager.row(i)->id, expected[size_t(i)].id);
            // The same pager is then walked from front to back, so pages read during the jumps
            // must fit together with those read now.
            for (int i = 0; i < pager.size(); ++i)
                QCOMPARE(pager.row(i)->id, expected[size_t(i)].id);
        }
        QCOMPARE(int(all.size()), 700);
    }

    // Every column sorts in the database, either way, with or without a text and category filter: walking
    // the pager (a jump to the end first) gives the rows of the whole list sorted the same way, ties by id.
    void pager_sorts_and_filters_in_the_database_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("in_category");
        const std::pair<const char*, ProductListSort> columns[] = { { "name", ProductListSort::Name },
            { "sku", ProductListSort::Sku }, { "barcode", ProductListSort::Barcode },
            { "category", ProductListSort::Category }, { "cost", ProductListSort::CostPrice },
            { "stock", ProductListSort::StockQty }, { "active", ProductListSort::Active } };
        // Seven columns in both directions give 14 rows, all without a filter.
        for (const auto& [name, column] : columns)
            for (bool desc : { false, true })
                QTest::addRow("%s %s", name, desc ? "down" : "up")
                    << int(column) << desc << QString() << false;
        // Lower and upper case are mixed on purpose: "aB" has to find "ab" in product names and
        // "AB" in the category "Drinks AB".
        QTest::newRow("text in any column")
            << int(ProductListSort::StockQty) << false << QStringLiteral("aB") << false;
        // Both characters are wildcards in SQL LIKE. Unescaped they would match any non-empty
        // text; taken literally they are found only in the names of every fifth product, 140 of
        // 700.
        QTest::newRow("text is literal")
            << int(ProductListSort::Name) << true << QStringLiteral("%_") << false;
        // Every row left by this filter has the same category, so the sort column ties throughout
        // and the id alone decides the order.
        QTest::newRow("category") << int(ProductListSort::Category) << false << QString() << true;
        // Both conditions must hold together. Each barcode starts with 7, so products that have
        // one all match the text; those without need a 7 in the SKU or name.
        QTest::newRow("text and category")
            << int(ProductListSort::Barcode) << true << QStringLiteral("7") << true;
    }
    void pager_sorts_and_filters_in_the_database()
    {
        QFETCH(int, column);
        QFETCH(bool, descending);
        QFETCH(QString, text);
        QFETCH(bool, in_category);
        const qint64 drinks = test::add_category(QStringLiteral("Drinks AB"));
        const qint64 snacks = test::add_category(QStringLiteral("snacks"));
        {
            Session s = get_session();
            for (int i = 0; i < 700; ++i) {
                // Products take turns between the two categories and none, so the category column
                // also sorts rows that have no value.
                const QVariant category = i % 3 == 0 ? QVariant(drinks)
                    : i % 3 == 1                     ? QVariant(snacks)
                                                     : QVariant();
                // The remainders make names, costs, stock and active flags repeat, which forces
                // ties, while the loop number at the end keeps each SKU unique. Barcodes do not
                // repeat, because 37 and 1000 share no factor and the loop stays below 1000; every
                // fourth product has none. Stock runs from -3 to 9, so negative values are sorted
                // too.
                s.insert("products",
                    { { "sku", QStringLiteral("P%1-%2").arg(i % 250).arg(i) },
                        { "name", QStringLiteral("n%1%2").arg(i % 41).arg(i % 5 == 0 ? "%_" : "ab") },
                        { "barcode",
                            i % 4 == 0 ? QVariant() : QVariant(QString::number(7000 + i * 37 % 1000)) },
                        { "category_id", category }, { "cost_price", double(i % 17) / 4 },
                        { "sale_price", 1.0 }, { "stock_qty", double(i % 13) - 3 },
                        { "is_active", i % 7 ? 1 : 0 } });
            }
            s.commit();
        }
        Session s = get_session();
        // Read unfiltered and in name order; the expected list is filtered and sorted from it in
        // C++, independently of the SQL being tested.
        std::vector<ProductListRow> all
            = query_product_list(s, {}, ProductListSort::Name, std::nullopt, 1000);
        s.close();
        const auto sort = ProductListSort(column);
        ProductListFilter filter;
        filter.text = text;
        if (in_category) filter.category_id = drinks;
        // Repeats the filter's rules in memory: the category must match, and the text may be in
        // the SKU, barcode, name or category in any letter case.
        std::vector<ProductListRow> expected;
        for (const ProductListRow& r : all) {
            if (in_category && r.category != QLatin1String("Drinks AB")) continue;
            if (!text.isEmpty()
                && !(r.sku.contains(text, Qt::CaseInsensitive)
                    || r.barcode.contains(text, Qt::CaseInsensitive)
                    || r.name.contains(text, Qt::CaseInsensitive)
                    || r.category.contains(text, Qt::CaseInsensitive)))
                continue;
            expected.push_back(r);
        }
        // Falling back to the id leaves no two rows equal, so std::sort, which does not keep the
        // order of equal elements, can give only one result.
        const auto less = [sort](const ProductListRow& a, const ProductListRow& b) {
            const QVariant x = product_list_sort_value(a, sort), y = product_list_sort_value(b, sort);
            const auto order = QVariant::compare(x, y);
            if (order == QPartialOrdering::Equivalent) return a.id < b.id;
            return order == QPartialOrdering::Less;
        };
        std::sort(expected.begin(), expected.end(), less);
        // Reversing the whole list also turns the ties round: in a descending list, rows with
        // equal values run from the highest id to the lowest, and the pager must do the same.
        if (descending) std::reverse(expected.begin(), expected.end());
        // A filter that matched nothing would prove nothing, and the lines below take the last and
        // middle rows, which an empty list does not have.
        QVERIFY(!expected.empty());
        ProductListPager pager(filter, { sort, descending });
        pager.reload();
        QCOMPARE(pager.size(), int(expected.size()));
        // Asks for the last row before any other, so the pager cannot depend on having read the
        // pages before it.
        QCOMPARE(pager.row(pager.size() - 1)->id, expected.back().id);
        for (int i = 0; i < pager.size(); ++i)
            QCOMPARE(pager.row(i)->id, expected[size_t(i)].id);
        const ProductListRow& middle = expected[expected.size() / 2];
        // Finds a row's position from its id under this sort and filter: without a filter, the row
        // at 350 of 700.
        QCOMPARE(pager.index_of(middle.id), std::optional<int>(int(expected.size() / 2)));
    }

    void low_stock_is_active_at_or_below_reorder_level()
    {
        // The limit itself counts as low: 5 against 5 is in, 5.01 against 5 is out. Negative stock
        // against a level of 0 is in as well.
        test::add_product({ .name = QStringLiteral("Equal"), .stock_qty = 5, .reorder_level = 5 });
        test::add_product({ .name = QStringLiteral("Above"), .stock_qty = 5.01, .reorder_level = 5 });
        test::add_product({ .name = QStringLiteral("Below"), .stock_qty = -2, .reorder_level = 0 });
        test::add_product({ .name = QStringLiteral("Zeros") });
        // Kept out of the list by its inactive flag, whatever its stock.
        test::add_product({ .name = QStringLiteral("Inactive"), .reorder_level = 3, .is_active = false });
        Session s = get_session();
        const ProductListFilter low { .low_stock_only = true };
        QCOMPARE(names(query_product_list(s, low, ProductListSort::Name, std::nullopt, 100)),
            QStringList({ "Below", "Equal", "Zeros" }));
        QCOMPARE(count_product_list(s, low), 3);
        const qint64 above
            = s.scalar(QStringLiteral("SELECT id FROM products WHERE name = 'Above'")).toLongLong();
        // The product exists but is not in the filtered list, so it has no position there.
        QVERIFY(!product_list_index_of(s, low, ProductListSort::Name, above));
    }

    void adjust_stock_writes_stock_and_ledger_together()
    {
        const qint64 p = test::add_product({ .name = QStringLiteral("Tea"), .stock_qty = 2 });
        // Stock may go below zero on the way: 2 - 5 = -3, then -1.5 after adding 1.5, and 0.5
        // after adding 2.
        adjust_product_stock(p, -5, QString());
        adjust_product_stock(p, 1.5, QStringLiteral("   "));
        adjust_product_stock(p, 2, QStringLiteral("found in back room"));
        QCOMPARE(test::get_product(p).stock_qty, 0.5);
        const auto rows = ledger_of(p);
        QCOMPARE(int(rows.size()), 4); // the seed's opening stock first
        QCOMPARE(rows[1].change, -5.0);
        QCOMPARE(rows[1].reason, QStringLiteral("adjustment"));
        // An empty note is replaced by a standard text, while the note of three spaces checked
        // below is stored as typed.
        QCOMPARE(rows[1].notes.toString(), QStringLiteral("manual adjustment"));
        QVERIFY(rows[1].reference.isNull());
        QCOMPARE(rows[2].notes.toString(), QStringLiteral("   "));
        QCOMPARE(rows[3].notes.toString(), QStringLiteral("found in back room"));

        // No product has this id. The adjustment must fail as a whole, so the ledger still holds
        // the four rows from before.
        QVERIFY_THROWS_EXCEPTION(Error, adjust_product_stock(9999, 1, QString()));
        QCOMPARE(test::count_rows("inventory_ledger"), qint64(4));
    }

    void insert_and_update_products_with_tiers()
    {
        ProductData f;
        f.sku = QStringLiteral("T-1");
        f.name = QStringLiteral("Rice");
        f.sale_price = 100;
        // The tiers are given out of order, 10 before 5, and come back sorted by quantity:
        // position 0 is the tier from 5, position 1 the one from 10 at 80.
        const qint64 id = insert_product(f, { { 10, 80 }, { 5, 90 } });
        Product p = test::get_product(id);
        QCOMPARE(p.stock_qty, 0.0);
        QCOMPARE(int(p.volume_tiers.size()), 2);
        QCOMPARE(p.volume_tiers[0].min_qty, 5.0);
        QCOMPARE(p.volume_tiers[1].unit_price, 80.0);
        // A product saved this way starts with no stock and so has no opening movement in the
        // ledger, unlike one seeded with stock.
        QCOMPARE(test::count_rows("inventory_ledger"), qint64(0));

        // A clashing SKU stores neither the product nor its tiers.
        ProductData clash = f;
        clash.name = QStringLiteral("Other");
        // Caught by hand rather than with the throwing macro, because the message is checked too:
        // it has to name the column that clashed.
        try {
            insert_product(clash, { { 2, 1 } });
            QFAIL("no error");
        } catch (const DbError& e) {
            QVERIFY(e.message().contains(QStringLiteral("UNIQUE constraint failed: products.sku")));
        }
        // Still the one product and its two tiers from the first insert.
        QCOMPARE(test::count_rows("products"), qint64(1));
        QCOMPARE(test::count_rows("volume_pricing_tiers"), qint64(2));

        // Editing keeps the stock, replaces the tiers as a whole; an empty list leaves none.
        adjust_product_stock(id, 7, QString());
        f.name = QStringLiteral("Basmati Rice");
        f.barcode = QStringLiteral("123");
        // The list given here is the complete new set: the tiers from 5 and 10 go and only the one
        // from 3 remains.
        update_product(id, f, { { 3, 95 } });
        p = test::get_product(id);
        QCOMPARE(p.name, QStringLiteral("Basmati Rice"));
        QCOMPARE(p.barcode, std::optional<QString>(QStringLiteral("123")));
        QCOMPARE(p.stock_qty, 7.0);
        QCOMPARE(int(p.volume_tiers.size()), 1);
        update_product(id, f, {});
        QCOMPARE(test::count_rows("volume_pricing_tiers"), qint64(0));

        // A failing edit (barcode of another product) leaves the tiers it would have replaced.
        ProductData other;
        other.sku = QStringLiteral("T-2");
        other.name = QStringLiteral("Other");
        const qint64 id2 = insert_product(other, { { 4, 1 } });
        // The barcode now belongs to the first product. The edit also asks for an empty tier list,
        // so the tier that survives shows that removal and update are undone together.
        other.barcode = QStringLiteral("123");
        QVERIFY_THROWS_EXCEPTION(DbError, update_product(id2, other, {}));
        QCOMPARE(int(test::get_product(id2).volume_tiers.size()), 1);

        // Deactivating keeps the row: the product can still be read, with its flag off.
        deactivate_product(id);
        QVERIFY(!test::get_product(id).is_active);
    }

    // Saved over the product as the editor loaded it: another till's edit meanwhile refuses the save and
    // keeps that edit; a sale meanwhile (stock only) does not; an unchanged product saves.
    void edit_over_a_product_changed_meanwhile_data()
    {
        // The first column is the SQL another till runs between loading and saving, the second
        // whether the save must then be refused. The statements need no WHERE, as each run has a
        // single product.
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("refused");
        QTest::newRow("nothing") << QString() << false;
        // Stock is not edited on this screen, so a sale in between must not cost the user the
        // edit.
        QTest::newRow("stock sold") << QStringLiteral("UPDATE products SET stock_qty = stock_qty - 1")
                                    << false;
        QTest::newRow("price") << QStringLiteral("UPDATE products SET sale_price = 12") << true;
        QTest::newRow("barcode cleared") << QStringLiteral("UPDATE products SET barcode = NULL") << true;
        QTest::newRow("received: cost") << QStringLiteral("UPDATE products SET cost_price = 6.5") << true;
        // Leaves the product's own row untouched, so the comparison has to take in the tiers as
        // well as the product's fields.
        QTest::newRow("tier added") << QStringLiteral(
            "INSERT INTO volume_pricing_tiers (product_id, min_qty, unit_price) "
            "SELECT id, 20, 8 FROM products")
                                    << true;
        QTest::newRow("tier price") << QStringLiteral("UPDATE volume_pricing_tiers SET unit_price = 8.5")
                                    << true;
        QTest::newRow("deactivated") << QStringLiteral("UPDATE products SET is_active = 0") << true;
    }
    void edit_over_a_product_changed_meanwhile()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, refused);
        // Two tiers share the quantity 10 at different prices. Comparing the tiers must cope with
        // that, or the unchanged product would be refused.
        const qint64 id = test::add_product({ .name = QStringLiteral("Tea"),
            .barcode = QStringLiteral("77"),
            .sale_price = 10,
            .cost_price = 6,
            .stock_qty = 5,
            .tiers = { { 10, 9 }, { 10, 9.5 } } });
        // This copy is both the source of the edited fields and the state that the save is checked
        // against.
        const std::optional<Product> loaded = load_product_for_edit(id);
        QVERIFY(loaded);
        if (!meanwhile.isEmpty()) {
            // Committed before the save starts, so update_product meets the change as already
            // stored.
            Session other = get_session();
            other.exec(meanwhile);
            other.commit();
        }
        // Everything but the name comes from the loaded copy, so an unchecked save would put the
        // old price, cost or barcode back over the other till's.
        ProductData fields = editable_fields(*loaded);
        fields.name = QStringLiteral("Green Tea");
        try {
            // The last argument is the product as loaded; the save goes through only if the stored
            // one still agrees with it, stock aside. The single tier given here replaces the two
            // seeded ones.
            update_product(id, fields, { { 10, 9 } }, &*loaded);
            QVERIFY(!refused);
            QCOMPARE(test::get_product(id).name, QStringLiteral("Green Tea"));
            QCOMPARE(int(test::get_product(id).volume_tiers.size()), 1);
        } catch (const InputError& e) {
            // The refusal is an InputError with its own title and text, and the name still being
            // "Tea" shows that nothing of the edit was written.
            QVERIFY(refused);
            QCOMPARE(e.title(), PRODUCT_CHANGED_TITLE);
            QCOMPARE(e.message(), PRODUCT_CHANGED_TEXT);
            QCOMPARE(test::get_product(id).name, QStringLiteral("Tea"));
        }
    }

    void units_in_use_and_name_clashes()
    {
        // The first-run data holds the common units (Piece, Kilogram, ...).
        const qint64 crate = insert_unit(QStringLiteral("Crate"), QStringLiteral("cr"));
        const qint64 sack = insert_unit(QStringLiteral("Sack"), QString());
        // Unit names are unique with letter case taken into account, so "crate" may stand beside
        // "Crate" while a second "Crate" is refused.
        QVERIFY(insert_unit(QStringLiteral("crate"), QString()) > 0); // other letter case
        QVERIFY_THROWS_EXCEPTION(DbError, insert_unit(QStringLiteral("Crate"), QString()));
        // An inactive product still refers to its unit, so it counts as use and keeps the unit
        // from being deleted.
        test::add_product({ .name = QStringLiteral("Old"), .unit_id = crate, .is_active = false });

        QCOMPARE(count_unit_products(crate), 1);
        // Returns the number of products using the unit: 1 means it was kept, 0 that it was
        // deleted.
        QCOMPARE(delete_unit_if_unused(crate), 1);
        QCOMPARE(delete_unit_if_unused(sack), 0);
        // Reads the list anew on each call, so it shows the stored state after the latest change,
        // and gives nullopt for a deleted unit.
        auto find = [](qint64 id) -> std::optional<Unit> {
            for (const Unit& u : list_units())
                if (u.id == id) return u;
            return std::nullopt;
        };
        QVERIFY(find(crate) && !find(sack));

        // Clashes with the second unit, named "crate". The code passed along must not be stored
        // either, as name and code change together or not at all.
        QVERIFY_THROWS_EXCEPTION(DbError, update_unit(crate, QStringLiteral("crate"), QStringLiteral("x")));
        QCOMPARE(find(crate)->name, QStringLiteral("Crate"));
        QCOMPARE(find(crate)->code, std::optional<QString>(QStringLiteral("cr")));
        update_unit(crate, QStringLiteral("Big Crate"), QString());
        QCOMPARE(find(crate)->name, QStringLiteral("Big Crate"));
        // An empty code is stored as no code, not as an empty text.
        QVERIFY(!find(crate)->code);

        insert_category(QStringLiteral("Drinks"));
        QVERIFY_THROWS_EXCEPTION(DbError, insert_category(QStringLiteral("Drinks")));
        const qint64 snacks = insert_category(QStringLiteral("Snacks"));
        QVERIFY_THROWS_EXCEPTION(DbError, rename_category(snacks, QStringLiteral("Drinks")));
        // Categories are listed by id, so the newest is last; it keeps its name after the refused
        // renaming.
        QCOMPARE(list_categories().back().name, QStringLiteral("Snacks"));
    }

    void pick_lists_hold_active_suppliers_only()
    {
        Session s = get_session();
        s.insert("suppliers", { { "name", QStringLiteral("Gone") }, { "is_active", 0 } });
        s.insert("suppliers", { { "name", QStringLiteral("Acme") }, { "is_active", 1 } });
        s.commit();
        test::add_category(QStringLiteral("A first by name"));
        test::add_unit(QStringLiteral("Bale"));
        const ProductPickLists lists = load_product_pick_lists();
        QCOMPARE(lists.categories.front().name, QStringLiteral("General")); // by id
        // Acme and one supplier that was there before this test; "Gone" would make it three.
        QCOMPARE(int(lists.suppliers.size()), 2);
        QCOMPARE(lists.suppliers.back().name, QStringLiteral("Acme"));
        // Units are ordered by name, unlike categories: "Bale" was added last and still comes
        // first.
        QCOMPARE(lists.units.front().name, QStringLiteral("Bale"));
    }

    void picture_copies_keep_the_extension_as_written()
    {
        // Two dots and capital letters: only the part after the last dot counts as the extension,
        // and its case must survive.
        const QString src = app_->path(QStringLiteral("Photo.Shot.JPG"));
        {
            // The block closes the file, which writes out its buffer before the copy is made.
            QFile f(src);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not really a picture");
        }
        const QString copy = copy_product_image(src);
        QCOMPARE(QFileInfo(copy).absolutePath(), QFileInfo(PRODUCT_IMAGE_DIR()).absoluteFilePath());
        // The copy gets a name of 32 lowercase hex digits in place of the original one, followed
        // by the extension.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}\\.JPG$"))
                    .match(QFileInfo(copy).fileName())
                    .hasMatch());
        QFile c(copy);
        QVERIFY(c.open(QIODevice::ReadOnly));
        QCOMPARE(c.readAll(), QByteArray("not really a picture"));
        // Without an extension the name ends after the digits, with no dot left hanging. Only a
        // name is made here, so the path need not exist.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$"))
                    .match(product_image_name(QStringLiteral("/x/noext")))
                    .hasMatch());

        // The picture folder's place taken by a file: the folder cannot be created.
        QDir(PRODUCT_IMAGE_DIR()).removeRecursively();
        // A plain file under the folder's name blocks its creation, so copying a perfectly
        // readable picture must report a FileError.
        QFile blocker(PRODUCT_IMAGE_DIR());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY_THROWS_EXCEPTION(FileError, copy_product_image(src));
        QVERIFY_THROWS_EXCEPTION(FileError, copy_product_image(app_->path(QStringLiteral("missing.png"))));
    }

private:
    // Held by pointer so that init and cleanup can build and destroy it around each test.
    std::unique_ptr<test::TempApp> app_;
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestInventory)
#include "test_inventory.moc"
