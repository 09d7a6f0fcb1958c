// What differs between the two backends, checked where it differs: the server's schema, its connection
// string, its locks and lost connections (server run only), and the forms that must give the embedded
// backend's results on both (name order, the literal name match).
#include "core/app/app_paths.h"
#include "core/app/startup.h"
#include "core/db/database.h"
#include "core/db/schema.h"
#include "core/db/server_schema.h"
#include "core/sales/catalog_query.h"
#include "support/app_fixture.h"
#include "support/seed.h"
#include "support/server_env.h"

#include <QFile>
#include <QtTest>
#include <libpq-fe.h>

using namespace pos;

namespace {

QStringList column(Session& s, const QString& sql, const QVariantList& binds = {})
{
    QStringList out;
    Query q = s.query(sql, binds);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Runs SQL on the private server outside the program, as another program would.
void admin_exec(const QByteArray& sql)
{
    PGconn* c = PQconnectdb(test::server_conninfo().toUtf8().constData());
    QVERIFY2(PQstatus(c) == CONNECTION_OK, PQerrorMessage(c));
    PGresult* r = PQexec(c, sql.constData());
    const ExecStatusType st = PQresultStatus(r);
    QVERIFY2(st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK, PQresultErrorMessage(r));
    PQclear(r);
    PQfinish(c);
}

} // namespace

class TestServerBackend : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Names sort byte by byte (upper case first, accented letters last), as pos.db sorts them.
    void names_sort_as_in_pos_db()
    {
        test::TempApp app;
        for (const char* name : { "apple", "Banana", "\xc3\x84pfel", "banana", "Zucchini", "_under" })
            test::add_category(QString::fromUtf8(name));
        Session s = get_session();
        QCOMPARE(column(s, QStringLiteral("SELECT name FROM categories ORDER BY name")),
            QStringList({ "Banana", "General", "Zucchini", "_under", "apple", "banana", "\u00c4pfel" }));
        QCOMPARE(column(s, QStringLiteral("SELECT name FROM categories WHERE name < ? ORDER BY name"),
                     { QStringLiteral("a") }),
            QStringList({ "Banana", "General", "Zucchini", "_under" }));
    }

