#include "core/db/database.h"
#include "core/db/datetime.h"
#include "core/db/loaders.h"
#include "core/db/migrate_schema.h"
#include "core/db/schema.h"
#include "support/app_fixture.h"
#include "support/seed.h"
#include "support/server_env.h"

#include <QtTest>

using namespace pos;

class TestSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The same insert is run twice, once without and once with commit(). The counts 1 and then 2
    // show that only the second survived and that the first left nothing behind.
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
                             << "SELECT COUNT(*) = 1 FROM categories";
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

    // The error must carry SQLite's text unchanged, since it names the table and column that
    // clashed.
    void failed_statement_reports_database_text()
    {
        test::TempApp app;
        test::add_product({ .name = QStringLiteral("Tea"), .sku = QStringLiteral("T1") });
        Session s = get_session();
        try {
            s.insert("products",
                { { "sku", QStringLiteral("T1") }, { "name", QStringLiteral("X") }, { "sale_price", 1.0 } });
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
            // Reading is allowed while the other session has an uncommitted write, and it shows
            // the old state, one row. The scope closes this session before a.commit(), which needs
            // the database free of readers.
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
        const qint64 id = s.insert("products",
            { { "sku", QStringLiteral("S") }, { "name", QStringLiteral("N") }, { "sale_price", 2.5 } });
        s.commit();
        auto p = load_product(s, id);
        QVERIFY(p);
        QCOMPARE(p->is_active, true);
        QCOMPARE(p->sell_by_amount, false);
        QCOMPARE(p->stock_qty, 0.0);
        if (!test::on_server())
            QCOMPARE(s.scalar(QStringLiteral("SELECT typeof(is_active) FROM products WHERE id = ?"), { id })
                         .toString(),
                QStringLiteral("integer"));
    }

    // A and B leave the barcode out and both get in, because a unique index counts NULLs as
    // distinct. C and D set it to QString(), and the second one is refused, so that is stored as a
    // value and not as NULL.
    void null_and_empty_barcodes()
    {
        test::TempApp app;
        test::add_product({ .name = QStringLiteral("A") });
        test::add_product({ .name = QStringLiteral("B") });
        test::add_product({ .name = QStringLiteral("C"), .barcode = QString() });
        QVERIFY_THROWS_EXCEPTION(
            DbError, test::add_product({ .name = QStringLiteral("D"), .barcode = QString() }));
    }

    // Two sessions of one thread can never wait each other out: the one that would wait fails at once.
    void waiting_on_a_session_of_this_program_fails_at_once()
    {
        if (test::on_server())
            QSKIP("the write lock of the whole pos.db file (the server's row locks: test_server_backend)");
        test::TempApp app;
        const QString message = QStringLiteral("another open session of this program holds the database");
        {
            // A write not yet committed blocks another session's write.
            Session a = get_session();
            a.insert("categories", { { "name", QStringLiteral("A") } });
            Session b = get_session();
            try {
                b.insert("categories", { { "name", QStringLiteral("B") } });
                QFAIL("second writer was let through");
            } catch (const DbError& e) {
                QCOMPARE(e.message(), message);
            }
            a.commit();
        }
        {
            // A query part-way through its rows blocks another session's commit until it is read out.
            Session a = get_session();
            Query q = a.query(QStringLiteral("SELECT name FROM categories"));
            QVERIFY(q.next());
            Session b = get_session();
            b.insert("categories", { { "name", QStringLiteral("C") } });
            try {
                b.commit();
                QFAIL("commit went through under an open query");
            } catch (const DbError& e) {
                QCOMPARE(e.message(), message);
            }
            while (q.next()) { }
            b.commit();
        }
        QCOMPARE(test::count_rows("categories"), 3);
    }

    // A picked date binds as that day's midnight, so it falls inside the day's bounds.
    void dates_bind_in_the_stored_form()
    {
        test::TempApp app;
        const QDate start(2024, 1, 5);
        {
            Session s = get_session();
            s.insert("expenses", { { "amount", 10.0 }, { "expense_date", start } });
            s.insert("expenses", { { "amount", 20.0 }, { "expense_date", start.addDays(1) } });
            s.commit();
        }
        Session s = get_session();
        // The fixed-width form with the year first makes comparing text the same as comparing
        // times, which the range queries rely on.
        QCOMPARE(s.scalar(QStringLiteral("SELECT expense_date FROM expenses ORDER BY id LIMIT 1")).toString(),
            QStringLiteral("2024-01-05 00:00:00.000000"));
        // BETWEEN includes both bounds, and both expenses fall inside: 10 + 20 = 30.
        QCOMPARE(
            s.scalar(QStringLiteral("SELECT SUM(amount) FROM expenses WHERE expense_date BETWEEN ? AND ?"),
                 { qdate_to_dt(start), qdate_to_dt(start.addDays(1), true) })
                .toDouble(),
            30.0);
        // A date bound as a parameter compares the same way as the bound text.
        QCOMPARE(s.scalar(QStringLiteral("SELECT COUNT(*) FROM expenses WHERE expense_date >= ?"), { start })
                     .toInt(),
            2);
    }

    void update_and_savepoints()
    {
        test::TempApp app;
        Session s = get_session();
        const qint64 id = s.insert("categories", { { "name", QStringLiteral("Old") } });
        QCOMPARE(s.update("categories", id, { { "name", QStringLiteral("New") } }), 1);
        // An id that does not exist is no error: update() returns the number of rows changed, here
        // 0.
        QCOMPARE(s.update("categories", id + 100, { { "name", QStringLiteral("Nobody") } }), 0);
        {
            auto kept = s.savepoint();
            s.insert("categories", { { "name", QStringLiteral("Kept") } });
            // Releasing keeps the row within the surrounding transaction; it still needs the
            // commit() below to last.
            kept.release();
        }
        {
            auto undone = s.savepoint();
            s.insert("categories", { { "name", QStringLiteral("Undone") } });
            // destroyed without release: only this row goes
        }
        s.commit();
        Session r = get_session();
        QStringList names;
        Query q = r.query(QStringLiteral("SELECT name FROM categories ORDER BY id"));
        while (q.next())
            names << q.value(0).toString();
        QCOMPARE(names, QStringList({ "General", "New", "Kept" }));
    }

    // One list of defaults serves inserts, the tables' declarations and the migration's DEFAULT clauses.
    void column_defaults_come_from_one_list()
    {
        test::TempApp app;
        Session s = get_session();
        // Every listed column exists (a missing one fails the statement).
        for (const ColumnDefault& d : column_defaults())
            s.query(QStringLiteral("SELECT ") + d.column + " FROM " + d.table + " WHERE 0 = 1");
        QStringList with_default;
        for (const MigrationEntry& e : MIGRATION_LIST)
            if (e.with_default) with_default << QString::fromLatin1(e.column) + " " + migration_sql_type(e);
        QCOMPARE(with_default,
            QStringList({ "discount_percent FLOAT DEFAULT 0.0", "theme_mode VARCHAR(10) DEFAULT 'dark'",
                "sell_by_amount BOOLEAN DEFAULT 0", "scale_enabled BOOLEAN DEFAULT 0",
                "scale_prefixes VARCHAR(100) DEFAULT '20-29'", "scale_item_digits INTEGER DEFAULT 5",
                "scale_value_digits INTEGER DEFAULT 5", "scale_value_kind VARCHAR(10) DEFAULT 'weight'",
                "scale_value_decimals INTEGER DEFAULT 3", "scale_price_check BOOLEAN DEFAULT 0",
                "auto_backup_enabled BOOLEAN DEFAULT 0", "auto_backup_keep INTEGER DEFAULT 14",
                "auto_backup_at_logout BOOLEAN DEFAULT 1", "auto_backup_at_day_start BOOLEAN DEFAULT 1" }));
        const qint64 id = s.insert("expenses", { { "amount", 5.0 } });
        Query q = s.query(
            QStringLiteral("SELECT payment_method, expense_date, created_at FROM expenses WHERE id = ?"),
            { id });
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("cash"));
        QVERIFY(from_db_datetime(q.value(1)));
        QCOMPARE(q.value(1), q.value(2));
    }

    // Names are looked up the same way by value() and the record readers: a missing one throws.
    void missing_columns_throw_in_every_reader()
    {
        test::TempApp app;
        Session s = get_session();
        // Selects only id and name. That is enough for a category, but a unit also has a code, so
        // unit_from_row() must throw instead of returning a half-filled record.
        Query q = s.query(QStringLiteral("SELECT id, name FROM categories"));
        QVERIFY(q.next());
        QCOMPARE(q.value("name").toString(), QStringLiteral("General"));
        QVERIFY_THROWS_EXCEPTION(DbError, q.value("nope"));
        QVERIFY_THROWS_EXCEPTION(DbError, unit_from_row(q));
        QCOMPARE(category_from_row(q).name, QStringLiteral("General"));
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "test_session.moc"
