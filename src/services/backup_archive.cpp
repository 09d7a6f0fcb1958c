/*
 * Unpacks a backup archive into the restore folder and decides whether the program could run on
 * what it holds. validate_backup leads: it extracts within a disk budget, then, on a till with its
 * own pos.db, checks the database read-only, looks at its structure and tries the start-up
 * preparation on it, last because that step writes to the copy. On a till that works on the server
 * the dump's schema is checked instead. Refusals travel as exceptions, and the folder is removed
 * before they leave validate_backup; on success it stays for the caller.
 */
#include "services/backup_internal.h"
#include "services/backup_service.h"

#include "core/app/app_paths.h"
#include "core/app/startup.h"
#include "core/db/database.h"
#include "core/db/schema.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStorageInfo>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace pos {

using namespace backup_internal;

namespace {

// The extraction's common refusal: it also stands for a link entry, a path that cannot be created
// and an entry that outgrows its declared size.
const QString NOT_A_ZIP = QStringLiteral("That file isn't a valid zip archive.");
const QString MISSING_DB = QStringLiteral("This doesn't look like an Ulvio POS backup (missing pos.db).");
const QString NOT_A_DB = QStringLiteral("This backup file looks corrupted or isn't an Ulvio POS database.");
const QString MISSING_DUMP
    = QStringLiteral("This doesn't look like an Ulvio POS backup of a database server (missing pos.pgdump).");
const QString FILE_BACKUP_ON_SERVER = QStringLiteral(
    "This backup was made on a till that keeps its data in its own pos.db file, so it cannot replace the "
    "shop's database on the server. A till that works on pos.db can restore it, and \"Copy Data to a "
    "Server…\" there moves its data to an empty server database.");
const QString SERVER_BACKUP_ON_FILE = QStringLiteral(
    "This backup was made on a till that works on the shop's database server (pos.pgdump), so it cannot "
    "replace this PC's pos.db. Restore it on a till that works on the server.");

// When set, it replaces the measured free space, so a full disk can be played through without
// filling one.
std::optional<qint64> g_free_space_for_tests;

// A file counts with its own size, a folder with the sum of its files at any depth, hidden ones
// included, and a missing path as 0, so a shop without an images folder needs no special case.
qint64 tree_size(const QString& path)
{
    const QFileInfo fi(path);
    if (!fi.isDir()) return fi.exists() ? fi.size() : 0;
    qint64 total = 0;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

qint64 free_disk_space(const QString& folder)
{
    if (g_free_space_for_tests) return *g_free_space_for_tests;
    return QStorageInfo(folder).bytesAvailable();
}

// ---- extraction ----

// The entry's name as a path inside the extraction folder: "\" read as "/", absolute roots, drive letters,
// "." and ".." dropped. Empty when nothing is left.
QString safe_relative_name(QString name)
{
    // Dropping ".." instead of resolving it means no name can climb out of the folder:
    // "C:\..\images/a.png" splits into "C:", "..", "images" and "a.png" and comes out as
    // "images/a.png".
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList kept;
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size(); ++i) {
        QString part = parts.at(i);
        // Only the first part can carry a drive: "C:pos.db" becomes "pos.db", and a bare "C:"
        // becomes empty and is dropped below.
        if (i == 0 && part.size() >= 2 && part.at(1) == QLatin1Char(':') && part.at(0).isLetter())
            part = part.mid(2);
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) continue;
        kept << part;
    }
    return kept.join(QLatin1Char('/'));
}

bool is_symlink_entry(zip_t* za, zip_uint64_t index)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0) return false;
    // For entries made on Unix the upper 16 bits of the external attributes hold the file mode,
    // which is where the link type shows.
    return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// The totals run across all entries, so the budget limits the archive as a whole and not each
// file. extract_all opens and discards the archive handle; extract_entry only borrows it.
struct Extraction {
    zip_t* za = nullptr;
    qint64 budget = 0; // bytes that may be inflated in all
    qint64 inflated = 0; // bytes actually inflated so far
    qint64 declared = 0; // what the archive claims
    qint64 reserve = 0; // room the restore needs after extracting
    qint64 free = 0; // free space of the application folder's disk
    zip_int64_t entries = 0;
};

// The disk cannot hold what the archive honestly unpacks to: said as such, not as a broken archive.
[[noreturn]] void refuse_for_disk_space(const Extraction& x)
{
    throw BackupValidationError(
        QStringLiteral("Could not restore backup: there is not enough free disk space "
                       "(%1 MB needed, %2 MB free). Your original data has not been "
                       "modified.")
            .arg(mb(x.declared + x.reserve), mb(x.free)));
}

