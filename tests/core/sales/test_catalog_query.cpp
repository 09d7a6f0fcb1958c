/*
 * Checks the product queries behind the sales grid: filtering, order, paging, volume tiers, active
 * flags and the stock shown on tiles. Before each test a small catalogue is inserted whose names
 * are chosen to collide under careless matching, such as "50% off soap" beside "500 g soap". The
 * tests call query_grid_products, its cursor variant or query_tile_stock on a session and compare
 * names or fields with fixed lists. Several tests add products of their own and then search by a
 * shared prefix, which keeps the common catalogue out of the result.
 */
#include "core/db/database.h"
#include "core/sales/catalog_query.h"
#include "support/app_fixture.h"
#include "support/seed.h"
#include "support/server_env.h"

#include <QtTest>
#include <map>

using namespace pos;

namespace {

// Leaves order and duplicates as they are, so a comparison also proves the sorting and that both
// products named Apple are present.
QStringList names(const std::vector<Product>& products)
{
    QStringList out;
    for (const Product& p : products)
        out << p.name;
    return out;
}

} // namespace

class TestCatalogQuery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        app_ = std::make_unique<test::TempApp>();
        fruit_ = test::add_category(QStringLiteral("Fruit"));
        other_ = test::add_category(QStringLiteral("Other"));
        // Inserted out of order; ties on the name fall back to the id.
        for (const auto& [name, cat] : std::vector<std::pair<QString, qint64>> {
                 { QStringLiteral("banana"), fruit_ },
                 { QStringLiteral("Zucchini"), other_ },
                 { QStringLiteral("Apple"), fruit_ },
                 { QStringLiteral("Ärger-Tee"), other_ },
                 { QStringLiteral("apple juice"), other_ },
                 { QStringLiteral("50% off soap"), other_ },
                 { QStringLiteral("500 g soap"), other_ },
                 { QStringLiteral("tea_bags"), other_ },
                 { QStringLiteral("teaXbags"), other_ },
                 { QStringLiteral("back\\slash"), other_ },
                 { QStringLiteral("Apple"), other_ },
             })
            test::add_product({ .name = name, .sku = name + QString::number(++n_), .category_id = cat });
        // Sits in the Fruit category, so it would turn up in both the full list and the category
        // list if inactive products were not filtered out.
        test::add_product(
            { .name = QStringLiteral("Apricot (old)"), .category_id = fruit_, .is_active = false });
    }
    void cleanup() { app_.reset(); }

    void filters_and_order_data()
    {
        QTest::addColumn<bool>("fruit_only");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        // Byte order: capitals before small letters, non-ASCII last; the inactive product never shows.
        QTest::newRow("everything") << false << QString()
                                    << QStringList { "50% off soap", "500 g soap", "Apple", "Apple",
                                           "Zucchini", "apple juice", "back\\slash", "banana", "teaXbags",
                                           "tea_bags", "Ärger-Tee" };
        QTest::newRow("category") << true << QString() << QStringList { "Apple", "banana" };
        QTest::newRow("A-Z ignore case")
            << false << "APPLE" << QStringList { "Apple", "Apple", "apple juice" };
        QTest::newRow("inner substring") << false << "uic" << QStringList { "apple juice" };
        // Both filters apply together: the other Apple and the apple juice match the text but
        // belong to the other category.
        QTest::newRow("search and category") << true << "app" << QStringList { "Apple" };
        // As a wildcard the percent sign would also let "500 g soap" through.
        QTest::newRow("percent is literal") << false << "50%" << QStringList { "50% off soap" };
        // As a wildcard the underscore would also match the X in "teaXbags".
        QTest::newRow("underscore is literal") << false << "a_b" << QStringList { "tea_bags" };
        // The search text is the three characters k, backslash and s. The backslash must not act
        // as an escape for the s.
        QTest::newRow("backslash is literal") << false << "k\\s" << QStringList { "back\\slash" };
        QTest::newRow("only A-Z fold case") << false << QStringLiteral("ärger") << QStringList {};
        QTest::newRow("exact non-ASCII") << false << QStringLiteral("Ärger") << QStringList { "Ärger-Tee" };
        QTest::newRow("no match") << false << "kiwi" << QStringList {};
    }
    void filters_and_order()
    {
        QFETCH(bool, fruit_only);
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        Session s = get_session();
        // The last two arguments are offset and limit. A limit of 100 is far above the catalogue's
        // size, so the whole result comes back at once.
        const auto products
            = query_grid_products(s, fruit_only ? std::optional(fruit_) : std::nullopt, search, 0, 100);
        QCOMPARE(names(products), expected);
    }

    void equal_names_keep_id_order()
    {
        Session s = get_session();
        // Three names match, but the capital A sorts first, so the limit of 2 leaves exactly the
        // two products named Apple.
        const auto products = query_grid_products(s, std::nullopt, QStringLiteral("Apple"), 0, 2);
        QCOMPARE(products.size(), size_t(2));
        QVERIFY(products[0].id < products[1].id);
    }

    // Pages by offset and pages continuing after the last product both give the whole list in order.
    void pages_add_up_to_the_whole_list()
    {
        Session s = get_session();
        const QStringList all = names(query_grid_products(s, std::nullopt, QString(), 0, 100));
        // Of the 11 active products, pages of 2, 3 and 4 end with a short page, while pages of 1
        // come out even and need one more, empty, page to show the end.
        for (int page : { 1, 2, 3, 4 }) {
            QStringList by_offset, by_cursor;
            for (int offset = 0;; offset += page) {
                const auto p = query_grid_products(s, std::nullopt, QString(), offset, page);
                by_offset << names(p);
                if (int(p.size()) < page) break;
            }
            auto p = query_grid_products(s, std::nullopt, QString(), 0, page);
            by_cursor << names(p);
            while (int(p.size()) == page) {
                // The cursor needs the id as well as the name. With one product per page,
                // continuing after the name Apple alone would either skip the second Apple or
                // return the first one again.
                p = query_grid_products_after(s, std::nullopt, QString(), p.back().name, p.back().id, page);
                by_cursor << names(p);
            }
            QCOMPARE(by_offset, all);
            QCOMPARE(by_cursor, all);
        }
        // A limit of 0 means no products, not an unlimited list.
        QVERIFY(query_grid_products(s, std::nullopt, QString(), 0, 0).empty());
    }

    void tiers_come_with_their_own_product()
    {
        // The tiers are given with 10 before 5 but are expected by rising minimum quantity, so
        // index 0 is the tier from 5 and index 1 the one from 10 at 90.
        const qint64 a
            = test::add_product({ .name = QStringLiteral("Tiered A"), .tiers = { { 10, 90 }, { 5, 95 } } });
        const qint64 b = test::add_product({ .name = QStringLiteral("Tiered B"), .tiers = { { 3, 7 } } });
        test::add_product({ .name = QStringLiteral("Tiered C") });
        Session s = get_session();
        const auto products = query_grid_products(s, std::nullopt, QStringLiteral("Tiered"), 0, 10);
        QCOMPARE(products.size(), size_t(3));
        QCOMPARE(products[0].id, a);
        QCOMPARE(products[0].volume_tiers.size(), size_t(2));
        QCOMPARE(products[0].volume_tiers[0].min_qty, 5.0);
        QCOMPARE(products[0].volume_tiers[1].unit_price, 90.0);
        QCOMPARE(products[1].id, b);
        QCOMPARE(products[1].volume_tiers.size(), size_t(1));
        QCOMPARE(products[1].volume_tiers[0].product_id, b);
        QVERIFY(products[2].volume_tiers.empty());
    }

    // Older databases may hold NULL or text in is_active; the grid reads them as the records do.
    void active_flag_as_the_records_read_it()
    {
        if (test::on_server()) QSKIP("flags stored as text are found only in pos.db files of older versions");
        const qint64 null_flag = test::add_product({ .name = QStringLiteral("Flag null") });
        const qint64 text_true = test::add_product({ .name = QStringLiteral("Flag text") });
        const qint64 text_false = test::add_product({ .name = QStringLiteral("Flag off") });
        {
            // The flags are changed and committed in a session of their own, which ends before the
            // query below opens another.
            Session s = get_session();
            // NULL counts as active, and so does the text 'True' in the next statement. Only
            // 'false' hides its product.
            s.exec(QStringLiteral("UPDATE products SET is_active = NULL WHERE id = ?"), { null_flag });
            s.exec(QStringLiteral("UPDATE products SET is_active = 'True' WHERE id = ?"), { text_true });
            s.exec(QStringLiteral("UPDATE products SET is_active = 'false' WHERE id = ?"), { text_false });
            s.commit();
        }
        Session s = get_session();
        QCOMPARE(names(query_grid_products(s, std::nullopt, QStringLiteral("Flag"), 0, 10)),
            (QStringList { "Flag null", "Flag text" }));
    }

    // Stock of many shown tiles is read in more than one statement; ids without a product are left out.
    void tile_stock_of_the_given_ids()
    {
        std::vector<qint64> ids;
        // Each product gets its own figures, so mixed-up rows would show: i = 10 has stock 5.0 and
        // reorder level 3.
        for (int i = 0; i < 1203; ++i)
            ids.push_back(test::add_product({ .name = QStringLiteral("S%1").arg(i),
                .stock_qty = i * 0.5,
                .reorder_level = double(i % 7) }));
        // No product has this id, so 1204 ids are asked for and 1203 rows expected.
        ids.push_back(999999);
        Session s = get_session();
        const std::vector<TileStock> stock = query_tile_stock(s, ids);
        QCOMPARE(stock.size(), size_t(1203));
        // Looked up by id because the test does not rely on the order in which the rows come back.
        std::map<qint64, TileStock> by_id;
        for (const TileStock& t : stock)
            by_id[t.id] = t;
        for (int i = 0; i < 1203; ++i) {
            const TileStock& t = by_id.at(ids[size_t(i)]);
            QCOMPARE(t.stock_qty, i * 0.5);
            QCOMPARE(t.reorder_level, double(i % 7));
        }
        // An empty list of ids is a valid request and gives an empty result.
        QVERIFY(query_tile_stock(s, {}).empty());
    }

private:
    std::unique_ptr<test::TempApp> app_;
    qint64 fruit_ = 0;
    qint64 other_ = 0;
    // Goes into the SKU, so the two products named Apple get different ones. It is not reset by
    // init and simply counts on through the run.
    int n_ = 0;
};

QTEST_GUILESS_MAIN(TestCatalogQuery)
#include "test_catalog_query.moc"
