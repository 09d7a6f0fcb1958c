/*
 * Runs the product picture store against pos.db or, in the tests that need it, the database
 * server, playing two tills in one process. A till here is just an app folder: on_till_a() and
 * on_till_b() switch the process-wide folder, so the switch has to come before the store call or
 * the PRODUCT_IMAGE_DIR() it is meant for. Both tills work on the one database, which is how a
 * picture added by one reaches the other. A server test skips itself on pos.db, and the pos.db
 * test skips itself on the server.
 */
#include "core/app/app_paths.h"
#include "core/db/database.h"
#include "core/db/datetime.h"
#include "core/db/picture_table.h"
#include "core/error.h"
#include "core/inventory/product_images.h"
#include "support/app_fixture.h"
#include "support/server_env.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace pos;

namespace {

// Returns an empty path when the file cannot be opened or is written short. WriteOnly truncates,
// so a second write to the same path leaves only the new bytes, and the file is closed on return,
// before a caller hands the path on.
QString write_file(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return {};
    return path;
}

// A missing file reads the same as an empty one, so callers compare with non-empty bytes, which a
// missing file cannot match.
QByteArray read_file(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file below a folder, hidden ones included, relative to it.
QStringList files_below(const QString& dir)
{
    QStringList out;
    // Hidden is needed so that a leftover dot file, such as a temporary one, shows up in the list
    // and fails the comparison.
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    // The iterator promises no order, and callers compare whole lists.
    out.sort();
    return out;
}

// For the server tests only: pos.db has no such table, as pos_db_keeps_pictures_as_files checks.
qint64 table_rows()
{
    Session s = get_session();
    return s.scalar(QStringLiteral("SELECT COUNT(*) FROM product_images")).toLongLong();
}

} // namespace

// Product pictures: files beside pos.db; on the shop's server, rows of the database that each till caches
// in its own product_images folder.
class TestProductImages : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<test::TempApp> app_; // till A's folder, and the database
    std::unique_ptr<QTemporaryDir> till_b_;
    // Lives as long as the test object, not one test, and lies outside both tills' folders, so
    // source files never count in files_below().
    QTemporaryDir sources_;

    void on_till_a() { set_app_dir_for_tests(app_->dir()); }
    void on_till_b() { set_app_dir_for_tests(till_b_->path()); }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so the exact row counts and
    // file lists below start from nothing.
    void init()
    {
        app_ = std::make_unique<test::TempApp>();
        till_b_ = std::make_unique<QTemporaryDir>();
    }
    void cleanup()
    {
        // Leaves till B's folder before it is deleted, so the app folder does not point at a
        // removed directory while app_ is taken down.
        on_till_a();
        till_b_.reset();
        app_.reset();
    }

    void pos_db_keeps_pictures_as_files()
    {
        if (test::on_server()) QSKIP("pos.db only");
        const QString source = write_file(sources_.filePath(QStringLiteral("Shelf.JPG")), "jpeg bytes");
        ProductImageStore& store = product_image_store();
        const QString path = store.add(source);
        QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(PRODUCT_IMAGE_DIR()).absoluteFilePath());
        QCOMPARE(read_file(path), QByteArray("jpeg bytes"));
        // The stored path is the file itself, as before; a path elsewhere is shown as it is.
        QCOMPARE(store.local_file(path), path);
        QCOMPARE(
            store.local_file(QStringLiteral("/other/place/x.png")), QStringLiteral("/other/place/x.png"));
        Session s = get_session();
        // No row in sqlite_master gives an invalid value: adding a picture did not create the
        // server's table in pos.db.
        QVERIFY(
            !s.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'product_images'")).isValid());
    }