// Writes one entry below the folder, chunk by chunk, adding to the shared totals as it goes. It
// throws BackupValidationError when the archive is at fault and BackupError when writing to the
// disk fails. A partly written file is left where it is, because validate_backup removes the whole
// folder.
void extract_entry(Extraction& x, zip_uint64_t index, const QString& folder, const ProgressFn& progress)
{
    const char* raw = zip_get_name(x.za, index, ZIP_FL_ENC_GUESS);
    if (!raw) throw BackupValidationError(NOT_A_ZIP);
    const QString raw_name = QString::fromUtf8(raw);
    if (is_symlink_entry(x.za, index)) throw BackupValidationError(NOT_A_ZIP);
    const QString rel = safe_relative_name(raw_name);
    // A name such as "../" has nothing left after cleaning and is skipped, not refused.
    if (rel.isEmpty()) return;
    const QString target = QDir(folder).filePath(rel);
    // The trailing separator that marks a folder entry is looked for in the raw name, because the
    // cleaned one has lost it.
    if (raw_name.endsWith(QLatin1Char('/')) || raw_name.endsWith(QLatin1Char('\\'))) {
        if (!QDir().mkpath(target)) throw BackupValidationError(NOT_A_ZIP);
        return;
    }
    // An archive may list "images/a.png" without an entry for "images/", so the parent folders are
    // made here as well.
    if (!QDir().mkpath(QFileInfo(target).absolutePath())) throw BackupValidationError(NOT_A_ZIP);

    zip_file_t* zf = zip_fopen_index(x.za, index, 0);
    if (!zf) throw BackupValidationError(NOT_A_ZIP);
    const QByteArray target_c = QFile::encodeName(target);
    // O_EXCL|O_NOFOLLOW: a second entry of the same name or a planted link is never written through.
    const int fd = ::open(target_c.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        zip_fclose(zf);
        throw BackupValidationError(NOT_A_ZIP);
    }
    zip_stat_t entry_stat;
    zip_stat_init(&entry_stat);
    // -1 means that the archive states no size for this entry, which switches off the comparison
    // with the declared size in the loop.
    qint64 entry_declared = -1;
    if (zip_stat_index(x.za, index, 0, &entry_stat) == 0 && (entry_stat.valid & ZIP_STAT_SIZE))
        entry_declared = qint64(entry_stat.size);
    qint64 entry_inflated = 0;
    QByteArray buffer(EXTRACT_CHUNK, Qt::Uninitialized);
    // The two counts fill %1 and %2 here; %3 stays open and is filled with the megabytes so far on
    // each pass of the loop.
    const QString what = QStringLiteral("Extracting file %1 of %2 (%3 MB)…")
                             .arg(count_text(qint64(index) + 1), count_text(x.entries));
    bool failed_read = false;
    int write_errno = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(zf, buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0) {
            failed_read = true;
            break;
        }
        if (n == 0) break;
        x.inflated += n;
        entry_inflated += n;
        // Measured, not declared: an entry that inflates past its declared size is a bomb, refused as
        // soon as it passes it.
        if (entry_declared >= 0 && entry_inflated > entry_declared) {
            failed_read = true;
            break;
        }
        // This total also catches entries without a stated size, which the check above lets
        // through. Both handles are closed by hand because the throw leaves the function past the
        // common clean-up below.
        if (x.inflated > x.budget) {
            zip_fclose(zf);
            ::close(fd);
            if (x.inflated <= x.declared) refuse_for_disk_space(x);
            throw BackupValidationError(NOT_A_ZIP);
        }
        const char* p = buffer.constData();
        zip_int64_t left = n;
        // write() may take fewer bytes than it was given, so the rest is offered again from where
        // it stopped; an interrupted call is simply repeated.
        while (left > 0) {
            const ssize_t w = ::write(fd, p, size_t(left));
            if (w < 0) {
                if (errno == EINTR) continue;
                write_errno = errno;
                break;
            }
            p += w;
            left -= w;
        }
        if (write_errno) break;
        // Entries without a stated size are missing from the declared total, so the larger number
        // is taken to keep the progress from passing its own end.
        report(progress, x.inflated, std::max(x.declared, x.inflated), what.arg(mb(x.inflated)));
    }
    zip_fclose(zf);
    ::close(fd);
    if (failed_read) throw BackupValidationError(NOT_A_ZIP);
    if (write_errno)
        throw BackupError(
            QStringLiteral("%1 could not be written: %2").arg(native(target), errno_text(write_errno)));

    zip_stat_t st;
    zip_stat_init(&st);
    // The modification time is set after the last write, which would otherwise replace it with the
    // present time. A failure here is ignored: the contents are complete without it.
    if (zip_stat_index(x.za, index, 0, &st) == 0 && (st.valid & ZIP_STAT_MTIME)) {
        QFile f(target);
        if (f.open(QIODevice::ReadWrite))
            f.setFileTime(QDateTime::fromSecsSinceEpoch(qint64(st.mtime)), QFileDevice::FileModificationTime);
    }
}

