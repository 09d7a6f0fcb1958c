/*
 * Copies a generated shop's SQLite file into freshly made server schemas and compares both sides
 * through fingerprint(), a list of row counts and sums. The process has one current database, so
 * use() decides what every later session reads: init() leaves it on the shop's file, a test moves
 * it to the target, and cleanup() returns it to the fixture's schema before dropping the targets.
 * Connections are closed before a copy or a hash of the file. The same copy is also run through
 * the program's command line, judged by exit code and output.
 */
#include "core/db/copy_to_server.h"
#include "core/db/database.h"
#include "core/db/picture_table.h"
#include "core/db/schema.h"
#include "core/inventory/product_images.h"
#include "support/app_fixture.h"
#include "support/seed.h"
#include "support/seed_shop.h"
#include "support/server_env.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>
#include <memory>

using namespace pos;

namespace {

// A failed check here returns from this helper alone; the test is marked failed, yet the caller
// runs on.
void write_bytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray file_hash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Every table's row count and the sums of its money and quantity columns, on the process's database.
QStringList fingerprint()
{
    QStringList out;
    Session s = get_session();
    // The table names come from the schema itself, so a table added there is counted without a
    // change here.
    for (const TableDef& t : schema_tables()) {
        const QString table = QLatin1String(t.name);
        out << table + QLatin1Char('=')
                + s.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toString();
    }
    for (const char* col : { "products.stock_qty", "products.sale_price", "sales.grand_total",
             "sale_items.qty", "inventory_ledger.change_qty", "payments.amount", "expenses.amount" }) {
        // The dot splits each entry: "sale_items.qty" gives table sale_items and column qty.
        const QString c = QLatin1String(col);
        const QString table = c.section(QLatin1Char('.'), 0, 0);
        // SUM over no rows is NULL; COALESCE makes that 0, so an empty table reads alike on both
        // databases.
        const double sum = s.scalar(QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM %2")
                                        .arg(c.section(QLatin1Char('.'), 1), table))
                               .toDouble();
        // Six fixed decimals in the C locale hide the tiny differences that adding doubles in
        // another order can leave.
        out << c + QLatin1Char('=') + QLocale::c().toString(sum, 'f', 6);
    }
    return out;
}

} // namespace

// Moving a shop from its pos.db to an empty database on its server.
class TestCopyToServer : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<test::TempApp> app_;
    QString own_; // the test's own schema (TempApp's)
    QStringList schemas_; // empty targets made by the test

    // The schema's name is noted at once, so cleanup() drops it even when the test fails halfway.
    QString empty_target()
    {
        QString schema;
        const QString conninfo = test::create_server_schema(&schema);
        schemas_ << schema;
        return conninfo;
    }
    void use(const QString& server)
    {
        close_all_connections();
        set_database_server_for_tests(server);
    }

