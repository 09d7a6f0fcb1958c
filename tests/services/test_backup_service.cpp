/*
 * Tests packing a till's pos.db and product_images folder into a zip and restoring them without
 * leaving a mix of old and new data. A typical test fills a fresh application folder, calls
 * create_backup, changes the data, calls restore_backup and compares the result through readers
 * independent of the code under test: file hashes, a plain SQLite handle and Python's zipfile.
 * Failures are provoked by a hook that throws at a named step of the swap, by a second connection
 * or process, and by killing helper programs. No Session may be open when a restore starts.
 */
#include "core/app/app_paths.h"
#include "core/app/clock.h"
#include "core/db/database.h"
#include "services/backup_service.h"
#include "support/app_fixture.h"
#include "support/kill_loop.h"
#include "support/seed.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

using namespace pos;

namespace {

// Gives an empty array for a file that cannot be read, the same as for an empty file.
QByteArray read_all(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Creates the folders of the path as needed, so a name such as sub/deeper/b.jpg can be written
// directly. An existing file is replaced.
void write_bytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Every file below `root`: relative name -> SHA-256 of its bytes (empty map when there is no folder).
QMap<QString, QByteArray> tree(const QString& root)
{
    QMap<QString, QByteArray> out;
    if (!QFileInfo(root).isDir()) return out;
    // Hidden files count too, so a stray dotted file shows up as a difference. Empty folders leave
    // no trace in the result.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        // Relative names let trees from different folders be compared. QMap keeps its keys sorted,
        // which the tests that look at keys() alone rely on.
        out.insert(QDir(root).relativeFilePath(p),
            QCryptographicHash::hash(read_all(p), QCryptographicHash::Sha256));
    }
    return out;
}

// A folder that does not exist gives an empty list. The result is sorted by name, so it can be
// compared with a fixed list.
QStringList names_in(const QString& dir, const QString& pattern)
{
    return QDir(dir).entryList({ pattern }, QDir::Files | QDir::Hidden, QDir::Name);
}

QString run_python(const QString& script, const QStringList& args = {})
{
    QProcess p;
    // With -c, Python puts "-c" in sys.argv[0], so the first of args is sys.argv[1] in the script.
    p.start(QStringLiteral("python3"), QStringList { QStringLiteral("-c"), script } + args);
    // A failure, or a run of more than 30 seconds, only logs a warning. It comes to light in the
    // caller, whose comparison with the expected output fails; a caller that wants just the
    // script's effect has to check that effect itself.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        qWarning("python3 failed: %s", p.readAllStandardError().constData());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// One value from a database file opened directly (no pooled connection), or an error text.
QString scalar_in(const QString& db_path, const char* sql)
{
    sqlite3* db = nullptr;
    // A failed open gives this text and a failed statement gives SQLite's own message, so a
    // failing comparison shows the cause. No row and an SQL NULL both give a null string.
    QString out = QStringLiteral("<cannot open>");
    // Read-only and outside the pool, so a look at a database neither creates a missing file nor
    // leaves a pooled connection behind for the next restore.
    if (sqlite3_open_v2(db_path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
            out = sqlite3_step(st) == SQLITE_ROW
                ? QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))
                : QString();
            sqlite3_finalize(st);
        } else {
            out = QString::fromUtf8(sqlite3_errmsg(db));
        }
    }
    // SQLite usually hands out a handle even when the open fails, and that one has to be closed as
    // well.
    sqlite3_close(db);
    return out;
}

// The same seed gives the same bytes on each run, so contents can be repeated without being stored
// anywhere.
QByteArray random_bytes(int size, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = char(gen.bounded(256));
    return b;
}

// The application folder's pictures: `names` with random contents.
void put_pictures(const QStringList& names, quint32 seed)
{
    // Each picture gets its own size and seed: with seed 10, the second name gets 3017 bytes from
    // seed 11. Pictures that ended up under each other's names would therefore show in the hashes
    // of tree.
    for (int i = 0; i < names.size(); ++i)
        write_bytes(app_path({ QStringLiteral("product_images"), names.at(i) }),
            random_bytes(3000 + i * 17, seed + i));
}

// Python snippets that write a malformed archive to sys.argv[1]; sys.argv[2] is a good shop database.
const char* const ARCHIVE_PRELUDE = R"(
import sys, zipfile
out, shop = sys.argv[1], open(sys.argv[2], 'rb').read()
z = zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED)
def link(name, target):
    info = zipfile.ZipInfo(name)
    info.create_system = 3
    info.external_attr = (0o120777 << 16)
    z.writestr(info, target)
)";

// Claims an unpacked size for one entry of the archive `out`, in its local header and the central directory.
const char* const PATCH_SIZE = R"(
def patch(name, size):
    b = bytearray(open(out, 'rb').read())
    for sig, off, name_at in ((b'PK\x03\x04', 22, 30), (b'PK\x01\x02', 24, 46)):
        i = b.find(sig)
        while i >= 0:
            if b[i + name_at:i + name_at + len(name)] == name.encode():
                b[i + off:i + off + 4] = size.to_bytes(4, 'little')
            i = b.find(sig, i + 4)
    open(out, 'wb').write(bytes(b))
)";

} // namespace

