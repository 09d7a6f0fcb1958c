// Backup and restore on a till that works on the shop's database server. It runs on the private
// server as well (POS_SERVER_TOO); the run on pos.db only checks that a server's backup is told
// apart there.
#include "core/app/app_paths.h"
#include "core/db/database.h"
#include "core/db/picture_table.h"
#include "services/auto_backup.h"
#include "services/backup_service.h"
#include "support/app_fixture.h"
#include "support/seed.h"
#include "support/server_env.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QtTest>
#include <cstring>
#include <libpq-fe.h>
#include <stdexcept>
#include <zip.h>

using namespace pos;
using namespace pos::test;

namespace {

// Gives an empty array for a file that cannot be opened, so a missing file looks the same as an
// empty one. The checks here compare with known text that is not empty, which tells them apart.
QByteArray read_all(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Makes the missing folders of the path first, so a picture can be written before product_images
// exists. An existing file is cut to nothing before the new bytes go in.
void write_bytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Lists the entries in the order the archive holds them, unsorted, so callers also check that
// pos.pgdump comes first. An archive that cannot be opened gives an empty list, which fails those
// comparisons.
QStringList entry_names(const QString& archive)
{
    QStringList names;
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err);
    if (!za) return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i)
        names << QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), 0));
    // Closes the archive without writing to it; it was opened for reading and nothing was changed.
    zip_discard(za);
    return names;
}

QByteArray entry_bytes(const QString& archive, const QString& name)
{
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err);
    if (!za) return {};
    QByteArray out;
    zip_stat_t st;
    // The size to allocate comes from the archive's own directory. A name that is not in the
    // archive leaves the result empty.
    if (zip_stat(za, name.toUtf8().constData(), 0, &st) == 0) {
        zip_file_t* zf = zip_fopen(za, name.toUtf8().constData(), 0);
        out.resize(qsizetype(st.size));
        if (zf) {
            zip_fread(zf, out.data(), st.size);
            zip_fclose(zf);
        }
    }
    zip_discard(za);
    return out;
}

// Builds an archive by hand, so that a test can give restore_backup contents that create_backup
// would not write. ZIP_TRUNCATE drops whatever an existing file of that name held.
void write_zip(const QString& archive, const QList<std::pair<QString, QByteArray>>& entries)
{
    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    QVERIFY(za);
    // The buffers must live until the archive is closed.
    std::vector<QByteArray> kept;
    for (const auto& [name, bytes] : entries) {
        // zip_source_buffer keeps a pointer and copies nothing; its last argument 0 leaves the
        // freeing to the array. When the vector grows it moves the QByteArray objects but not
        // their heap bytes, so the pointers given for earlier entries stay good.
        kept.push_back(bytes);
        zip_source_t* src
            = zip_source_buffer(za, kept.back().constData(), zip_uint64_t(kept.back().size()), 0);
        QVERIFY(zip_file_add(za, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE) >= 0);
    }
    // The entries are read from their buffers and written here, not in zip_file_add, so a failed
    // write shows up in this result.
    QCOMPARE(zip_close(za), 0);
}

QStringList invoices()
{
    QStringList out;
    Session s = get_session();
    // Sorted, so that a comparison with a fixed list does not hang on the order in which the
    // server returns the rows.
    Query q = s.query(QStringLiteral("SELECT invoice_no FROM sales ORDER BY invoice_no"));
    while (q.next())
        out << q.text(0);
    return out;
}

// Hidden files are asked for by name of the filter, as QDir leaves them out otherwise and a
// working file with a dotted name would go unseen. Folders are not listed.
QStringList names_in(const QString& dir, const QString& pattern)
{
    return QDir(dir).entryList({ pattern }, QDir::Files | QDir::Hidden, QDir::Name);
}

// A connection of another till to the same database, under its own application name.
class OtherTill {
public:
    // Goes straight through libpq and not through the till's pool, so close_all_connections does
    // not end it; it lasts until the object is destroyed. The name becomes the connection's
    // application_name, which the refusal message quotes.
    OtherTill(const QString& conninfo, const QString& name)
    {
        conn_ = PQconnectdb((conninfo + QStringLiteral(" application_name=") + name).toUtf8().constData());
    }
    ~OtherTill() { PQfinish(conn_); }
    bool ok() const { return PQstatus(conn_) == CONNECTION_OK; }
    PGconn* conn() const { return conn_; }

private:
    PGconn* conn_ = nullptr;
};

} // namespace

