#include "core/db/database.h"
#include "core/db/loaders.h"
#include "support/app_fixture.h"
#include "support/seed.h"

#include <QtTest>

using namespace pos;

class TestSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void uncommitted_changes_are_discarded()
    {
        test::TempApp app;
        {
            Session s = get_session();
            s.insert("categories", { { "name", QStringLiteral("Drinks") } });
            // destroyed without commit
        }
        QCOMPARE(test::count_rows("categories"), 1); // only "General"
        {
            Session s = get_session();
            s.insert("categories", { { "name", QStringLiteral("Drinks") } });
            s.commit();
        }
        QCOMPARE(test::count_rows("categories"), 2);
    }

    // Writes that do not begin with INSERT, UPDATE or DELETE are held for the commit too.
    void every_kind_of_write_waits_for_commit_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("check");
        QTest::newRow("WITH ... DELETE") << "WITH gone AS (SELECT id FROM categories) DELETE FROM categories "
                                            "WHERE id IN (SELECT id FROM gone)"
                                         << "SELECT COUNT(*) = 1 FROM categories";
        QTest::newRow("leading comment") << "-- tidy up\nDELETE FROM categories"
                                         << "SELECT COUNT(*) = 1 FROM categories";
        QTest::newRow("DDL") << "DROP TABLE categories"
                             << "SELECT COUNT(*) = 1 FROM sqlite_master WHERE name = 'categories'";
    }
    void every_kind_of_write_waits_for_commit()
    {
        QFETCH(QString, sql);
        QFETCH(QString, check);
        test::TempApp app;
        {
            Session s = get_session();
            s.exec(sql);
            QVERIFY(s.in_transaction());
            // destroyed without commit
        }
        Session s = get_session();
        QCOMPARE(s.scalar(check).toInt(), 1);
    }

    void failed_statement_reports_database_text()
    {
        test::TempApp app;
        test::add_product({ .name = QStringLiteral("Tea"), .sku = QStringLiteral("T1") });
        Session s = get_session();
        try {
            s.insert("products", { { "sku", QStringLiteral("T1") }, { "name", QStringLiteral("X") }, { "sale_price", 1.0 } });
            QFAIL("duplicate SKU accepted");
        } catch (const DbError& e) {
            QCOMPARE(e.message(), QStringLiteral("UNIQUE constraint failed: products.sku"));
        }
    }

    void sessions_are_independent_and_see_committed_data_only()
    {
        test::TempApp app;
        Session a = get_session();
        a.insert("categories", { { "name", QStringLiteral("A") } });
        {
            Session b = get_session();
            QCOMPARE(b.scalar(QStringLiteral("SELECT COUNT(*) FROM categories")).toLongLong(), 1);
        }
        a.commit();
        Session c = get_session();
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM categories")).toLongLong(), 2);
    }

    void insert_applies_column_defaults()
    {
        test::TempApp app;
        Session s = get_session();
        const qint64 id = s.insert("products", { { "sku", QStringLiteral("S") }, { "name", QStringLiteral("N") }, { "sale_price", 2.5 } });
        s.commit();
        auto p = load_product(s, id);
        QVERIFY(p);
        QCOMPARE(p->is_active, true);
        QCOMPARE(p->sell_by_amount, false);
        QCOMPARE(p->stock_qty, 0.0);
        QCOMPARE(s.scalar(QStringLiteral("SELECT typeof(is_active) FROM products WHERE id = ?"), { id }).toString(),
            QStringLiteral("integer"));
    }

    void null_and_empty_barcodes()
    {
        test::TempApp app;
        test::add_product({ .name = QStringLiteral("A") });
        test::add_product({ .name = QStringLiteral("B") });
        test::add_product({ .name = QStringLiteral("C"), .barcode = QString() });
        QVERIFY_THROWS_EXCEPTION(DbError, test::add_product({ .name = QStringLiteral("D"), .barcode = QString() }));
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "test_session.moc"