// Adds up the declared sizes and compares them with the budget before the first byte is written,
// then extracts the entries in archive order.
void extract_all(const QString& archive, const QString& folder, const ProgressFn& progress)
{
    int err = 0;
    Extraction x;
    // ZIP_CHECKCONS has libzip compare the archive's directory with its entries and refuse to open
    // it when they disagree.
    x.za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!x.za) throw BackupValidationError(NOT_A_ZIP);
    try {
        x.entries = zip_get_num_entries(x.za, 0);
        if (x.entries < 0) throw BackupValidationError(NOT_A_ZIP);
        for (zip_int64_t i = 0; i < x.entries; ++i) {
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_stat_index(x.za, zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
                x.declared += qint64(st.size);
        }
        // Room the restore still needs after extracting: the safety backup's snapshot and its archive.
        x.reserve = 2 * QFileInfo(DB_PATH()).size() + tree_size(images_dir());
        x.free = free_disk_space(app_path(QString()));
        // With 500 MB free, a 100 MB pos.db and 50 MB of images, the reserve is 250 MB and the
        // budget 250 MB; an archive declaring 300 MB is refused with 550 MB needed. A reserve
        // larger than the free space gives a budget of 0, not a negative one.
        x.budget = std::max<qint64>(0, x.free - x.reserve);
        if (x.declared > x.budget) refuse_for_disk_space(x);
        for (zip_int64_t i = 0; i < x.entries; ++i)
            extract_entry(x, zip_uint64_t(i), folder, progress);
    } catch (...) {
        // zip_discard closes the archive without writing to it; it is needed on this path and on
        // the normal one, since nothing else releases the handle.
        zip_discard(x.za);
        throw;
    }
    zip_discard(x.za);
}

// SQLite calls this during a long check to keep the progress display alive. A return value other
// than 0 would interrupt the running statement.
int report_progress_of_check(void* data)
{
    const auto* progress = static_cast<const ProgressFn*>(data);
    report(*progress, 0, 0, QStringLiteral("Checking the database…"));
    return 0;
}

// True when the file is a readable SQLite database with a sales table that passes quick_check.
bool is_shop_database(const QString& path, const ProgressFn& progress)
{
    sqlite3* db = nullptr;
    bool ok = false;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        == SQLITE_OK) {
        // The handler takes a plain non-const pointer, so it gets the address of this copy. The
        // copy must outlive the handler, which is why the handler is removed before the block
        // ends.
        ProgressFn copy = progress;
        if (copy) sqlite3_progress_handler(db, 200000, report_progress_of_check, &copy);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(
                db, "SELECT name FROM sqlite_master WHERE type='table' AND name='sales'", -1, &st, nullptr)
            == SQLITE_OK) {
            ok = sqlite3_step(st) == SQLITE_ROW;
            sqlite3_finalize(st);
        }
        if (ok) {
            // Starts again from false, so a quick_check that cannot be prepared or gives no row
            // counts as failed.
            ok = false;
            if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK) {
                // One row "ok" and nothing else.
                if (sqlite3_step(st) == SQLITE_ROW) {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                    ok = text && std::strcmp(text, "ok") == 0 && sqlite3_step(st) == SQLITE_DONE;
                }
                sqlite3_finalize(st);
            }
        }
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
    }
    // Stands outside the block because SQLite can hand out a handle even when opening fails, and
    // that handle must be closed too.
    sqlite3_close_v2(db);
    return ok;
}

// ---- whether the program can use the database ----

// One text column of a result, for the checks below.
QStringList texts_of(sqlite3* db, const char* sql)
{
    // A statement that cannot be prepared gives an empty list, the same as one without rows; a
    // NULL becomes an empty text so that each row keeps its place.
    QStringList out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        out << QString::fromUtf8(t ? t : "");
    }
    sqlite3_finalize(st);
    return out;
}