    // The name search matches the typed text literally, ignoring the case of A to Z only.
    void name_match_is_literal_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("case of ASCII") << "TEA" << QStringList({ "Green tea", "Tea 50%" });
        QTest::newRow("percent is a character") << "%" << QStringList({ "Tea 50%" });
        QTest::newRow("underscore is a character") << "_" << QStringList({ "snake_case" });
        QTest::newRow("other letters keep their case") << "\u00e4" << QStringList({ "\u00e4pfel" });
    }
    void name_match_is_literal()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        test::TempApp app;
        int n = 0;
        for (const char* name : { "Green tea", "Tea 50%", "snake_case", "\xc3\x84PFEL", "\xc3\xa4pfel" })
            test::add_product({ .name = QString::fromUtf8(name), .sku = QString::number(++n) });
        Session s = get_session();
        QStringList names;
        for (const Product& p : query_grid_products(s, std::nullopt, typed, 0, 50))
            names << p.name;
        names.sort();
        QCOMPARE(names, found);
    }

    void schema_on_the_server()
    {
        if (!test::on_server()) QSKIP("the server's own schema");
        test::TempApp app;
        Session s = get_session();
        QStringList expected;
        for (const TableDef& t : schema_tables())
            expected << QString::fromLatin1(t.name);
        for (const TableDef& t : server_only_tables())
            expected << QString::fromLatin1(t.name);
        expected.sort();
        QCOMPARE(column(s,
                     QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = "
                                    "current_schema() AND table_type = 'BASE TABLE' ORDER BY table_name")),
            expected);
        // Ids are identities; money is double precision; texts and date-times compare byte by byte.
        QCOMPARE(
            column(s,
                QStringLiteral("SELECT column_name || ' ' || data_type || ' ' || is_identity || ' ' || "
                               "COALESCE(collation_name, '-') FROM information_schema.columns WHERE "
                               "table_schema = current_schema() AND table_name = 'sales' AND column_name "
                               "IN ('id', 'grand_total', 'invoice_no', 'created_at') ORDER BY column_name")),
            QStringList({ "created_at text NO C", "grand_total double precision NO -", "id bigint YES -",
                "invoice_no text NO C" }));
        // References are declared nowhere: pos.db does not enforce them either.
        QCOMPARE(
            s.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.table_constraints WHERE "
                                    "table_schema = current_schema() AND constraint_type = 'FOREIGN KEY'"))
                .toInt(),
            0);
        // Ids count up; a row inserted with its own id (store_settings) keeps it.
        const qint64 a = s.insert("categories", { { "name", QStringLiteral("A") } });
        const qint64 b = s.insert("categories", { { "name", QStringLiteral("B") } });
        QCOMPARE(b, a + 1);
        QCOMPARE(s.last_insert_id(), b);
        s.insert("store_settings", { { "id", 1 }, { "address", QStringLiteral("Main Road") } });
        s.commit();
        QCOMPARE(s.scalar(QStringLiteral("SELECT theme_mode FROM store_settings WHERE id = 1")).toString(),
            QStringLiteral("dark"));
    }

    // Refusals carry the embedded backend's sentences, which screens and imports look for.
    void constraint_failures_read_as_in_pos_db()
    {
        test::TempApp app;
        test::add_product({ .name = QStringLiteral("A"), .barcode = QString() });
        test::add_product({ .name = QStringLiteral("B") });
        test::add_product({ .name = QStringLiteral("C") });
        auto failure = [](auto&& write) {
            try {
                write();
            } catch (const DbError& e) {
                return e.message();
            }
            return QString();
        };
        QCOMPARE(failure([] { test::add_product({ .name = QStringLiteral("D"), .barcode = QString() }); }),
            QStringLiteral("UNIQUE constraint failed: products.barcode"));
        QCOMPARE(failure([] {
            test::add_product({ .name = QStringLiteral("A2"), .sku = QStringLiteral("SKU-A") });
        }),
            QStringLiteral("UNIQUE constraint failed: products.sku"));
        QCOMPARE(failure([] {
            Session s = get_session();
            s.insert("categories", { { "name", QVariant() } });
        }),
            QStringLiteral("NOT NULL constraint failed: categories.name"));
    }

    void early_server_schema_is_migrated()
    {
        if (!test::on_server()) QSKIP("an early version's schema on the server");
        test::TempApp app(false);
        {
            Session s = get_session();
            s.exec(
                QStringLiteral("CREATE TABLE products (id bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY "
                               "KEY, sku text NOT NULL UNIQUE, barcode text, name text NOT NULL, "
                               "category_id bigint, preferred_supplier_id bigint, cost_price double "
                               "precision, sale_price double precision NOT NULL, tax_rate double precision, "
                               "stock_qty double precision, reorder_level double precision, is_active "
                               "smallint)"));
            s.exec(QStringLiteral("INSERT INTO products (sku, name, sale_price, is_active) VALUES ('OLD-1', "
                                  "'Old Tea', 12.5, 1)"));
            s.commit();
        }
        QStringList lines;
        prepare_database([&](const QString& line) { lines << line; });
        QVERIFY2(lines.last().startsWith(QStringLiteral("Added columns: products.discount_percent, "
                                                        "products.image_path, products.unit_id")),
            qPrintable(lines.last()));
        QVERIFY(lines.last().contains(QStringLiteral("products.sell_by_amount")));
        Session s = get_session();
        QCOMPARE(s.scalar(QStringLiteral("SELECT discount_percent FROM products")).toDouble(), 0.0);
        QCOMPARE(s.scalar(QStringLiteral("SELECT sell_by_amount FROM products")).toInt(), 0);
        // The shared pictures arrived with the server form: its table is there, empty.
        QCOMPARE(s.scalar(QStringLiteral("SELECT COUNT(*) FROM product_images")).toInt(), 0);
        lines.clear();
        prepare_database([&](const QString& line) { lines << line; });
        QCOMPARE(lines, QStringList({ "No columns needed adding — database already up to date." }));
    }

    // The password comes only the ways libpq reads it; the server is named without one.
    void connection_strings_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("error");
        QTest::newRow("password keyword") << "host=shop-server dbname=ulvio password=secret"
                                          << "must not hold a password";
        QTest::newRow("password in the URI") << "postgresql://pos:secret@shop-server/ulvio"
                                             << "must not hold a password";
        QTest::newRow("not a connection string") << "host='shop"
                                                 << "is not a valid connection string";
        QTest::newRow("nobody listens") << "host=/nonexistent-socket-folder port=1 dbname=ulvio user=pos"
                                        << "the database server \"pos@/nonexistent-socket-folder:1/ulvio\" "
                                           "cannot be reached";
    }
    void connection_strings()
    {
        QFETCH(QString, server);
        QFETCH(QString, error);
        test::TempApp app(false);
        {
            QFile ini(app.path(QStringLiteral("installation.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[database]\nserver=" + server.toUtf8() + "\n");
        }
        set_database_server_for_tests(QString());
        close_all_connections();
        QCOMPARE(database_backend(), DatabaseBackend::Server);
        try {
            prepare_database(silent_console);
            QFAIL("start-up went on");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(error), qPrintable(e.message()));
            QVERIFY(!e.message().contains(QLatin1String("secret")));
        }
        QVERIFY(!database_server_display().contains(QLatin1String("secret")));
        QFile::remove(app.path(QStringLiteral("installation.ini")));
    }

    // The client programs get the till's limits; the installation's own settings and odd values survive.
    void tool_connection_strings_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QStringList>("expected"); // key=value pairs the parsed result must hold
        QTest::newRow("URI") << "postgresql://pos@shop-server:5433/ulvio"
                             << QStringList { "host=shop-server", "port=5433", "user=pos", "dbname=ulvio",
                                    "connect_timeout=5", "keepalives=1", "tcp_user_timeout=10000" };
        QTest::newRow("own timeout kept") << "host=shop-server dbname=ulvio connect_timeout=30"
                                          << QStringList { "connect_timeout=30", "keepalives_idle=5" };
        QTest::newRow("quotes and spaces") << R"(host=shop-server dbname='back office \' shop')"
                                           << QStringList { "dbname=back office ' shop" };
    }
    void tool_connection_strings()
    {
        QFETCH(QString, server);
        QFETCH(QStringList, expected);
        const QByteArray out = server_tool_conninfo(server).toUtf8();
        PQconninfoOption* options = PQconninfoParse(out.constData(), nullptr);
        QVERIFY2(options, out.constData());
        QStringList got;
        for (PQconninfoOption* o = options; o->keyword; ++o)
            if (o->val && *o->val) got << QString::fromUtf8(o->keyword) + '=' + QString::fromUtf8(o->val);
        PQconninfoFree(options);
        for (const QString& pair : expected)
            QVERIFY2(got.contains(pair), qPrintable(pair + " missing from " + QString::fromUtf8(out)));
        QCOMPARE(got.filter(QRegularExpression(QStringLiteral("^connect_timeout="))).size(), 1);
    }

    // Two sessions of one program on the same row: the second gives up at once rather than wait for a
    // lock that only the first, on the same thread, could release. Other rows do not wait at all.
    void sessions_of_this_program_on_the_same_row()
    {
        if (!test::on_server()) QSKIP("row locks of the server");
        test::TempApp app;
        const qint64 tea = test::add_product({ .name = QStringLiteral("Tea") });
        const qint64 rice = test::add_product({ .name = QStringLiteral("Rice") });
        Session a = get_session();
        a.exec(QStringLiteral("UPDATE products SET stock_qty = 1 WHERE id = ?"), { tea });
        Session b = get_session();
        b.exec(QStringLiteral("UPDATE products SET stock_qty = 2 WHERE id = ?"), { rice });
        b.commit();
        Session c = get_session();
        QElapsedTimer timer;
        timer.start();
        try {
            c.exec(QStringLiteral("UPDATE products SET stock_qty = 3 WHERE id = ?"), { tea });
            QFAIL("the second writer of the row was let through");
        } catch (const DbError& e) {
            QCOMPARE(e.message(), QStringLiteral("another open session of this program holds the database"));
        }
        QVERIFY(timer.elapsed() < 2000);
        a.commit();
        c.close();
        QCOMPARE(test::get_product(tea).stock_qty, 1.0);
        QCOMPARE(test::get_product(rice).stock_qty, 2.0);
    }

    // A failed statement ends the server's transaction: the commit after it is a failure, never a
    // success that stored half the unit of work.
    void commit_after_a_failure_fails()
    {
        if (!test::on_server()) QSKIP("the server's aborted transactions");
        test::TempApp app;
        Session s = get_session();
        s.insert("categories", { { "name", QStringLiteral("Kept?") } });
        QVERIFY_THROWS_EXCEPTION(DbError, s.insert("categories", { { "name", QStringLiteral("General") } }));
        QVERIFY_THROWS_EXCEPTION(DbError, s.commit());
        s.close();
        QCOMPARE(test::count_rows("categories"), 1);
    }

    // The server ends a connection in the middle of a unit of work: that one fails with the sentence for
    // it; one ended while it sat in the pool is replaced unnoticed. The next action connects again.
    void lost_connection_reconnects()
    {
        if (!test::on_server()) QSKIP("connections to the server");
        test::TempApp app;
        auto backend_pid
            = [](Session& s) { return s.scalar(QStringLiteral("SELECT pg_backend_pid()")).toString(); };
        {
            Session s = get_session();
            s.insert("categories", { { "name", QStringLiteral("Lost") } });
            // Gone before the commit is sent (one lost while it waits for its answer is "unconfirmed").
            admin_exec("SELECT pg_terminate_backend(" + backend_pid(s).toLatin1() + ", 5000)");
            try {
                s.commit();
                QFAIL("a dead connection committed");
            } catch (const DbError& e) {
                QCOMPARE(e.message(), QStringLiteral("the database server cannot be reached"));
            }
        }
        QCOMPARE(test::count_rows("categories"), 1);
        {
            Session s = get_session();
            admin_exec("SELECT pg_terminate_backend(" + backend_pid(s).toLatin1() + ")");
        }
        QTest::qWait(200);
        test::add_category(QStringLiteral("Found"));
        QCOMPARE(test::count_rows("categories"), 2);
    }

    // Another till's commit is noticed by the change counter; nothing changes it while nobody writes.
    void change_probe_sees_other_writers()
    {
        test::TempApp app;
        auto probe = open_change_probe();
        const std::optional<qint64> before = probe->version();
        QVERIFY(before);
        // (Other test programs write to the same server meanwhile.)
        if (!test::on_server()) QCOMPARE(probe->version(), before);
        test::add_category(QStringLiteral("Snacks"));
        QVERIFY(probe->version() != before);
    }
};

QTEST_GUILESS_MAIN(TestServerBackend)
#include "test_server_backend.moc"