    void a_picture_saved_on_one_till_shows_on_another()
    {
        if (!test::on_server()) QSKIP("needs the database server (the postgresql run)");
        // The length is given because the bytes hold a NUL, where a plain C string would end: 8
        // signature bytes, the NUL, 7 letters and the literal's own closing NUL make 17.
        const QByteArray bytes = QByteArray("\x89PNG\r\n\x1a\n\0picture", 17);
        const QString source = write_file(sources_.filePath(QStringLiteral("shelf.png")), bytes);
        // With 0 a store does not go on using an index it read earlier, so a change in the
        // database shows at the next local_file().
        auto till_a = make_server_image_store(0);
        auto till_b = make_server_image_store(0);

        on_till_a();
        const QString image_path = till_a->add(source);
        QCOMPARE(QFileInfo(image_path).absolutePath(), QFileInfo(PRODUCT_IMAGE_DIR()).absoluteFilePath());
        QCOMPARE(read_file(image_path), bytes);
        QCOMPARE(till_a->local_file(image_path), image_path);
        QCOMPARE(table_rows(), 1);

        // Till B has never seen it: fetched into its own folder, under the same name.
        on_till_b();
        const QString shown = till_b->local_file(image_path);
        QCOMPARE(shown, QDir(PRODUCT_IMAGE_DIR()).filePath(QFileInfo(image_path).fileName()));
        QVERIFY(shown.startsWith(till_b_->path()));
        QCOMPARE(read_file(shown), bytes);
        // The full listing also proves that fetching left no temporary file beside the picture.
        QCOMPARE(files_below(till_b_->path()),
            QStringList { QStringLiteral("product_images/") + QFileInfo(image_path).fileName() });

        // A current copy is shown as it is; a lost one is fetched again.
        const QDateTime stamp = QFileInfo(shown).lastModified();
        QCOMPARE(till_b->local_file(image_path), shown);
        // An unchanged time shows that the copy was not written again.
        QCOMPARE(QFileInfo(shown).lastModified(), stamp);
        QVERIFY(QFile::remove(shown));
        QCOMPARE(till_b->local_file(image_path), shown);
        QCOMPARE(read_file(shown), bytes);
        // So is one cut short (a power cut before the cache reached the disk), its time stamp kept.
        {
            // ReadWrite keeps the contents, where WriteOnly would empty the file first. Resizing
            // changes the time, so the old stamp is put back last: the time then matches, and only
            // the content, 4 bytes instead of 17, gives the damage away.
            QFile cut(shown);
            QVERIFY(cut.open(QIODevice::ReadWrite));
            QVERIFY(cut.resize(4));
            QVERIFY(cut.setFileTime(stamp, QFileDevice::FileModificationTime));
        }
        QCOMPARE(till_b->local_file(image_path), shown);
        QCOMPARE(read_file(shown), bytes);

        // The process's own store follows the backend: the same picture, from this till's cache.
        QCOMPARE(product_image_store().local_file(image_path), shown);

        // With the server away the cached copy is still shown, and nothing else.
        const QString server = database_server();
        // Open connections go first, so the next session has to connect to the unreachable address
        // instead of using one still open.
        close_all_connections();
        set_database_server_for_tests(QStringLiteral("host=/no/such/socket/folder port=1"));
        QCOMPARE(till_b->local_file(image_path), shown);
        // A picture that is neither cached nor reachable gives an empty path, not an exception.
        QVERIFY(till_b->local_file(QStringLiteral("/x/never-seen.png")).isEmpty());
        set_database_server_for_tests(server);
    }

    void a_changed_picture_replaces_the_cached_copy_data()
    {
        QTest::addColumn<int>("seconds");
        // Seconds added to the stored time. The second row moves it back an hour, so a cache that
        // fetched only newer pictures would pass the first row and fail the second.
        QTest::newRow("written later") << 60;
        // A restored database may carry an older picture under the name: the database is the truth.
        QTest::newRow("an older one restored") << -3600;
    }
    void a_changed_picture_replaces_the_cached_copy()
    {
        if (!test::on_server()) QSKIP("needs the database server (the postgresql run)");
        QFETCH(int, seconds);
        const QString source = write_file(sources_.filePath(QStringLiteral("a.png")), "first");
        auto till_a = make_server_image_store(0);
        auto till_b = make_server_image_store(0);
        on_till_a();
        const QString image_path = till_a->add(source);
        on_till_b();
        const QString shown = till_b->local_file(image_path);
        QCOMPARE(read_file(shown), QByteArray("first"));

        const QString name = QFileInfo(image_path).fileName();
        {
            Session s = get_session();
            // Shifted from the row's own time, not from the clock, so the distance to the cached
            // copy is exactly the row's seconds.
            const QDateTime when = from_db_datetime(read_picture(s, name)->updated_at)->addSecs(seconds);
            write_picture(s, name, "second", to_db_datetime(when));
            s.commit();
        }
        QCOMPARE(till_b->local_file(image_path), shown);
        QCOMPARE(read_file(shown), QByteArray("second"));
        on_till_a();
        // Till A's copy came from its own add(), not from a fetch, and is replaced all the same.
        QCOMPARE(read_file(till_a->local_file(image_path)), QByteArray("second"));
    }