// Whether a CREATE statement has a CHECK constraint: the keyword outside quotes and comments.
bool has_check_constraint(const QString& sql)
{
    // Steps through the text once, jumping over quoted names, string literals and comments.
    // "check" TEXT DEFAULT 'check' gives false, while qty INTEGER CHECK (qty > 0) gives true.
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            // A doubled quote inside a literal needs no case of its own: the first one ends the
            // literal and the second starts another, so the text stays skipped.
            for (++i; i < n && sql.at(i) != close; ++i) { }
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            // The index lands on the "*" of the closing mark, and the two increments that follow
            // step past the mark. A comment that never closes runs to the end, so no keyword can
            // follow it.
            i = sql.indexOf(QLatin1String("*/"), i + 2);
            if (i < 0) return false;
            ++i;
        } else if (c.isLetter() || c == u'_') {
            // The whole word is taken before comparing, so a column named check_no is not mistaken
            // for the keyword.
            qsizetype j = i;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_' || sql.at(j) == u'$'))
                ++j;
            if (QStringView(sql).mid(i, j - i).compare(u"check", Qt::CaseInsensitive) == 0) return true;
            // Back to the word's last character, because the loop's own increment moves on to the
            // next one.
            i = j - 1;
        }
    }
    return false;
}

// not_null is narrower than the SQL term: it is set for a NOT NULL column outside the primary key,
// one that an insert must fill unless it has a default.
struct ColumnInfo {
    bool not_null = false;
    bool has_default = false;
};

QHash<QString, ColumnInfo> columns_of(sqlite3* db, const QString& table)
{
    // The keys are lower-cased because SQLite ignores case in column names; a stored "Name" must
    // match the program's "name". A table that does not exist gives no rows and so an empty
    // result.
    QHash<QString, ColumnInfo> out;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = "SELECT name, \"notnull\", dflt_value IS NOT NULL, pk FROM pragma_table_info(?)";
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) return out;
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const auto* col = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        // An INTEGER PRIMARY KEY fills itself.
        out.insert(QString::fromUtf8(col ? col : "").toLower(),
            { sqlite3_column_int(st, 1) != 0 && sqlite3_column_int(st, 3) == 0,
                sqlite3_column_int(st, 2) != 0 });
    }
    sqlite3_finalize(st);
    return out;
}

// Why the program could not work with the database, or an empty text. The structure it refuses is what
// start-up cannot repair and what would make later writes fail: views, triggers and CHECK constraints
// (the program creates none), and columns that must be filled that the program does not fill.
QString unusable_structure(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK) {
        sqlite3_close_v2(db);
        return QStringLiteral("it cannot be opened");
    }
    // Holds the first obstacle found; each later check runs only while it is still empty. The
    // reasons carry no final full stop, since refuse_unusable adds it.
    QString reason;
    const QStringList extras = texts_of(db,
        "SELECT type || ' \"' || name || '\"' FROM sqlite_master WHERE type IN ('view', 'trigger') ORDER BY "
        "type, name");
    if (!extras.isEmpty())
        reason = QStringLiteral("it holds %1, which this program never creates")
                     .arg(extras.join(QStringLiteral(", ")));
    if (reason.isEmpty()) {
        for (const QString& table : texts_of(db,
                 "SELECT name FROM sqlite_master WHERE type = 'table' AND sql IS NOT NULL ORDER BY name")) {
            // The name goes into the statement as a literal, so a quote in it is doubled: o'x is
            // written as 'o''x'.
            const QByteArray q = "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = '"
                + table.toUtf8().replace('\'', "''") + "'";
            const QStringList sql = texts_of(db, q.constData());
            if (!sql.isEmpty() && has_check_constraint(sql.first())) {
                reason = QStringLiteral(
                    "its table \"%1\" has a CHECK constraint, which this program never creates")
                             .arg(table);
                break;
            }
        }
    }
    if (reason.isEmpty()) {
        // The program's own tables, as it creates them, for their columns.
        sqlite3* ours = nullptr;
        // Building the program's tables in memory lets SQLite itself parse their definitions, so
        // both sides are read through columns_of and compare like with like.
        if (sqlite3_open_v2(":memory:", &ours, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            for (const TableDef& t : schema_tables())
                sqlite3_exec(ours, t.create_sql.toUtf8().constData(), nullptr, nullptr, nullptr);
            for (const TableDef& t : schema_tables()) {
                const QString table = QString::fromLatin1(t.name);
                const auto known = columns_of(ours, table);
                // A table missing from the backup has no columns here and raises no objection; the
                // preparation that follows adds tables.
                const auto stored = columns_of(db, table);
                for (auto it = stored.cbegin(); it != stored.cend() && reason.isEmpty(); ++it) {
                    if (!it->not_null || it->has_default) continue;
                    const auto k = known.constFind(it.key());
                    // Refused when the program does not know the column or itself allows NULL
                    // there, as its inserts may then leave it out. An unknown branch NOT NULL is
                    // refused; with DEFAULT 1 it passes, and so does a column that is NOT NULL in
                    // both.
                    if (k == known.cend() || !k->not_null)
                        reason
                            = QStringLiteral("its column \"%1.%2\" must always be filled, which this program "
                                             "does not do")
                                  .arg(table, it.key());
                }
                if (!reason.isEmpty()) break;
            }
        }
        sqlite3_close_v2(ours);
    }
    sqlite3_close_v2(db);
    return reason;
}