// Each test gets a fresh application folder from init and, on the server, a fresh database.
// server_backup_is_told_apart_on_pos_db is the one test that runs on pos.db; the others skip
// themselves there.
class TestBackupServer : public QObject {
    Q_OBJECT

    // The shop's database of its own on the private server: the restore looks at every connection to it.
    std::unique_ptr<TempApp> app_;
    // Filled by create_server_database in init, and the database that cleanup drops. conninfo_ is
    // how a test returns to it after working on another database.
    QString db_;
    QString conninfo_;
    // Set by shop_with_backup. expect_untouched and the round trip read the stock through it, so
    // they need that call first.
    qint64 product_ = 0;

    QString backup_path() const { return app_->path(QStringLiteral("shop.zip")); }
    // The picture as a file in the application folder. store_picture and stored_picture deal with
    // the pictures' table in the database instead. The file comes back from its own zip entry and
    // the table from the dump, so the tests check both.
    QString picture() const { return app_path(QStringLiteral("product_images/tea.png")); }

    static void store_picture(const QString& name, const QByteArray& bytes)
    {
        Session s = get_session();
        write_picture(s, name, bytes, QStringLiteral("2026-05-01 10:00:00.000000"));
        s.commit();
    }

    static QByteArray stored_picture(const QString& name)
    {
        Session s = get_session();
        const auto p = read_picture(s, name);
        return p ? p->data : QByteArray("<none>");
    }

    // A sale, a picture and a backup of them; then a second sale and a changed picture. On the server
    // the pictures' table changes alike.
    void shop_with_backup()
    {
        // The stock tells which state the database is in: 10 less the 2 of INV-1 is 8 in the
        // backup, and less the 1 of INV-2 it is 7 afterwards.
        product_ = add_product({ .name = QStringLiteral("Tea"), .sale_price = 3.5, .stock_qty = 10 });
        add_sale(QStringLiteral("INV-1"), { { product_, 2 } });
        write_bytes(picture(), "picture before");
        store_picture(QStringLiteral("tea.png"), "stored before");
        close_all_connections();
        create_backup(backup_path());
        add_sale(QStringLiteral("INV-2"), { { product_, 1 } });
        write_bytes(picture(), "picture after");
        store_picture(QStringLiteral("tea.png"), "stored after");
        // Stored after the backup, so a restore must make it disappear. Merging the backup's rows
        // into the table would leave it behind.
        store_picture(QStringLiteral("new.png"), "added after");
        close_all_connections();
    }

    // Checks that a refused or failed restore left the shop as shop_with_backup did: both sales,
    // the picture file and the pictures' table. The marker must be gone as well, because the next
    // start-up would act on it.
    void expect_untouched()
    {
        QCOMPARE(invoices(), (QStringList { QStringLiteral("INV-1"), QStringLiteral("INV-2") }));
        QCOMPARE(get_product(product_).stock_qty, 7.0);
        QCOMPARE(read_all(picture()), QByteArray("picture after"));
        QCOMPARE(stored_picture(QStringLiteral("tea.png")), QByteArray("stored after"));
        QCOMPARE(stored_picture(QStringLiteral("new.png")), QByteArray("added after"));
        QVERIFY(!QFileInfo::exists(app_path(QStringLiteral("_restore_tmp"))));
        QVERIFY(!QFileInfo::exists(app_path(QStringLiteral("_restore_marker"))));
        close_all_connections();
    }

private Q_SLOTS:
    void init()
    {
        app_ = std::make_unique<TempApp>(false);
        if (!on_server()) {
            prepare_quietly();
            return;
        }
        // The database has to exist and be set as the till's server before prepare_quietly, which
        // creates the shop's tables in whichever database is set at that moment.
        conninfo_ = create_server_database(&db_);
        set_database_server_for_tests(conninfo_);
        prepare_quietly();
    }

    void cleanup()
    {
        // Cleared here as well as in the test: a failed check returns from the test function
        // early, and the extra statement would then run in the next test's restore.
        set_server_restore_extra_sql_for_tests(QString());
        // PostgreSQL refuses to drop a database that still has connections, so the till's own are
        // closed first.
        close_all_connections();
        drop_server_database(db_);
        db_.clear();
        app_.reset();
    }