    void a_running_till_finds_another_tills_new_picture_at_once()
    {
        if (!test::on_server()) QSKIP("needs the database server (the postgresql run)");
        // A long index age, so the index read by the first lookup stays in use for the whole test.
        auto till_b = make_server_image_store(60 * 60 * 1000);
        on_till_b();
        // An empty index read first: a name it does not list is still asked for once.
        QVERIFY(till_b->local_file(QStringLiteral("/x/none.png")).isEmpty());
        on_till_a();
        auto till_a = make_server_image_store(0);
        const QString image_path = till_a->add(write_file(sources_.filePath(QStringLiteral("b.png")), "new"));
        on_till_b();
        QCOMPARE(read_file(till_b->local_file(image_path)), QByteArray("new"));
        // A name the database lacks is not asked for again at every tile while the index is young.
        {
            Session s = get_session();
            write_picture(s, QStringLiteral("none.png"), "late", utc_now_db());
            s.commit();
        }
        QVERIFY(till_b->local_file(QStringLiteral("/x/none.png")).isEmpty());
        // A new store has no earlier index and finds the row, which proves that the empty answer
        // above came from till B's memory and not from a missing row.
        QCOMPARE(read_file(make_server_image_store(0)->local_file(QStringLiteral("/x/none.png"))),
            QByteArray("late"));
    }

    void picture_names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("given by the program")
            << QStringLiteral("0123456789abcdef0123456789abcdef.JPG") << true;
        QTest::newRow("no extension") << QStringLiteral("0123456789abcdef0123456789abcdef") << true;
        QTest::newRow("letters of any script") << QStringLiteral("фото.png") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("dot") << QStringLiteral(".") << false;
        QTest::newRow("dot dot") << QStringLiteral("..") << false;
        QTest::newRow("hidden or temporary") << QStringLiteral(".x.png.1234.tmp") << false;
        QTest::newRow("slash") << QStringLiteral("../x.png") << false;
        QTest::newRow("backslash") << QStringLiteral("..\\x.png") << false;
        // On Windows this means x.png in the current folder of drive C, not a file of that name.
        QTest::newRow("drive") << QStringLiteral("C:x.png") << false;
        QTest::newRow("line break") << QStringLiteral("a\nb.png") << false;
        QTest::newRow("nul") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << false;
        // The limit counts UTF-8 bytes, not characters: U+0444 takes two, so 128 of them make 256.
        QTest::newRow("256 bytes") << QString(128, QChar(0x0444)) << false;
        QTest::newRow("255 bytes") << QString(255, QLatin1Char('a')) << true;
    }
    void picture_names()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(is_safe_picture_name(name), safe);
    }

    void hostile_names_never_reach_the_disk()
    {
        if (!test::on_server()) QSKIP("needs the database server (the postgresql run)");
        {
            // Written straight to the table, past add(), which picks its own names.
            Session s = get_session();
            for (const char* name : { "../escape.png", "..", ".hidden.png", "a:b.png", "sub/x.png" })
                write_picture(s, QString::fromLatin1(name), "hostile", utc_now_db());
            s.commit();
        }
        auto till_b = make_server_image_store(0);
        on_till_b();
        for (const char* image_path : { "/shop/product_images/..", "/shop/product_images/",
                 "/shop/.hidden.png", "C:\\shop\\a:b.png", "/shop/a\nb.png", "" })
            QVERIFY2(till_b->local_file(QString::fromLatin1(image_path)).isEmpty(), image_path);
        // "../escape.png" and "sub/x.png" are only ever asked for by their last part, which the table lacks.
        QVERIFY(till_b->local_file(QStringLiteral("/shop/../escape.png")).isEmpty());
        QVERIFY(till_b->local_file(QStringLiteral("/shop/sub/x.png")).isEmpty());
        // From product_images the name would land in the till's folder, which the listing below
        // covers; this looks one level higher.
        QVERIFY(!QFile::exists(QDir(till_b_->path()).filePath(QStringLiteral("../escape.png"))));
        QCOMPARE(files_below(till_b_->path()), QStringList());
        Session s = get_session();
        // Five names were written, yet the index lists none of them.
        QCOMPARE(read_picture_index(s).size(), size_t(0));
    }

    void a_picture_over_the_limit_is_refused()
    {
        if (!test::on_server()) QSKIP("needs the database server (the postgresql run)");
        const QString source = write_file(
            sources_.filePath(QStringLiteral("huge.png")), QByteArray(MAX_STORED_PICTURE_BYTES + 1, 'x'));
        on_till_a();
        try {
            make_server_image_store()->add(source);
            QFAIL("a picture over the limit was stored");
        } catch (const FileError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("larger than 20 MB")), qPrintable(e.message()));
        }
        // The refusal leaves neither a row nor a file behind.
        QCOMPARE(table_rows(), 0);
        QCOMPARE(files_below(PRODUCT_IMAGE_DIR()), QStringList());
        // At the limit it is kept.
        QVERIFY(write_file(source, QByteArray(MAX_STORED_PICTURE_BYTES, 'x')).size());
        make_server_image_store()->add(source);
        QCOMPARE(table_rows(), 1);
    }
};

// Needs no display: the guiless main creates a QCoreApplication.
QTEST_GUILESS_MAIN(TestProductImages)
#include "test_product_images.moc"