// Prepares the extracted database as start-up would prepare it (tables, added columns, permissions,
// first-run data); the failure's description when that fails.
QString failed_preparation(const QString& folder)
{
    QString reason;
    // Connections are closed before the folder is switched and again before it is switched back,
    // so none opened on one database is carried over to the other.
    close_all_connections();
    {
        const ScopedAppDir scope(folder);
        // The exception becomes a text here so that the closing below runs whether or not the
        // preparation worked.
        try {
            prepare_database(silent_console);
        } catch (const std::exception& e) {
            reason = QString::fromUtf8(e.what());
        }
        close_all_connections();
    }
    // Nothing of the preparation may stay beside the copy (a journal of a failed step).
    QFile::remove(QDir(folder).filePath(BACKUP_DB_ARCNAME + QStringLiteral("-journal")));
    return reason;
}

[[noreturn]] void refuse_unusable(const QString& reason)
{
    throw BackupValidationError(
        NOT_A_DB + QStringLiteral("\n\nThe program could not use it: ") + reason + QLatin1Char('.'));
}

} // namespace

// Returns the restore folder with the extracted files, pos.db among them already prepared on a
// till with its own file. The folder is the caller's from then on: run_automatic_backup deletes
// it, having wanted only the verdict.
QString validate_backup(const QString& archive, const ProgressFn& progress)
{
    const QString folder = restore_dir();
    // Leftovers of an earlier run must go first, because extract_entry refuses to write to a file
    // that already exists.
    remove_tree(folder);
    if (!QDir().mkpath(folder))
        throw BackupError(QStringLiteral("%1 could not be created").arg(native(folder)));
    try {
        extract_all(archive, folder, progress);
        const QString db = QDir(folder).filePath(BACKUP_DB_ARCNAME);
        const QFileInfo dbi(db);
        const QFileInfo dumpi(QDir(folder).filePath(BACKUP_SERVER_DB_ARCNAME));
        // isFile() follows links, so a link is ruled out separately.
        const bool has_db = dbi.isFile() && !dbi.isSymLink();
        const bool has_dump = dumpi.isFile() && !dumpi.isSymLink();
        if (database_backend() == DatabaseBackend::Server) {
            // The kind of backup must fit the till. When the other kind's file is there instead,
            // the message says where such a backup can be restored, not that the archive is
            // broken.
            if (!has_dump) throw BackupValidationError(has_db ? FILE_BACKUP_ON_SERVER : MISSING_DUMP);
            if (!server_dump_schema(dumpi.filePath(), progress)) throw BackupValidationError(NOT_A_DB);
            return folder;
        }
        if (!has_db) throw BackupValidationError(has_dump ? SERVER_BACKUP_ON_FILE : MISSING_DB);
        if (!is_shop_database(db, progress)) throw BackupValidationError(NOT_A_DB);
        report(progress, 0, 0, QStringLiteral("Checking the database…"));
        // The structure is judged before the preparation, which would otherwise already have run
        // on a database that is going to be refused.
        if (const QString why = unusable_structure(db); !why.isEmpty()) refuse_unusable(why);
        if (const QString why = failed_preparation(folder); !why.isEmpty()) refuse_unusable(why);
    } catch (...) {
        // Catches everything, disk errors included, so a failed check leaves no extracted shop
        // data behind; the exception then goes on unchanged.
        remove_tree(folder);
        throw;
    }
    return folder;
}

// The value stays in force for later extractions until std::nullopt brings back the measured one.
void set_free_disk_space_for_tests(std::optional<qint64> bytes)
{
    g_free_space_for_tests = bytes;
}

} // namespace pos