    void server_backup_is_told_apart_on_pos_db()
    {
        if (on_server()) QSKIP("a till on pos.db");
        // The entry holds no readable dump, so the refusal has to come from the entry's presence.
        // The message must say where such a backup belongs and not call the archive corrupted.
        write_zip(backup_path(), { { QStringLiteral("pos.pgdump"), "PGDMP and more" } });
        try {
            validate_backup(backup_path());
            QFAIL("a server's backup was accepted for pos.db");
        } catch (const BackupValidationError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("works on the shop's database server")),
                qPrintable(e.message()));
        }
        QVERIFY(!QFileInfo::exists(app_path(QStringLiteral("_restore_tmp"))));
    }

    // Restores twice: first to the state of the backup, then from the safety backup to the state
    // before that. This shows that the archive restore_backup writes by itself is as usable as one
    // from create_backup.
    void backup_then_restore_round_trip()
    {
        if (!on_server()) QSKIP("needs the database server");
        shop_with_backup();
        // The server form: the dump first, the pictures as on pos.db, no pos.db.
        QCOMPARE(entry_names(backup_path()),
            (QStringList { QStringLiteral("pos.pgdump"), QStringLiteral("product_images/tea.png") }));
        // PGDMP is the signature at the start of pg_dump's custom format.
        QVERIFY(entry_bytes(backup_path(), QStringLiteral("pos.pgdump")).startsWith("PGDMP"));
        QVERIFY(names_in(app_->dir(), QStringLiteral("*.tmp.pgdump")).isEmpty());

        const QString safety = restore_backup(backup_path());
        QVERIFY(QFileInfo(safety).fileName().startsWith(QStringLiteral("pre_restore_backup_")));
        QCOMPARE(invoices(), QStringList { QStringLiteral("INV-1") });
        QCOMPARE(get_product(product_).stock_qty, 8.0);
        QCOMPARE(read_all(picture()), QByteArray("picture before"));
        QCOMPARE(stored_picture(QStringLiteral("tea.png")), QByteArray("stored before"));
        QCOMPARE(stored_picture(QStringLiteral("new.png")), QByteArray("<none>"));
        QVERIFY(!QFileInfo::exists(app_path(QStringLiteral("_restore_tmp"))));
        QVERIFY(!QFileInfo::exists(app_path(QStringLiteral("_restore_marker"))));
        QVERIFY(!QFileInfo::exists(app_path(QStringLiteral("_restore_previous"))));
        // The restored tables go on numbering where the backup's left off.
        add_sale(QStringLiteral("INV-3"), { { product_, 1 } });
        QCOMPARE(invoices(), (QStringList { QStringLiteral("INV-1"), QStringLiteral("INV-3") }));
        close_all_connections();

        // The safety backup holds the state before the restore and restores it in turn.
        restore_backup(safety);
        QCOMPARE(invoices(), (QStringList { QStringLiteral("INV-1"), QStringLiteral("INV-2") }));
        QCOMPARE(read_all(picture()), QByteArray("picture after"));
        QCOMPARE(stored_picture(QStringLiteral("new.png")), QByteArray("added after"));
        close_all_connections();
    }

    // The restore looks at who else is connected before it does any work, so the refusal comes
    // without a safety backup and leaves the shop as it was. It has to be a BackupError that is
    // not a BackupValidationError, since the archive is not what stands in the way.
    void restore_refused_while_another_till_is_connected()
    {
        if (!on_server()) QSKIP("needs the database server");
        shop_with_backup();
        {
            // This till names itself by its host name.
            Session s = get_session();
            // pg_backend_pid() is the server process that runs this very query, so the row found
            // is the till's own connection and not another one to the same server.
            QCOMPARE(s.scalar(QStringLiteral("SELECT application_name FROM pg_stat_activity WHERE pid = "
                                             "pg_backend_pid()"))
                         .toString(),
                QStringLiteral("ulvio-pos@") + QSysInfo::machineHostName());
        }
        close_all_connections();
        {
            // Lives until the end of the inner block. Its destructor ends the connection, which is
            // what lets the restore after the block go ahead.
            OtherTill other(conninfo_, QStringLiteral("till-2"));
            QVERIFY(other.ok());
            try {
                restore_backup(backup_path());
                QFAIL("the restore went ahead with another till connected");
            } catch (const BackupValidationError&) {
                QFAIL("refused as an invalid archive");
            } catch (const BackupError& e) {
                QVERIFY2(e.message().contains(QStringLiteral("till-2 (on the server itself)")),
                    qPrintable(e.message()));
            }
            QVERIFY(names_in(app_->dir(), QStringLiteral("pre_restore_backup_*")).isEmpty());
            expect_untouched();
        }
        // Once it has gone, the restore goes ahead.
        restore_backup(backup_path());
        QCOMPARE(invoices(), QStringList { QStringLiteral("INV-1") });
        close_all_connections();
    }

    // What this till keeps open itself must not count as another till: the kind of archive that is
    // refused beside a foreign connection has to go through here.
    void restore_not_refused_for_this_tills_own_watches()
    {
        if (!on_server()) QSKIP("needs the database server");
        shop_with_backup();
        // What a till's screens keep open: the settings watch behind every amount shown, and a screen's
        // watch of other tills' writes.
        store_settings_generation();
        const std::unique_ptr<ChangeProbe> screen_watch = open_change_probe();
        // Reads a version once, so that the watch is in use when the restore begins. The same call
        // afterwards shows that it outlived the replaced tables.
        QVERIFY(screen_watch->version());
        try {
            restore_backup(backup_path());
        } catch (const BackupError& e) {
            QFAIL(qPrintable(e.message()));
        }
        QCOMPARE(invoices(), QStringList { QStringLiteral("INV-1") });
        // The watches go on after it.
        QVERIFY(screen_watch->version());
        QVERIFY(screen_watch->reachable());
        close_all_connections();
    }

    // Each row names the kind of archive, which the test builds itself, and a piece of the
    // refusal's text. Bytes that are no dump and a dump of something else share one message.
    void bad_archive_refused_with_database_untouched_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("dump is garbage") << "garbage"
                                         << "looks corrupted";
        QTest::newRow("dump of another database") << "foreign"
                                                  << "looks corrupted";
        QTest::newRow("no dump") << "empty"
                                 << "missing pos.pgdump";
        QTest::newRow("a pos.db backup") << "file"
                                         << "its own pos.db file";
    }
    void bad_archive_refused_with_database_untouched()
    {
        if (!on_server()) QSKIP("needs the database server");
        QFETCH(QString, kind);
        QFETCH(QString, message);
        shop_with_backup();
        const QString bad = app_->path(QStringLiteral("bad.zip"));
        if (kind == QLatin1String("garbage")) {
            // 4096 bytes of 'x' lack the PGDMP signature, so nothing but the entry's name is
            // right.
            write_zip(bad, { { QStringLiteral("pos.pgdump"), QByteArray(4096, 'x') } });
        } else if (kind == QLatin1String("foreign")) {
            // A real dump, of a database without the shop's tables.
            QString other_db;
            const QString other = create_server_database(&other_db);
            // prepare_quietly is not called for this database, which is why its dump has no shop
            // tables.
            set_database_server_for_tests(other);
            const QString foreign = app_->path(QStringLiteral("foreign.zip"));
            create_backup(foreign);
            // Both steps come before the drop: the connections to the other database are closed,
            // and the till is pointed back at its own database, where the restore is tried below.
            close_all_connections();
            set_database_server_for_tests(conninfo_);
            drop_server_database(other_db);
            QCOMPARE(entry_names(foreign).value(0), QStringLiteral("pos.pgdump"));
            QFile::rename(foreign, bad);
        } else if (kind == QLatin1String("empty")) {
            write_zip(bad, { { QStringLiteral("product_images/x.png"), "x" } });
        } else {
            write_zip(bad, { { QStringLiteral("pos.db"), "SQLite format 3" } });
        }
        try {
            restore_backup(bad);
            QFAIL("the archive was restored");
        } catch (const BackupValidationError& e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        // The safety backup is written only after the archive has passed its checks, so a refusal
        // leaves none.
        QVERIFY(names_in(app_->dir(), QStringLiteral("pre_restore_backup_*")).isEmpty());
        expect_untouched();
    }

    void failure_half_way_leaves_database_whole_data()
    {
        QTest::addColumn<QString>("fault");
        // After the schema was dropped and every table filled again, before the commit.
        QTest::newRow("statement fails at the end") << "SELECT 1/0";
        QTest::newRow("connection ends at the end") << "SELECT pg_terminate_backend(pg_backend_pid())";
        // A dump cut off in its data: its table of contents still reads.
        QTest::newRow("dump cut off") << "truncate";
    }
    void failure_half_way_leaves_database_whole()
    {
        // These restores fail after the archive was accepted. Nothing is committed at that point,
        // and PostgreSQL discards uncommitted work both when a statement fails and when the
        // connection ends, so the old data has to be whole afterwards.
        if (!on_server()) QSKIP("needs the database server");
        QFETCH(QString, fault);
        // Enough rows that the cut lands in the table data.
        for (int i = 0; i < 300; ++i)
            add_customer(QStringLiteral("Customer %1 with a longer name to fill the dump").arg(i));
        const qint64 customers = count_rows("customers");
        shop_with_backup();
        QString archive = backup_path();
        if (fault == QLatin1String("truncate")) {
            // The dump is cut to three quarters, for example 30,000 of 40,000 bytes, and packed
            // again into a whole zip. The zip therefore opens and its entry is complete, so the
            // fault lies in the dump's data and not in the archive around it.
            const QByteArray dump = entry_bytes(archive, QStringLiteral("pos.pgdump"));
            archive = app_->path(QStringLiteral("cut.zip"));
            write_zip(archive,
                { { QStringLiteral("pos.pgdump"), dump.left(dump.size() * 3 / 4) },
                    { QStringLiteral("product_images/tea.png"), "picture before" } });
        } else {
            set_server_restore_extra_sql_for_tests(fault);
        }
        try {
            restore_backup(archive);
            QFAIL("the restore reported success");
        } catch (const BackupError& e) {
            QVERIFY(!e.message().isEmpty());
            qInfo("%s", qPrintable(e.message()));
        }
        set_server_restore_extra_sql_for_tests(QString());
        expect_untouched();
        // The customers were added before the backup, so the backup and the database hold the same
        // number. A lower count would mean that the table was emptied and not filled again.
        QCOMPARE(count_rows("customers"), customers);
    }

    // The pictures' swap, cut off after the database was committed, is completed at the next start-up.
    void pictures_swap_cut_off_is_completed_at_start_up()
    {
        if (!on_server()) QSKIP("needs the database server");
        shop_with_backup();
        // Throws when the old pictures have been moved out and the new ones are not yet in their
        // place.
        set_restore_step_hook_for_tests([](const char* step) {
            if (std::strcmp(step, "pictures_out") == 0) throw std::runtime_error("power cut");
        });
        // Returns normally in spite of the throw, because the database is committed by then. An
        // exception here would fail the test.
        restore_backup(backup_path());
        set_restore_step_hook_for_tests({});
        QCOMPARE(invoices(), QStringList { QStringLiteral("INV-1") });
        close_all_connections();
        QVERIFY(QFileInfo::exists(app_path(QStringLiteral("_restore_marker"))));
        QVERIFY(!QFileInfo::exists(picture()));
        // The marker tells start-up that a swap was cut off. The picture, missing a moment ago, is
        // moved in, and the returned text says what was done.
        QVERIFY(finish_interrupted_restore().contains(QStringLiteral("was completed")));
        QCOMPARE(read_all(picture()), QByteArray("picture before"));
        QVERIFY(!QFileInfo::exists(app_path(QStringLiteral("_restore_marker"))));
        QVERIFY(!QFileInfo::exists(app_path(QStringLiteral("_restore_tmp"))));
        QVERIFY(!QFileInfo::exists(app_path(QStringLiteral("_restore_previous"))));
    }

    // A failure once the server has committed the backup's database is no failed restore: the database is
    // the backup's, and the till is told so (and where the safety backup is).
    void failure_after_the_database_commit_is_a_finished_restore()
    {
        if (!on_server()) QSKIP("needs the database server");
        shop_with_backup();
        set_restore_step_hook_for_tests([](const char* step) {
            if (std::strcmp(step, "server_database") == 0) throw std::runtime_error("disk error");
        });
        QString safety;
        try {
            safety = restore_backup(backup_path());
        } catch (const BackupError& e) {
            // Cleared on both ways out, as cleanup in this class does not reset the step hook.
            set_restore_step_hook_for_tests({});
            QFAIL(qPrintable(QStringLiteral("reported as failed although restored: ") + e.message()));
        }
        set_restore_step_hook_for_tests({});
        QVERIFY(QFileInfo::exists(safety));
        QCOMPARE(invoices(), QStringList { QStringLiteral("INV-1") });
        close_all_connections();
        QVERIFY(!QFileInfo::exists(app_path(QStringLiteral("_restore_tmp"))));
    }

    // A dump of a schema of another name lands in the till's schema; a schema of the dump's name that
    // this database already has is never touched.
    void dump_of_another_schema()
    {
        if (!on_server()) QSKIP("needs the database server");
        // A sale with its own number marks each place: the public schema, the schema "branch" and
        // the other shop's database. The invoice list after a restore then tells whose tables the
        // till reads.
        add_sale(QStringLiteral("INV-PUBLIC"), {});
        close_all_connections();
        {
            OtherTill admin(conninfo_, QStringLiteral("setup"));
            PGresult* r = PQexec(admin.conn(), "CREATE SCHEMA branch");
            QCOMPARE(PQresultStatus(r), PGRES_COMMAND_OK);
            PQclear(r);
        }
        // libpq passes options to the server as command-line switches; the quotes are needed
        // because the value contains a space. With search_path set to branch, prepare_quietly
        // creates the shop's tables there, beside those in public.
        set_database_server_for_tests(conninfo_ + QStringLiteral(" options='-c search_path=branch'"));
        prepare_quietly();
        add_sale(QStringLiteral("INV-BRANCH"), {});
        close_all_connections();
        const QString branch_backup = app_->path(QStringLiteral("branch.zip"));
        create_backup(branch_backup);
        close_all_connections();

        // Into this database's public schema: "branch" is there already, as something else.
        set_database_server_for_tests(conninfo_);
        // The dump's tables belong to a schema called branch, and this database has one with a
        // sale in it. The restore has to stop before the two could meet.
        try {
            restore_backup(branch_backup);
            QFAIL("the restore went ahead");
        } catch (const BackupError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("already has")), qPrintable(e.message()));
        }
        QVERIFY(names_in(app_->dir(), QStringLiteral("pre_restore_backup_*")).isEmpty());
        QCOMPARE(invoices(), QStringList { QStringLiteral("INV-PUBLIC") });
        close_all_connections();

        // Into another shop's database: the tables arrive in its schema under its name.
        QString other_db;
        const QString other = create_server_database(&other_db);
        set_database_server_for_tests(other);
        prepare_quietly();
        add_sale(QStringLiteral("INV-OTHER"), {});
        close_all_connections();
        restore_backup(branch_backup);
        QCOMPARE(invoices(), QStringList { QStringLiteral("INV-BRANCH") });
        {
            Session s = get_session();
            QCOMPARE(
                s.scalar(QStringLiteral("SELECT current_schema()")).toString(), QStringLiteral("public"));
            // The dump's schema name must not stay behind in the other database. With no such row
            // the query gives an invalid value.
            QVERIFY(
                !s.scalar(QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = 'branch'")).isValid());
        }
        close_all_connections();
        set_database_server_for_tests(conninfo_);
        drop_server_database(other_db);
    }

    void failed_dump_leaves_no_archive()
    {
        if (!on_server()) QSKIP("needs the database server");
        add_sale(QStringLiteral("INV-1"), {});
        // The dump's own connection is refused by the server; this till's pooled one is already open.
        {
            Session s = get_session();
            s.scalar(QStringLiteral("SELECT 1"));
        }
        // libpq reads PGOPTIONS whenever it opens a connection, so connections made from here on
        // ask for a role that does not exist.
        qputenv("PGOPTIONS", "-c role=no_such_role");
        QString message;
        try {
            create_backup(backup_path());
        } catch (const BackupError& e) {
            message = e.message();
        }
        // Unset before the checks, since a failing check returns at once and would leave the
        // variable set for the next tests.
        qunsetenv("PGOPTIONS");
        // Had create_backup not thrown, the message would still be empty and fail here.
        QVERIFY2(message.startsWith(QStringLiteral("the database server could not be dumped: ")),
            qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("no_such_role")), qPrintable(message));
        QVERIFY(!QFileInfo::exists(backup_path()));
        // Neither a part-written archive nor a working file may stay, whether under a .tmp name or
        // a hidden one.
        QVERIFY(names_in(app_->dir(), QStringLiteral("*.tmp*")).isEmpty());
        QVERIFY(names_in(app_->dir(), QStringLiteral(".*")).isEmpty());
    }

    void automatic_backup_uses_server_form()
    {
        if (!on_server()) QSKIP("needs the database server");
        add_sale(QStringLiteral("INV-1"), {});
        close_all_connections();
        const QString folder = app_->path(QStringLiteral("auto"));
        QDir().mkpath(folder);
        const QString written = run_automatic_backup(folder, 3);
        QVERIFY(is_backup_file_name(QFileInfo(written).fileName()));
        // This test writes no pictures, so the archive holds the dump alone.
        QCOMPARE(entry_names(written), QStringList { QStringLiteral("pos.pgdump") });
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
            QStringList { QFileInfo(written).fileName() });
    }
};

QTEST_GUILESS_MAIN(TestBackupServer)
#include "test_backup_server.moc"