// A function ending in _data feeds the test of the same name row by row. Qt runs init and cleanup
// around each row, so a row starts with a fresh folder and finds nothing of the one before it.
class TestBackupService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        app_ = std::make_unique<test::TempApp>();
        // A fixed clock makes the time in file names predictable and lets two restores fall into
        // the same second.
        Clock::set_fixed(QDateTime(QDate(2025, 1, 31), QTime(17, 45, 2), Qt::LocalTime));
        out_ = std::make_unique<QTemporaryDir>();
    }
    void cleanup()
    {
        // Reset here because a failed check leaves the test function at once; a hook or a
        // pretended disk size would then act on the next test.
        set_free_disk_space_for_tests(std::nullopt);
        set_restore_step_hook_for_tests({});
        out_.reset();
        app_.reset();
    }

    void names_follow_the_local_clock()
    {
        // 31 January 2025, 17:45:02, as set in init, becomes 20250131_174502.
        QCOMPARE(default_backup_filename(), QStringLiteral("Ulvio_POS_Backup_20250131_174502.zip"));
    }

    void archive_reads_back_in_pythons_zipfile()
    {
        const qint64 product = test::add_product({ .name = QStringLiteral("Tea"), .sale_price = 4.5 });
        test::add_sale(QStringLiteral("INV-1"), { { product, 2 } });
        // The plain, the nested and the hidden name all have to be found by the search for
        // pictures. The empty folder made below must not get an entry of its own.
        put_pictures(
            { QStringLiteral("a.png"), QStringLiteral("sub/deeper/b.jpg"), QStringLiteral(".hidden.png") },
            7);
        QDir().mkpath(app_path({ QStringLiteral("product_images"), QStringLiteral("empty_folder") }));

        const QString dest = out_->filePath(QStringLiteral("shop.zip"));
        // Starts below any amount a report could give, so a callback that is not called fails the
        // checks further down.
        qint64 last_done = -1;
        int reports = 0;
        create_backup(dest, [&](qint64 done, qint64, const QString&) {
            ++reports;
            last_done = done;
        });
        QVERIFY(reports >= 2);
        QVERIFY(last_done > 0);
        // Only the archive is left: no working copy, no temporary name.
        QCOMPARE(QDir(out_->path()).entryList(QDir::Files | QDir::Hidden), QStringList { "shop.zip" });

        // Python reads the archive as an independent program: testzip checks the CRC of the
        // entries, the extracted database is opened and queried, and a nested picture is compared
        // byte for byte with the file it came from.
        const QString report = run_python(QStringLiteral(R"(
import sys, zipfile, sqlite3, tempfile, os
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
infos = z.infolist()
print('|'.join(i.filename for i in infos))
print(all(i.compress_type == zipfile.ZIP_DEFLATED for i in infos))
d = tempfile.mkdtemp()
z.extract('pos.db', d)
db = sqlite3.connect(os.path.join(d, 'pos.db'))
print(db.execute("select invoice_no from sales").fetchall()[0][0])
print(z.read('product_images/sub/deeper/b.jpg') == open(sys.argv[2], 'rb').read())
)"),
            { dest, app_path({ QStringLiteral("product_images"), QStringLiteral("sub/deeper/b.jpg") }) });
        // pos.db comes first, then the pictures sorted by path: '.' sorts before 'a', and 'a'
        // before 's'. The other lines are the printed answers about compression, the sale and the
        // picture.
        QCOMPARE(report,
            QStringLiteral(
                "pos.db|product_images/.hidden.png|product_images/a.png|product_images/sub/deeper/b.jpg\n"
                "True\nINV-1\nTrue"));
    }

    void archive_without_pictures_folder_holds_the_database_alone()
    {
        // No picture has been written, so there is no product_images folder, and its absence must
        // not be an error.
        const QString dest = out_->filePath(QStringLiteral("plain.zip"));
        create_backup(dest);
        QCOMPARE(
            run_python(QStringLiteral("import sys, zipfile; print(zipfile.ZipFile(sys.argv[1]).namelist())"),
                { dest }),
            QStringLiteral("['pos.db']"));
    }

    void backup_during_open_work_holds_only_committed_sales()
    {
        const qint64 product = test::add_product({ .name = QStringLiteral("Milk"), .sale_price = 1.2 });
        test::add_sale(QStringLiteral("INV-DONE"), { { product, 1 } });
        // A checkout in the middle of its transaction on another connection.
        Session open = get_session();
        // Not committed, so the row is visible to this session alone. If the backup let it
        // through, the query below would give both invoice numbers instead of INV-DONE.
        open.exec(QStringLiteral(
            "INSERT INTO sales (invoice_no, subtotal, grand_total) VALUES ('INV-OPEN', 1, 1)"));

        const QString dest = out_->filePath(QStringLiteral("during.zip"));
        create_backup(dest);
        QCOMPARE(run_python(QStringLiteral(R"(
import sys, zipfile, sqlite3, tempfile, os
d = tempfile.mkdtemp(); zipfile.ZipFile(sys.argv[1]).extract('pos.db', d)
print(sqlite3.connect(os.path.join(d, 'pos.db')).execute("select group_concat(invoice_no) from sales").fetchone()[0])
)"),
                     { dest }),
            QStringLiteral("INV-DONE"));
        // Ends the transaction and gives up its write lock before cleanup takes the folder away.
        open.rollback();
    }

    void failed_backup_leaves_the_old_file_and_no_working_copy()
    {
        put_pictures({ QStringLiteral("ok.png") }, 1);
        // A picture that cannot be read: a link to nothing.
        QVERIFY(QFile::link(QStringLiteral("/nonexistent/picture.png"),
            app_path({ QStringLiteral("product_images"), QStringLiteral("gone.png") })));
        const QString dest = out_->filePath(QStringLiteral("keep.zip"));
        // An older backup under the same name may be replaced only once the new archive is whole,
        // so after the failure it must hold these same bytes.
        write_bytes(dest, "yesterday's backup");
        QVERIFY_THROWS_EXCEPTION(BackupError, create_backup(dest));
        QCOMPARE(read_all(dest), QByteArray("yesterday's backup"));
        // Hidden files are listed too, so a part-written archive under a dotted name would show.
        QCOMPARE(QDir(out_->path()).entryList(QDir::Files | QDir::Hidden), QStringList { "keep.zip" });
    }

    void missing_folder_names_the_chosen_file()
    {
        // create_backup does not create the destination's folder. Its message must carry the path
        // the user chose and not the temporary name the archive is written under, which would mean
        // nothing to them.
        const QString dest = out_->filePath(QStringLiteral("no/such/folder/Backup.zip"));
        QString message;
        try {
            create_backup(dest);
        } catch (const BackupError& e) {
            message = e.message();
        }
        QCOMPARE(message, dest + QStringLiteral(" could not be written: No such file or directory"));
    }

    // Backups killed part-way leave their working files behind; start-up and the next backup into that
    // folder remove exactly those.
    void working_files_of_killed_backups_are_removed()
    {
        {
            // A few megabytes that do not pack, so that most kills land inside a backup.
            Session s = get_session();
            s.exec(QStringLiteral("CREATE TABLE filler (b BLOB)"));
            // 40 rows of 200,000 random bytes make about 8 MB.
            for (int i = 0; i < 40; ++i)
                s.exec(QStringLiteral("INSERT INTO filler VALUES (?)"), { random_bytes(200000, quint32(i)) });
            s.commit();
        }
        close_all_connections();
        const QString backups = app_path(QStringLiteral("backups"));
        QVERIFY(QDir().mkpath(backups));
        // Near misses: names that resemble a working file but lack a part of it or have something
        // added. They may be the user's own, so neither of the two clean-ups below may remove
        // them.
        const QStringList decoys { QStringLiteral("notes.tmp.db"), QStringLiteral("Backup.zip"),
            QStringLiteral(".hidden.tmp"), QStringLiteral("x.zip.tmp.dbx"), QStringLiteral(".x.zip.tmp"),
            QStringLiteral(".x.zip.0123456789ab.tmp.old") };
        for (const QString& d : decoys) {
            write_bytes(QDir(backups).filePath(d), "keep me");
            write_bytes(app_path(d), "keep me");
        }

        // The backups run in a separate program, because a killed process gets no chance to tidy
        // up, whereas an exception in this one would still run the code that removes working
        // files.
        const test::KillLoopResult killed = test::kill_writer_repeatedly(
            QStringLiteral(POS_BINARY_DIR "/tests/backup_kill_writer"), app_->dir(), 12);
        QVERIFY2(killed.error.isEmpty(), qPrintable(killed.error));
        // These patterns are wider than the names of real working files, so they catch decoys as
        // well, and those have to be subtracted from the counts. Backup.zip matches neither
        // pattern, which leaves five of the six.
        const auto leftovers = [](const QString& dir) {
            return QDir(dir).entryList({ QStringLiteral("*.tmp.db*"), QStringLiteral(".*.tmp*") },
                QDir::Files | QDir::Hidden, QDir::Name);
        };
        // Five of the decoys match these patterns in each folder.
        const int left_in_backups = int(leftovers(backups).size()) - 5;
        const int left = int(leftovers(app_->dir()).size()) - 5 + left_in_backups;
        qInfo("%d working files left by 12 kills", left);
        // Without at least one leftover, the removals below would prove nothing.
        QVERIFY(left > 0);

        // Start-up, for the application folder.
        const QStringList removed = remove_interrupted_backup_files(app_->dir());
        QVERIFY(!removed.isEmpty());
        QVERIFY(interrupted_backup_note(removed).startsWith(
            QStringLiteral("Removed the working files of an interrupted backup: ")));
        // The next backup into the other folder.
        QStringList removed_by_backup;
        // The last argument collects the files removed in the destination folder. Their number is
        // compared below with the count taken there before.
        create_backup(QDir(backups).filePath(QStringLiteral("Next.zip")), {}, &removed_by_backup);
        for (const QString& dir : { app_->dir(), backups }) {
            QCOMPARE(leftovers(dir),
                QStringList({ QStringLiteral(".hidden.tmp"), QStringLiteral(".x.zip.0123456789ab.tmp.old"),
                    QStringLiteral(".x.zip.tmp"), QStringLiteral("notes.tmp.db"),
                    QStringLiteral("x.zip.tmp.dbx") }));
            // The patterns do not catch Backup.zip, so each decoy is also looked up by its name.
            for (const QString& d : decoys)
                QVERIFY2(QFileInfo::exists(QDir(dir).filePath(d)), qPrintable(d));
        }
        QVERIFY(QFileInfo::exists(QDir(backups).filePath(QStringLiteral("Next.zip"))));
        QCOMPARE(int(removed_by_backup.size()), left_in_backups);
    }

    void restore_swaps_in_the_archive_and_keeps_a_safety_backup()
    {
        // INV-OLD and bread.png belong to the archive, INV-NEW and later.png to the time after it,
        // so either side of the swap can be recognised by name.
        const qint64 product = test::add_product({ .name = QStringLiteral("Bread"), .sale_price = 2 });
        test::add_sale(QStringLiteral("INV-OLD"), { { product, 1 } });
        put_pictures({ QStringLiteral("bread.png"), QStringLiteral("x/y.png") }, 10);
        const QString archive = out_->filePath(QStringLiteral("then.zip"));
        create_backup(archive);
        const auto then_pictures = tree(app_path(QStringLiteral("product_images")));

        // Life goes on after the backup.
        test::add_sale(QStringLiteral("INV-NEW"), { { product, 3 } });
        // The current pictures share no name with the archived ones. A restore that merged the two
        // folders would leave later.png behind and fail the comparison of the trees.
        QDir(app_path(QStringLiteral("product_images"))).removeRecursively();
        put_pictures({ QStringLiteral("later.png") }, 99);
        const auto now_pictures = tree(app_path(QStringLiteral("product_images")));
        close_all_connections();

        int reports = 0;
        const QString safety = restore_backup(archive, [&](qint64, qint64, const QString&) { ++reports; });
        QVERIFY(reports > 0);
        QCOMPARE(safety, app_path(QStringLiteral("pre_restore_backup_20250131_174502.zip")));
        // The query covers the whole table, so INV-NEW would appear here if any of the replaced
        // sales had survived.
        QCOMPARE(
            scalar_in(DB_PATH(), "SELECT group_concat(invoice_no) FROM sales"), QStringLiteral("INV-OLD"));
        QCOMPARE(scalar_in(DB_PATH(), "PRAGMA integrity_check"), QStringLiteral("ok"));
        QCOMPARE(tree(app_path(QStringLiteral("product_images"))), then_pictures);
        // The unpacking folder, the old data set aside and the marker belong to the swap. A marker
        // left over would make the next start-up take this restore for one that was cut off.
        for (const char* gone : { "_restore_tmp", "_restore_previous", "_restore_marker" })
            QVERIFY2(!QFileInfo::exists(app_path(QString::fromLatin1(gone))), gone);

        // The safety backup holds what was replaced, and a second restore in the same second keeps it.
        const QString read_safety = QStringLiteral(R"(
import sys, zipfile, sqlite3, tempfile, os
z = zipfile.ZipFile(sys.argv[1]); d = tempfile.mkdtemp(); z.extract('pos.db', d)
rows = sqlite3.connect(os.path.join(d, 'pos.db')).execute("select invoice_no from sales order by id").fetchall()
print(','.join(r[0] for r in rows))
print(sorted(n for n in z.namelist() if n != 'pos.db'))
)");
        QCOMPARE(run_python(read_safety, { safety }),
            QStringLiteral("INV-OLD,INV-NEW\n['product_images/later.png']"));
        Q_UNUSED(now_pictures);
        // The clock stands still, so this safety backup would get the name of the first one. It
        // has to take the suffix _2 instead, because the first one is the copy that holds INV-NEW.
        restore_backup(archive);
        QCOMPARE(names_in(app_->dir(), QStringLiteral("pre_restore_backup_*")),
            (QStringList {
                "pre_restore_backup_20250131_174502.zip", "pre_restore_backup_20250131_174502_2.zip" }));
    }

    void archive_without_pictures_keeps_the_current_ones()
    {
        const QString archive = out_->filePath(QStringLiteral("nopics.zip"));
        create_backup(archive); // no pictures folder yet
        put_pictures({ QStringLiteral("keep.png"), QStringLiteral("more/keep2.png") }, 3);
        const auto before = tree(app_path(QStringLiteral("product_images")));
        // An archive without pictures says nothing about them; it does not mean that the shop had
        // none. The files added after the backup therefore stay as they are.
        restore_backup(archive);
        QCOMPARE(tree(app_path(QStringLiteral("product_images"))), before);
    }

    // An application folder, a destination and picture names with blanks and letters beyond ASCII.
    void paths_with_blanks_and_accents()
    {
        const QString shop_dir = QDir(app_->dir()).filePath(QStringLiteral("Dükkan Ünal 店"));
        QVERIFY(QDir().mkpath(shop_dir));
        // The database is copied as a plain file, so the connections are closed first and the file
        // is at rest.
        close_all_connections();
        QVERIFY(QFile::copy(DB_PATH(), QDir(shop_dir).filePath(QStringLiteral("pos.db"))));
        set_app_dir_for_tests(shop_dir);
        const qint64 product = test::add_product({ .name = QStringLiteral("Çay"), .sale_price = 3 });
        test::add_sale(QStringLiteral("INV-Ç"), { { product, 1 } });
        put_pictures({ QStringLiteral("çay 1.png"), QStringLiteral("şeker/ürün 2.jpg") }, 4);
        const auto pictures = tree(app_path(QStringLiteral("product_images")));

        const QString dest = QDir(out_->path()).filePath(QStringLiteral("Yedek März/Backup 1 ü.zip"));
        // The folder has to be made here, since create_backup fails when it is missing.
        QVERIFY(QDir().mkpath(QFileInfo(dest).absolutePath()));
        create_backup(dest);
        // Python decodes the names by what the archive says about them. They come back intact only
        // if they are stored as UTF-8 and flagged as such.
        QCOMPARE(
            run_python(QStringLiteral(
                           "import sys, zipfile; print('|'.join(zipfile.ZipFile(sys.argv[1]).namelist()))"),
                { dest }),
            QStringLiteral("pos.db|product_images/çay 1.png|product_images/şeker/ürün 2.jpg"));

        test::add_sale(QStringLiteral("INV-LATER"), { { product, 1 } });
        QDir(app_path(QStringLiteral("product_images"))).removeRecursively();
        close_all_connections();
        const QString safety = restore_backup(dest);
        QVERIFY(QFileInfo::exists(safety));
        QCOMPARE(scalar_in(DB_PATH(), "SELECT group_concat(invoice_no) FROM sales"), QStringLiteral("INV-Ç"));
        QCOMPARE(tree(app_path(QStringLiteral("product_images"))), pictures);
        // Puts the fixture's own folder back in effect before cleanup runs.
        set_app_dir_for_tests(app_->dir());
    }

    // A writer died in the middle of a transaction that had already spilled pages into pos.db: its hot
    // journal stands beside the file. The safety backup must hold the last committed state and the
    // restored database must not be touched by that journal.
    void hot_journal_of_the_replaced_database()
    {
        {
            Session s = get_session();
            s.exec(QStringLiteral("CREATE TABLE generation (name TEXT, b BLOB)"));
            s.exec(QStringLiteral("INSERT INTO generation VALUES ('new', NULL)"));
            s.commit();
        }
        const QString archive = out_->filePath(QStringLiteral("new.zip"));
        create_backup(archive);
        {
            Session s = get_session();
            // Renames the existing row before the fillers are added, so the row named old stays
            // the first. The LIMIT 1 query on the safety backup reads that row.
            s.exec(QStringLiteral("UPDATE generation SET name = 'old'"));
            for (int i = 0; i < 200; ++i)
                s.exec(QStringLiteral("INSERT INTO generation VALUES ('filler', randomblob(4000))"));
            s.commit();
        }
        close_all_connections();
        // isolation_level=None leaves the transaction to the explicit BEGIN. With a cache of 10
        // pages, rewriting 201 rows of about 4000 bytes forces changed pages into pos.db before
        // any commit, after their old contents have gone to the journal. os._exit ends the process
        // without closing the connection, so nothing is rolled back and the journal stays.
        run_python(QStringLiteral(R"py(
import sys, os, sqlite3
c = sqlite3.connect(sys.argv[1], isolation_level=None)
c.execute('PRAGMA cache_size=10')
c.execute('BEGIN')
c.execute("UPDATE generation SET name = 'torn', b = randomblob(4000)")
os._exit(0)
)py"),
            { DB_PATH() });
        // A missing or empty journal would mean that the situation under test did not come about.
        QVERIFY2(QFileInfo(DB_PATH() + QStringLiteral("-journal")).size() > 0, "no hot journal was left");

        const QString safety = restore_backup(archive);
        // Left beside the new file, the journal could be played back by the next connection, which
        // would write pages of the old database over the restored ones.
        QVERIFY(!QFileInfo::exists(DB_PATH() + QStringLiteral("-journal")));
        QCOMPARE(scalar_in(DB_PATH(), "PRAGMA integrity_check"), QStringLiteral("ok"));
        QCOMPARE(scalar_in(DB_PATH(), "SELECT group_concat(name) FROM generation"), QStringLiteral("new"));
        // The expected name is old and not torn: the unfinished transaction has to be rolled back
        // from the journal before the safety backup is taken.
        QCOMPARE(run_python(QStringLiteral(R"py(
import sys, zipfile, sqlite3, tempfile, os
d = tempfile.mkdtemp(); zipfile.ZipFile(sys.argv[1]).extract('pos.db', d)
c = sqlite3.connect(os.path.join(d, 'pos.db'))
print(c.execute('PRAGMA integrity_check').fetchone()[0], c.execute("SELECT name FROM generation LIMIT 1").fetchone()[0])
)py"),
                     { safety }),
            QStringLiteral("ok old"));
    }

    void malformed_archives_change_nothing_data()
    {
        // A row's script runs after ARCHIVE_PRELUDE, with the new archive open as z and the bytes
        // of a good database in shop.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("message");
        QTest::addColumn<qint64>("free_space"); // 0: the real disk
        // The three common messages tell the stages apart: the zip cannot be unpacked, it has no
        // pos.db, or its pos.db cannot be used.
        const QString not_zip = QStringLiteral("That file isn't a valid zip archive.");
        const QString no_db = QStringLiteral("This doesn't look like an Ulvio POS backup (missing pos.db).");
        const QString not_db
            = QStringLiteral("This backup file looks corrupted or isn't an Ulvio POS database.");
        QTest::newRow("not a zip") << "z.close(); open(out, 'wb').write(b'PK but not really an archive' * 50)"
                                   << not_zip << qint64(0);
        // A pos.db inside a folder does not count as the one at the top.
        QTest::newRow("no pos.db at the top")
            << "z.writestr('backup/pos.db', shop); z.writestr('notes.txt', 'x')" << no_db << qint64(0);
        QTest::newRow("pos.db is text") << "z.writestr('pos.db', 'just some text')" << not_db << qint64(0);
        // Sound as a database, so it is refused for the missing sales table alone.
        QTest::newRow("no sales table")
            << "import sqlite3, tempfile, os\n"
               "p = os.path.join(tempfile.mkdtemp(), 'x.db')\n"
               "c = sqlite3.connect(p); c.execute('create table products (id)'); c.commit(); c.close()\n"
               "z.write(p, 'pos.db')"
            << not_db << qint64(0);
        // A sales table is there, but a page of the file is overwritten.
        QTest::newRow("damaged database with sales")
            << "import sqlite3, tempfile, os\n"
               "p = os.path.join(tempfile.mkdtemp(), 'x.db')\n"
               "c = sqlite3.connect(p); c.execute('create table sales (id integer primary key, t text)')\n"
               "c.executemany('insert into sales (t) values (?)', [('row %d' % i * 20,) for i in "
               "range(3000)])\n"
               "c.commit(); c.close()\n"
               "b = bytearray(open(p, 'rb').read()); b[4096*5:4096*7] = b'\\xff' * 8192\n"
               "z.writestr('pos.db', bytes(b))"
            << not_db << qint64(0);
        // Databases that open and have a sales table, but that the program could not work with.
        const auto altered = [](const char* sql) {
            // Copies the good database, runs the given SQL on the copy and packs the result. The
            // rest of the schema stays as the program made it, so the refusal has to come from the
            // altered part. The SQL is put between triple quotes, so it may contain single and
            // double quotes.
            return QStringLiteral(
                "import sqlite3, tempfile, os, shutil\n"
                "p = os.path.join(tempfile.mkdtemp(), 'x.db'); shutil.copy(sys.argv[2], p)\n"
                "c = sqlite3.connect(p); c.executescript(\"\"\"%1\"\"\"); c.commit(); c.close()\n"
                "z.write(p, 'pos.db')")
                .arg(QString::fromUtf8(sql));
        };
        // The general message comes first; the reason found in the schema follows after a blank
        // line.
        const QString unusable = not_db + QStringLiteral("\n\nThe program could not use it: ");
        // Gets past the checks for a readable database and a sales table, then fails for want of a
        // column that the program uses.
        QTest::newRow("only a sales table")
            << "import sqlite3, tempfile, os\n"
               "p = os.path.join(tempfile.mkdtemp(), 'x.db')\n"
               "c = sqlite3.connect(p); c.execute('create table sales (id integer primary key, total "
               "float)')\n"
               "c.commit(); c.close(); z.write(p, 'pos.db')"
            << unusable + QStringLiteral("no such column: created_at.") << qint64(0);
        // The name products still exists, but a view like this cannot be written to, so the name
        // alone is not enough.
        QTest::newRow("a view in place of products")
            << altered("drop table products; create view products as select 1 as id;")
            << unusable + QStringLiteral("it holds view \"products\", which this program never creates.")
            << qint64(0);
        // This trigger would abort each new sale, long after the restore had seemed to succeed.
        QTest::newRow("a trigger on sales")
            << altered("create trigger no_sales before insert on sales begin select raise(abort, 'no'); end;")
            << unusable + QStringLiteral("it holds trigger \"no_sales\", which this program never creates.")
            << qint64(0);
        // A plain search for the word would also hit the column named check and the default text
        // 'check'. The one that matters is check (0), which is false for each row and so would let
        // no sale in.
        QTest::newRow("CHECK (0) on sales")
            << altered("alter table sales rename to sales_before; "
                       "create table sales (id integer primary key, created_at datetime, \"check\" text, "
                       "note text default 'check', check (0));")
            << unusable
                + QStringLiteral(
                    "its table \"sales\" has a CHECK constraint, which this program never creates.")
            << qint64(0);
        // The code column has no default, so an insert by a program that does not know the column
        // would fail.
        QTest::newRow("a column that must be filled") << altered(
            "drop table expense_categories; "
            "create table expense_categories (id integer primary key, name text, code text not null);")
                                                      << unusable
                + QStringLiteral("its column \"expense_categories.code\" must always be filled, which this "
                                 "program does not do.")
                                                      << qint64(0);
        // The message is not the one for a missing pos.db: the climbing parts are dropped,
        // ../../pos.db counts as pos.db, and its text then fails as a database. Taken literally
        // from _restore_tmp, ../../escaped.txt would land in the parent of the application folder,
        // where the test looks for it.
        QTest::newRow("traversal names") << "z.writestr('../../escaped.txt', 'x'); "
                                            "z.writestr('../../pos.db', 'not a database')"
                                         << not_db << qint64(0);
        // The leading slash of /pos.db is dropped in the same way, so this archive also gets as
        // far as the check of its database.
        QTest::newRow("absolute names")
            << "z.writestr('/tmp/ulvio_abs_escape.txt', 'x'); "
               "z.writestr('C:/Windows/ulvio_escape.txt', 'x'); z.writestr('/pos.db', 'junk')"
            << not_db << qint64(0);
        // The database in this archive is good. The link alone makes the whole archive
        // unacceptable; it is not just skipped.
        QTest::newRow("symbolic link")
            << "z.writestr('pos.db', shop); link('product_images/passwd', '/etc/passwd')" << not_zip
            << qint64(0);
        QTest::newRow("link in place of pos.db") << "link('pos.db', '/etc/passwd')" << not_zip << qint64(0);
        // 64 MB of zeros pack into a few kilobytes, and the archive says so: the disk has less room left
        // than that, which is said as such and not as a broken archive.
        QTest::newRow("honest archive larger than the free space")
            << "z.writestr('pos.db', shop)\n"
               "z.writestr('product_images/huge.png', bytes(64 << 20))"
            // The sizes follow the size of the shop's database, which grows with the schema.
            << QStringLiteral(
                   "re:^Could not restore backup: there is not enough free disk space \\(6[45]\\.\\d MB "
                   "needed, 4[89]\\.\\d MB free\\)\\. Your original data has not been modified\\.$")
            << qint64(48 << 20);
        // A bomb: the entry says it unpacks to 1,000 bytes and inflates to 64 MB, refused as it passes that.
        QTest::newRow("inflates past its declared size")
            << "z.writestr('pos.db', shop)\n"
               "z.writestr('product_images/huge.png', bytes(64 << 20)); z.close()\n"
                + QString::fromLatin1(PATCH_SIZE) + "patch('product_images/huge.png', 1000)"
            << not_zip << qint64(0);
        // A zip keeps its central directory at the end, so the first half alone cannot be opened.
        QTest::newRow("truncated archive")
            << "z.writestr('pos.db', shop); z.close()\n"
               "b = open(out, 'rb').read(); open(out, 'wb').write(b[:len(b) // 2])"
            << not_zip << qint64(0);
    }
    void malformed_archives_change_nothing()
    {
        QFETCH(QString, script);
        QFETCH(QString, message);
        QFETCH(qint64, free_space);
        put_pictures({ QStringLiteral("p1.png"), QStringLiteral("d/p2.png") }, 5);
        test::add_product({ .name = QStringLiteral("Salt") });
        close_all_connections();
        const QByteArray db_before = read_all(DB_PATH());
        const auto pictures_before = tree(app_path(QStringLiteral("product_images")));
        const QString archive = out_->filePath(QStringLiteral("bad.zip"));
        const QString shop = out_->filePath(QStringLiteral("shop.db"));
        // The scripts work from a copy, taken with the connections closed, so that no row can
        // alter the database whose bytes are compared afterwards.
        QVERIFY(QFile::copy(DB_PATH(), shop));
        // Closing z writes the central directory, without which the file is no zip. For rows that
        // have already closed it, the second close does nothing, so what they wrote over the
        // archive stays.
        run_python(QString::fromLatin1(ARCHIVE_PRELUDE) + script
                + QStringLiteral("\ntry:\n    z.close()\nexcept Exception:\n    pass\n"),
            { archive, shop });
        // run_python only warns when a script fails, so the archive's existence is checked before
        // a refusal is taken as proof of anything.
        QVERIFY(QFileInfo::exists(archive));
        // Three times the database's size on top leaves room for the database, so it is the 64 MB
        // picture that does not fit. With a database of 0.4 MB, 64.4 MB are needed and 48 + 3 ×
        // 0.4 = 49.2 MB are free, which fits the row's pattern. Zero leaves the real disk in use.
        if (free_space) set_free_disk_space_for_tests(QFileInfo(DB_PATH()).size() * 3 + free_space);

        // Stays empty if nothing is thrown, which fits none of the rows. An exception of another
        // kind leaves the function and fails the test.
        QString got;
        try {
            restore_backup(archive);
        } catch (const BackupValidationError& e) {
            got = e.message();
        }
        // A message that starts with re: holds a pattern after that three-character mark, for a
        // text with sizes in it. The others have to match to the letter.
        if (message.startsWith(QLatin1String("re:")))
            QVERIFY2(QRegularExpression(message.mid(3)).match(got).hasMatch(), qPrintable(got));
        else
            QCOMPARE(got, message);
        QVERIFY(read_all(DB_PATH()) == db_before);
        QCOMPARE(tree(app_path(QStringLiteral("product_images"))), pictures_before);
        QVERIFY(!QFileInfo::exists(app_path(QStringLiteral("_restore_tmp"))));
        QVERIFY(names_in(app_->dir(), QStringLiteral("pre_restore_backup_*")).isEmpty());
        const QString parent = QFileInfo(app_->dir()).absolutePath();
        QVERIFY(!QFileInfo::exists(QDir(parent).filePath(QStringLiteral("escaped.txt"))));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/ulvio_abs_escape.txt")));
    }

    void failure_during_the_swap_puts_everything_back_data()
    {
        // The steps stand in the order in which the swap reaches them, and each leaves more to
        // undo: the database, then the old pictures set aside, then the new ones in their place.
        QTest::addColumn<QString>("at");
        QTest::newRow("after the database") << "database";
        QTest::newRow("old pictures moved out") << "pictures_out";
        QTest::newRow("new pictures moved in") << "pictures_in";
    }
    void failure_during_the_swap_puts_everything_back()
    {
        QFETCH(QString, at);
        put_pictures({ QStringLiteral("archived.png") }, 1);
        const QString archive = out_->filePath(QStringLiteral("a.zip"));
        create_backup(archive);
        QDir(app_path(QStringLiteral("product_images"))).removeRecursively();
        put_pictures({ QStringLiteral("current.png") }, 2);
        test::add_customer(QStringLiteral("Only in the current data"));
        close_all_connections();
        const QByteArray db_before = read_all(DB_PATH());
        const auto pictures_before = tree(app_path(QStringLiteral("product_images")));

        // Captures the step by value, because the hook stays installed until cleanup, when this
        // function's variables are gone.
        set_restore_step_hook_for_tests([at](const char* step) {
            if (at == QLatin1String(step)) throw std::runtime_error("the disk went away");
        });
        try {
            restore_backup(archive);
            QFAIL("the restore should have failed");
        } catch (const BackupValidationError&) {
            QFAIL("not a validation failure");
        } catch (const BackupError& e) {
            // The text of the failure has to reach the user unchanged, as a BackupError and not as
            // a verdict on the archive.
            QCOMPARE(e.message(), QStringLiteral("the disk went away"));
        }
        // Comparing the bytes of the file is stricter than reading the customer back: it also
        // shows a database that was rewritten with equal contents.
        QVERIFY(read_all(DB_PATH()) == db_before);
        QCOMPARE(tree(app_path(QStringLiteral("product_images"))), pictures_before);
        for (const char* gone : { "_restore_tmp", "_restore_previous", "_restore_marker" })
            QVERIFY2(!QFileInfo::exists(app_path(QString::fromLatin1(gone))), gone);
        // The safety backup was written before anything was touched, and stays.
        QCOMPARE(names_in(app_->dir(), QStringLiteral("pre_restore_backup_*")).size(), qsizetype(1));
    }

    // Another program holds an open write transaction: the restore waits for it (the busy timeout) and
    // then gives up, changing nothing.
    void restore_waits_for_another_programs_write()
    {
        test::add_product({ .name = QStringLiteral("Salt") });
        const QString archive = out_->filePath(QStringLiteral("b.zip"));
        create_backup(archive);
        close_all_connections();
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(DB_PATH().toUtf8().constData(), &other), SQLITE_OK);
        // BEGIN IMMEDIATE takes SQLite's write lock at once. It is held during the whole
        // restore_backup call, since the COMMIT comes after it.
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE products SET name = 'Sea Salt'", nullptr,
                     nullptr, nullptr),
            SQLITE_OK);
        QString message;
        try {
            restore_backup(archive);
        } catch (const BackupError& e) {
            message = e.message();
        }
        // The failed restore must not have spoiled the other program's transaction: its commit
        // succeeds, and Sea Salt is read back from pos.db at the end.
        QCOMPARE(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        // SQLite's own text for a lock that was not released within the wait.
        QCOMPARE(message, QStringLiteral("database is locked"));
        QVERIFY(names_in(app_->dir(), QStringLiteral("pre_restore_backup_*")).isEmpty());
        QVERIFY(!QFileInfo::exists(app_path(QStringLiteral("_restore_tmp"))));
        QCOMPARE(scalar_in(DB_PATH(), "SELECT name FROM products"), QStringLiteral("Sea Salt"));
    }

    // Two copies of the program on one folder: one restores a backup again and again while the other
    // sells. Every sale the till reported saved is in the safety backup of the restore after it or in the
    // database after the last restore; the till is told of each replacement and sells on afterwards.
    void restore_while_another_copy_sells()
    {
        // A stock of a million each keeps the till from running out while the test lasts.
        for (int i = 0; i < 3; ++i)
            test::add_product(
                { .name = QStringLiteral("Item %1").arg(i), .sale_price = 1.0 + i, .stock_qty = 1e6 });
        const QString archive = out_->filePath(QStringLiteral("early.zip"));
        create_backup(archive);
        close_all_connections();

        QProcess till;
        till.start(QStringLiteral(POS_BINARY_DIR "/tests/two_copies_till"), { app_->dir() });
        QVERIFY(till.waitForStarted(5000));
        // Waits for the till's first line. The loop also ends if the process dies, and the next
        // check then shows its error output.
        while (!till.canReadLine() && till.state() == QProcess::Running)
            till.waitForReadyRead(100);
        QVERIFY2(till.readLine().startsWith("ready"), till.readAllStandardError().constData());

        QStringList safeties;
        // Seeded afresh on each run, so the restores meet other moments of a sale each time. The
        // pauses drawn below are 30 to 199 ms long.
        QRandomGenerator rng(QRandomGenerator::global()->generate());
        for (int round = 0; round < 6; ++round) {
            QTest::qSleep(int(rng.bounded(30, 200)));
            safeties << restore_backup(archive);
        }
        // Gives the till time to notice the last replacement and to save another sale, which the
        // check near the end asks for.
        QTest::qSleep(300);
        till.kill();
        QVERIFY(till.waitForFinished(5000));
        const QStringList lines
            = QString::fromUtf8(till.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);

        QSet<QString> stored;
        // Gathers the invoice numbers of several databases into one set. A sale that a restore
        // took out of pos.db has to turn up in that restore's safety backup, so it does not matter
        // which of them it comes from.
        const auto add_sales_of = [&](const QString& db) {
            sqlite3* h = nullptr;
            // Read-write: the killed till may have left a journal to roll back.
            QCOMPARE(sqlite3_open_v2(db.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
            sqlite3_stmt* st = nullptr;
            QCOMPARE(sqlite3_prepare_v2(h, "SELECT invoice_no FROM sales", -1, &st, nullptr), SQLITE_OK);
            while (sqlite3_step(st) == SQLITE_ROW)
                stored.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
            sqlite3_finalize(st);
            sqlite3_close(h);
        };
        add_sales_of(DB_PATH());
        for (const QString& safety : safeties) {
            QTemporaryDir x;
            run_python(
                QStringLiteral(
                    "import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extract('pos.db', sys.argv[2])"),
                { safety, x.path() });
            add_sales_of(QDir(x.path()).filePath(QStringLiteral("pos.db")));
        }
        int saved = 0, replaced = 0;
        for (const QString& line : lines) {
            QVERIFY2(line == QLatin1String("replaced") || line == QLatin1String("locked")
                    || line.startsWith(QLatin1String("saved ")),
                qPrintable(line));
            if (line == QLatin1String("replaced")) ++replaced;
            // The lines replaced and locked report no sale, so there is nothing to look up for
            // them.
            if (!line.startsWith(QLatin1String("saved "))) continue;
            ++saved;
            // The number follows the six characters of "saved ", so a line "saved INV-7" looks for
            // INV-7 in the set.
            QVERIFY2(stored.contains(line.mid(6)), qPrintable(line + QStringLiteral(" is lost")));
        }
        qInfo("%d sales saved, %d replacements noticed, over %lld restores", saved, replaced,
            qint64(safeties.size()));
        // Both counts must be above zero; otherwise the two programs did not get in each other's
        // way and the test has shown nothing.
        QVERIFY(saved > 0);
        QVERIFY(replaced > 0);
        // The till went on selling on the restored database.
        const qsizetype last_replaced = lines.lastIndexOf(QStringLiteral("replaced"));
        // The index is -1 when no replacement was noticed, so that is ruled out before the list is
        // sliced from it.
        QVERIFY(last_replaced >= 0
            && lines.mid(last_replaced).filter(QRegularExpression(QStringLiteral("^saved "))).size() > 0);
        QCOMPARE(scalar_in(DB_PATH(), "PRAGMA integrity_check"), QStringLiteral("ok"));
    }

    void restore_refuses_while_a_session_is_open()
    {
        const QString archive = out_->filePath(QStringLiteral("a.zip"));
        create_backup(archive);
        test::add_customer(QStringLiteral("Current"));
        close_all_connections();
        const QByteArray db_before = read_all(DB_PATH());
        {
            // This session has read from the database, so it holds a connection to the very file
            // that the restore would replace. The refusal is expected as a DbError and comes
            // before anything is unpacked for good.
            Session still_open = get_session();
            still_open.scalar(QStringLiteral("SELECT 1"));
            QVERIFY_THROWS_EXCEPTION(DbError, restore_backup(archive));
        }
        QVERIFY(read_all(DB_PATH()) == db_before);
        QVERIFY(!QFileInfo::exists(app_path(QStringLiteral("_restore_tmp"))));
    }

    // A swap whose undo failed leaves its marker and the previous database for the next start-up; another
    // restore in the same run must not wipe them.
    void restore_refuses_while_an_earlier_swap_is_unfinished()
    {
        const QString archive = out_->filePath(QStringLiteral("a.zip"));
        create_backup(archive);
        test::add_customer(QStringLiteral("Only in the kept database"));
        close_all_connections();
        // Lays out by hand what a failed undo leaves behind: the previous database set aside in
        // _restore_previous and, below, the marker.
        const QString kept = app_path({ QStringLiteral("_restore_previous"), QStringLiteral("pos.db") });
        QVERIFY(QDir().mkpath(QFileInfo(kept).absolutePath()));
        QVERIFY(QFile::copy(DB_PATH(), kept));
        const QByteArray kept_bytes = read_all(kept);
        write_bytes(app_path(QStringLiteral("_restore_marker")), "images=0\nhad_images=0\ndb_inode=1\n");

        // A new restore needs the same folder and marker for itself and would overwrite what may
        // be the last copy of the shop's data. It therefore has to refuse before it writes even a
        // safety backup.
        QVERIFY_THROWS_EXCEPTION(BackupError, restore_backup(archive));
        QVERIFY(read_all(kept) == kept_bytes);
        QVERIFY(QFileInfo::exists(app_path(QStringLiteral("_restore_marker"))));
        QVERIFY(names_in(app_->dir(), QStringLiteral("pre_restore_backup_*")).isEmpty());
    }

    // Killed at random moments, a restore leaves the old or the new data, never a mix, once start-up has
    // run its first step.
    void killed_restore_leaves_old_or_new()
    {
        // The restore runs in a program of its own, since it is to be killed outright.
        const QString runner = QStringLiteral(POS_BINARY_DIR "/tests/backup_restore_runner");
        QVERIFY2(QFileInfo::exists(runner), "build the backup_restore_runner target first");

        // The new state, archived; then the old state, kept as a template to copy for every run.
        const QStringList new_pictures { "n1.png", "n2.png", "deep/n3.png", "n4.png" };
        const QStringList old_pictures { "o1.png", "o2.png", "o3.png" };
        auto fill = [](const char* generation) {
            Session s = get_session();
            s.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS generation (name TEXT)"));
            s.exec(QStringLiteral("DELETE FROM generation"));
            s.exec(QStringLiteral("INSERT INTO generation VALUES (?)"), { QString::fromLatin1(generation) });
            // Enough pages that copying takes a moment.
            s.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS filler (b BLOB)"));
            // The filler table is not emptied between calls: the archive is made with 100 rows in
            // it, and the old state ends up with 200, about 1.6 MB.
            for (int i = 0; i < 100; ++i)
                s.exec(QStringLiteral("INSERT INTO filler VALUES (randomblob(8000))"));
            s.commit();
        };
        fill("new");
        put_pictures(new_pictures, 50);
        const QString archive = out_->filePath(QStringLiteral("new.zip"));
        create_backup(archive);
        QDir(app_path(QStringLiteral("product_images"))).removeRecursively();
        fill("old");
        put_pictures(old_pictures, 60);
        close_all_connections();
        const QString template_dir = app_->dir();

        auto expected_pictures = [](const QStringList& names) {
            // tree gives its names sorted, so the expected names have to be sorted too.
            QStringList sorted = names;
            sorted.sort();
            return sorted;
        };
        qint64 swap_from_ms = -1;
        auto run_in = [&](const QString& dir, int kill_after_ms) {
            QProcess p;
            p.start(runner, { dir, archive });
            if (!p.waitForStarted()) return qint64(-1);
            // The clock starts at the runner's first line, so the time the process takes to start
            // is not counted. A negative kill_after_ms lets the restore run to its end.
            while (!p.canReadLine() && p.state() == QProcess::Running)
                p.waitForReadyRead(50);
            QElapsedTimer t;
            t.start();
            if (kill_after_ms >= 0) {
                QTest::qSleep(kill_after_ms);
                p.kill();
            }
            p.waitForFinished(30000);
            const qint64 elapsed = t.elapsed();
            // The runner names each step of the swap as it reaches it.
            for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
                if (line == "safety_backup" && swap_from_ms < 0) swap_from_ms = elapsed;
            return elapsed;
        };
        auto copy_template = [&](const QString& to) {
            // The trailing /. makes cp copy the contents of the template, hidden files included,
            // into the existing folder instead of making a folder inside it.
            QProcess::execute(
                QStringLiteral("cp"), { QStringLiteral("-a"), template_dir + QStringLiteral("/."), to });
        };

        // One whole run tells how long a restore takes here.
        QTemporaryDir whole;
        copy_template(whole.path());
        const qint64 full_ms = run_in(whole.path(), -1);
        QVERIFY(full_ms > 0);

        QVERIFY(swap_from_ms >= 0);

        // A fixed seed repeats the same generator on each run, but the moments of the kills still
        // depend on the speed of the machine.
        QRandomGenerator gen(20251221);
        int old_seen = 0, new_seen = 0, finished_at_start = 0;
        const int KILLS = 24;
        for (int i = 0; i < KILLS; ++i) {
            // Each kill works on a copy of its own, so neither the template nor an earlier run has
            // a part in the outcome.
            QTemporaryDir run;
            copy_template(run.path());
            // Every other kill falls into the swap, the rest anywhere in the restore.
            const qint64 from = i % 2 ? qMax<qint64>(0, swap_from_ms - 20) : 0;
            run_in(run.path(), int(from + gen.bounded(full_ms + 5 - from)));

            // Plays the next start-up in the folder of the killed run. A text comes back when
            // there was something to finish.
            set_app_dir_for_tests(run.path());
            if (!finish_interrupted_restore().isEmpty()) ++finished_at_start;
            const QString db = QDir(run.path()).filePath(QStringLiteral("pos.db"));
            QCOMPARE(scalar_in(db, "PRAGMA integrity_check"), QStringLiteral("ok"));
            const QString generation = scalar_in(db, "SELECT name FROM generation");
            const QStringList pictures
                = tree(QDir(run.path()).filePath(QStringLiteral("product_images"))).keys();
            // The row in generation says which state the database is in, and the pictures must be
            // exactly those of that state. A value that is neither, such as an error text from
            // scalar_in, fails in the else branch.
            if (generation == QLatin1String("old")) {
                ++old_seen;
                QCOMPARE(pictures, expected_pictures(old_pictures));
            } else {
                QCOMPARE(generation, QStringLiteral("new"));
                ++new_seen;
                QCOMPARE(pictures, expected_pictures(new_pictures));
            }
            for (const char* gone : { "_restore_previous", "_restore_marker" })
                QVERIFY2(!QFileInfo::exists(QDir(run.path()).filePath(QString::fromLatin1(gone))), gone);
        }
        // The loop left the application folder set to a temporary folder that has been deleted by
        // now.
        set_app_dir_for_tests(template_dir);
        qInfo("restore of %lld ms killed %d times: %d left the old data, %d the new, %d finished by start-up",
            full_ms, KILLS, old_seen, new_seen, finished_at_start);
    }

    void start_up_completes_or_undoes_a_cut_off_swap_data()
    {
        // The step at which the swap stops; expected is the generation that start-up has to arrive
        // at.
        QTest::addColumn<QString>("at");
        QTest::addColumn<bool>("drop_new_pictures"); // the restored pictures went missing meanwhile
        QTest::addColumn<QString>("expected");
        // Once the marker is written, a restore that was cut off is carried forward and not back,
        // even though nothing has been swapped yet.
        QTest::newRow("marker written") << "marker" << false << "new";
        QTest::newRow("database swapped") << "database" << false << "new";
        QTest::newRow("old pictures out") << "pictures_out" << false << "new";
        // With the unpacked pictures gone there is nothing to go forward to, so the old database
        // and the old pictures have to come back together.
        QTest::newRow("new pictures lost") << "pictures_out" << true << "old";
    }
    void start_up_completes_or_undoes_a_cut_off_swap()
    {
        QFETCH(QString, at);
        QFETCH(bool, drop_new_pictures);
        QFETCH(QString, expected);
        {
            // The one row says new when the archive is made and is renamed to old afterwards, so
            // the name read at the end tells which database is in place.
            Session s = get_session();
            s.exec(QStringLiteral("CREATE TABLE generation (name TEXT)"));
            s.exec(QStringLiteral("INSERT INTO generation VALUES ('new')"));
            s.commit();
        }
        put_pictures({ QStringLiteral("new.png") }, 1);
        const QString archive = out_->filePath(QStringLiteral("a.zip"));
        create_backup(archive);
        {
            Session s = get_session();
            s.exec(QStringLiteral("UPDATE generation SET name = 'old'"));
            s.commit();
        }
        QDir(app_path(QStringLiteral("product_images"))).removeRecursively();
        put_pictures({ QStringLiteral("old.png") }, 2);
        close_all_connections();

        // A "crash": the swap stops at the step and nothing after it runs, undo included.
        struct Crash { };
        // Crash is not derived from std::exception, unlike the runtime_error thrown in the test of
        // the swap's undo. It passes through restore_backup without being undone, which the marker
        // checked below confirms.
        set_restore_step_hook_for_tests([at](const char* step) {
            if (at == QLatin1String(step)) throw Crash {};
        });
        try {
            restore_backup(archive);
        } catch (const Crash&) {
        }
        set_restore_step_hook_for_tests({});
        // The marker is what start-up goes by. Without it there would be no sign of a swap to
        // complete or undo.
        QVERIFY(QFileInfo::exists(app_path(QStringLiteral("_restore_marker"))));
        if (drop_new_pictures)
            QDir(app_path({ QStringLiteral("_restore_tmp"), QStringLiteral("product_images") }))
                .removeRecursively();

        const QString line = finish_interrupted_restore();
        QVERIFY2(line.contains(expected == QLatin1String("new") ? QStringLiteral("completed")
                                                                : QStringLiteral("undone")),
            qPrintable(line));
        QCOMPARE(scalar_in(DB_PATH(), "SELECT name FROM generation"), expected);
        // The one picture has to belong to the same generation as the database, for example
        // old.png with old.
        QCOMPARE(tree(app_path(QStringLiteral("product_images"))).keys(), QStringList { expected + ".png" });
        QCOMPARE(finish_interrupted_restore(), QString()); // nothing left to do
    }

private:
    std::unique_ptr<test::TempApp> app_;
    // Archives go into a folder of their own, so that listings of the application folder show just
    // what a backup or a restore left there.
    std::unique_ptr<QTemporaryDir> out_;
};

QTEST_GUILESS_MAIN(TestBackupService)
#include "test_backup_service.moc"