private Q_SLOTS:
    void init()
    {
        // The skip returns before app_ is made, which is why cleanup() checks it for null.
        if (!test::on_server()) QSKIP("needs the database server (the postgresql run)");
        app_ = std::make_unique<test::TempApp>(false);
        // Must be read before the switch to the file below, which replaces this setting.
        own_ = database_server();
        // The shop's pos.db, with every kind of row.
        use(QString());
        test::prepare_quietly();
        test::seed_generated_shop({ .products = 60,
                                      .sales = 300,
                                      .purchase_orders = 20,
                                      .returns = 20,
                                      .purchase_returns = 5,
                                      .expenses = 20 },
            QDate(2024, 3, 31));
        close_all_connections();
    }
    void cleanup()
    {
        if (!app_) return;
        // Leaves the target first, so its schema is not dropped while still the current database.
        use(own_);
        for (const QString& schema : schemas_)
            test::drop_server_schema(schema);
        // One test object serves all test functions and data rows; names kept here would be
        // dropped again next time.
        schemas_.clear();
        app_.reset();
    }

    void copies_everything_and_leaves_the_file_alone()
    {
        const QStringList before = fingerprint();
        // fingerprint() has opened the file, and an open SQLite connection can hold changes
        // outside it, so the hash waits for the close.
        close_all_connections();
        const QByteArray hash = file_hash(DB_PATH());
        // The shop's pictures: two of its own, and what cannot be a product's picture on a till.
        QVERIFY(QDir().mkpath(app_->path(QStringLiteral("product_images/sub"))));
        // The explicit length 9 (3 + 1 + 5) keeps the zero byte and what follows it; without it
        // the text would end at "png".
        const std::vector<std::pair<QString, QByteArray>> pictures
            = { { QStringLiteral("0123456789abcdef0123456789abcdef.png"), QByteArray("png\0bytes", 9) },
                  { QStringLiteral("fedcba9876543210fedcba9876543210.JPG"), QByteArray("jpeg") } };
        for (const auto& [name, bytes] : pictures)
            write_bytes(app_->path(QStringLiteral("product_images/") + name), bytes);
        write_bytes(app_->path(QStringLiteral("product_images/a:b.png")), "left out");
        write_bytes(app_->path(QStringLiteral("product_images/sub/deeper.png")), "left out");
        const QString target = empty_target();

        QStringList lines;
        const CopyToServerResult r
            = copy_to_server(DB_PATH(), target, [&](const QString& line) { lines << line; });
        // A loose floor, as the 300 sales alone reach 300; the fingerprints below compare the
        // exact counts.
        QVERIFY(r.rows > 300);
        QCOMPARE(file_hash(DB_PATH()), hash);
        QVERIFY2(lines.last().startsWith(QStringLiteral("Done: ")), qPrintable(lines.join('\n')));
        QVERIFY(lines.contains(QStringLiteral("sales: copying 300 rows")));
        QCOMPARE(r.pictures, 2);
        QVERIFY2(lines.contains(QStringLiteral("product_images: a:b.png left out: not a picture name")),
            qPrintable(lines.join('\n')));

        // From here on sessions read the server, so the same fingerprint() now describes the copy.
        use(target);
        QCOMPARE(fingerprint(), before);
        {
            Session s = get_session();
            const auto index = read_picture_index(s);
            // Equal sizes show that neither "left out" file got in; the loop then checks names and
            // bytes.
            QCOMPARE(index.size(), pictures.size());
            for (const auto& [name, bytes] : pictures) {
                const std::optional<StoredPicture> p = read_picture(s, name);
                QVERIFY(p);
                QCOMPARE(p->data, bytes);
            }
        }
        // The copying PC's own files are already current copies: a till there fetches nothing.
        {
            const QString own = app_->path(QStringLiteral("product_images/") + pictures[0].first);
            const QDateTime stamp = QFileInfo(own).lastModified();
            QCOMPARE(make_server_image_store(0)->local_file(own), own);
            // An unchanged modification time shows the file was not written again.
            QCOMPARE(QFileInfo(own).lastModified(), stamp);
        }
        // New rows continue after the copied ids, and the copied users can log in.
        const qint64 max_id = [] {
            Session s = get_session();
            return s.scalar(QStringLiteral("SELECT MAX(id) FROM products")).toLongLong();
        }();
        // Copied rows bring their own ids. If the highest is 60, the new product must get 61 or
        // more, not a number already taken.
        QVERIFY(test::add_product({ .name = QStringLiteral("New on the server") }) > max_id);
        QCOMPARE(test::get_user_by_name(QStringLiteral("Admin")).name, QStringLiteral("Admin"));

        // A second copy into the now used database is refused and changes nothing there.
        const QStringList filled = fingerprint();
        close_all_connections();
        try {
            copy_to_server(DB_PATH(), target, nullptr);
            // QFAIL returns rather than throws, so the handler below sees just what copy_to_server
            // raised.
            QFAIL("a copy into a database holding rows was accepted");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("is not empty")), qPrintable(e.message()));
        }
        QCOMPARE(fingerprint(), filled);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("conninfo");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("password in the string")
            << QStringLiteral("password=secret") << QString() << QStringLiteral("must not hold a password");
        QTest::newRow("not a connection string")
            << QStringLiteral("host") << QString() << QStringLiteral("not a valid connection string");
        QTest::newRow("no pos.db") << QString() << QStringLiteral("missing.db")
                                   << QStringLiteral("there is no database to copy");
    }
    void refusals()
    {
        QFETCH(QString, conninfo);
        QFETCH(QString, file);
        QFETCH(QString, message);
        const QString target = empty_target();
        try {
            // An empty column means the valid default, so each row spoils one argument. The first
            // row passes the target followed by " password=secret" with the real file.
            copy_to_server(file.isEmpty() ? DB_PATH() : app_->path(file),
                conninfo.isEmpty() ? target : target + QLatin1Char(' ') + conninfo, nullptr);
            QFAIL("accepted");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
            // The refusal must not repeat the password, since messages end up on screens and in
            // logs.
            QVERIFY2(!e.message().contains(QStringLiteral("secret")), qPrintable(e.message()));
        }
        // SQLite by default creates a missing file on opening it; a refused copy must not leave
        // one behind.
        QVERIFY(!QFile::exists(app_->path(QStringLiteral("missing.db"))));
    }

    void command_line()
    {
        // The real program in the shop's folder, as the shop would run it.
        const QString exe = app_->path(QStringLiteral("ulvio-pos"));
        QVERIFY(QFile::copy(QStringLiteral(POS_BINARY_DIR "/src/ulvio-pos"), exe));
        const QString target = empty_target();
        // The order matters: the first run fills the target and exits with 0, the second finds it
        // filled and exits with 1.
        for (const int expected : { 0, 1 }) {
            QProcess p;
            // Arguments go as a list without a shell, so a connection string with spaces arrives
            // as one argument.
            p.start(exe, { QStringLiteral("--copy-to-server"), target });
            // Waits up to two minutes; a program that did not start also fails here.
            QVERIFY(p.waitForFinished(120000));
            const QString out = QString::fromUtf8(p.readAllStandardOutput());
            const QString err = QString::fromUtf8(p.readAllStandardError());
            QCOMPARE(p.exitCode(), expected);
            if (expected == 0) {
                // The leading newline requires some output before the closing line.
                QVERIFY2(out.contains(QStringLiteral("\nDone: ")), qPrintable(out + err));
            } else {
                QVERIFY2(err.startsWith(QStringLiteral("Could not copy the database to the server: ")),
                    qPrintable(err));
                QVERIFY2(err.contains(QStringLiteral("is not empty")), qPrintable(err));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestCopyToServer)
#include "test_copy_to_server.moc"
