/*
 * Produces a backup archive in two stages: a working copy of the database is written beside the
 * destination, then that copy and the pictures are packed into a temporary archive that is
 * committed over the destination. The copy comes from the server's dump, from a connection that
 * already holds the database's lock, or from SQLite's online backup. It must be complete before
 * packing starts, because its size feeds the progress total and the zip library reads it only when
 * the archive is closed. Leftovers of earlier runs are swept first, by name pattern and age.
 */
#include "services/backup_internal.h"
#include "services/backup_service.h"

#include "core/app/app_paths.h"
#include "core/app/files.h"
#include "core/db/database.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>
#include <zip.h>

namespace pos {

using namespace backup_internal;

namespace {

// With 4096-byte pages one step copies 4 MiB; between steps progress is reported and other
// connections get a chance to write.
constexpr int SNAPSHOT_PAGES_PER_STEP = 1024;
// Working files unchanged for this long belong to a backup that was cut off.
constexpr qint64 LEFTOVER_QUIET_S = 120;
// A writer holding the file for longer than this (20 ms each) fails the backup instead of hanging it.
constexpr int MAX_SNAPSHOT_WAITS = 500;

// ---- snapshot ----

qint64 page_size_of(sqlite3* db)
{
    qint64 size = 4096;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &st, nullptr) == SQLITE_OK) {
        if (sqlite3_step(st) == SQLITE_ROW) size = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    return size;
}

// Copies the live database into `working` with SQLite's online backup, a chunk of pages at a time.
void snapshot_database(const QString& working, const ProgressFn& progress)
{
    sqlite3* src = nullptr;
    sqlite3* dst = nullptr;
    // Either pointer may still be null when an open throws, so each is tested; the same lambda
    // serves the failure and the normal path.
    auto close_both = [&] {
        if (dst) sqlite3_close_v2(dst);
        if (src) sqlite3_close_v2(src);
    };
    try {
        src = open_direct_connection(DB_PATH());
        dst = open_direct_connection(working);
        // The copy only has to reach the archive, which is flushed as a whole.
        exec_direct(dst, "PRAGMA synchronous=OFF");
        // A null result leaves its reason in the destination connection, which is why the message
        // is read from dst.
        sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
        if (!b)
            throw BackupError(QStringLiteral("the database could not be copied: %1")
                                  .arg(QString::fromUtf8(sqlite3_errmsg(dst))));
        const qint64 page_size = page_size_of(src);
        int rc = SQLITE_OK;
        int waits = 0;
        do {
            rc = sqlite3_backup_step(b, SNAPSHOT_PAGES_PER_STEP);
            // SQLite refreshes both counters only during a step, so they are read after it. If
            // another connection changes the source between steps, the copy starts over and the
            // reported amount can drop back.
            const qint64 total = sqlite3_backup_pagecount(b);
            const qint64 done = total - sqlite3_backup_remaining(b);
            report(progress, done, total,
                QStringLiteral("Copying the database (%1 of %2 MB)…")
                    .arg(mb(done * page_size), mb(total * page_size)));
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                // Counts waits in a row, since a successful step resets it to zero: 500 sleeps of
                // 20 ms give up after about 10 s without progress, and rc then still holds the
                // busy or locked code for the message below.
                if (++waits > MAX_SNAPSHOT_WAITS) break;
                sqlite3_sleep(20);
            } else {
                waits = 0;
            }
        } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
        // Releases the backup object before either connection is closed, after failures too. An
        // error met here shows up in dst's error code, which is checked below besides rc.
        sqlite3_backup_finish(b);
        if (rc != SQLITE_DONE)
            throw BackupError(QStringLiteral("the database could not be copied: %1")
                                  .arg(QString::fromUtf8(sqlite3_errstr(rc))));
        if (sqlite3_errcode(dst) != SQLITE_OK && sqlite3_errcode(dst) != SQLITE_DONE)
            throw BackupError(QStringLiteral("the database could not be copied: %1")
                                  .arg(QString::fromUtf8(sqlite3_errmsg(dst))));
    } catch (...) {
        close_both();
        throw;
    }
    close_both();
}

// Copies the database file as it is on disk through `locked`, a connection that holds its exclusive lock
// (so nobody writes meanwhile and no hot journal is left). The bytes are read through SQLite's own file
// handle: opening and closing pos.db a second time in this process would drop the process's locks on it.
void snapshot_locked_database(sqlite3* locked, const QString& working, const ProgressFn& progress)
{
    // Borrowed from the connection: SQLite owns this handle, so it is not closed here and is
    // usable only while `locked` stays open.
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(locked, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || !file->pMethods)
        throw BackupError(QStringLiteral("the database could not be copied: its file is not open"));
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        throw BackupError(QStringLiteral("the database could not be copied: its size cannot be read"));
    const QByteArray working_c = QFile::encodeName(working);
    const int fd = ::open(working_c.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw BackupError(
            QStringLiteral("%1 could not be written: %2").arg(native(working), errno_text(errno)));
    QByteArray buffer(int(EXTRACT_CHUNK), Qt::Uninitialized);
    int write_errno = 0;
    for (sqlite3_int64 offset = 0; offset < size && !write_errno;) {
        // Trimmed to what is left, because SQLite reports a read past the end of the file as an
        // error. If the buffer held 4 MB, a 10 MB file would be read as 4, 4 and 2 MB.
        const int n = int(std::min<sqlite3_int64>(buffer.size(), size - offset));
        if (file->pMethods->xRead(file, buffer.data(), n, offset) != SQLITE_OK) {
            ::close(fd);
            throw BackupError(QStringLiteral("the database could not be copied: it cannot be read"));
        }
        // A write may accept fewer bytes than offered, so p advances by what was taken and the
        // rest is offered again. An interrupted write is repeated; another error is kept in
        // write_errno, which also ends the outer loop.
        for (const char* p = buffer.constData(); p < buffer.constData() + n;) {
            const ssize_t w = ::write(fd, p, size_t(buffer.constData() + n - p));
            if (w < 0) {
                if (errno == EINTR) continue;
                write_errno = errno;
                break;
            }
            p += w;
        }
        offset += n;
        report(progress, offset, size,
            QStringLiteral("Copying the database (%1 of %2 MB)…").arg(mb(offset), mb(size)));
    }
    // Closing can be the first call to report a failed write, so its error counts as well, unless
    // an earlier one is already recorded.
    if (::close(fd) != 0 && !write_errno) write_errno = errno;
    if (write_errno)
        throw BackupError(
            QStringLiteral("%1 could not be written: %2").arg(native(working), errno_text(write_errno)));
}

// ---- archive writing ----

struct ZipProgress {
    const ProgressFn* progress;
    qint64 total_bytes;
    QString what;
};

void zip_progress(zip_t*, double fraction, void* data)
{
    // The library passes a fraction from 0 to 1, scaled here to the uncompressed total: 0.25 of
    // 200 MB is reported as 50 MB.
    auto* p = static_cast<ZipProgress*>(data);
    report(*p->progress, qint64(fraction * double(p->total_bytes)), p->total_bytes, p->what);
}

QString zip_error_text(zip_t* za)
{
    return QString::fromUtf8(zip_strerror(za));
}

void add_file(zip_t* za, const QString& file, const QString& entry)
{
    // Start 0 and length 0 mean the whole file. Its data is read when the archive is closed, so
    // the file has to stay in place until then.
    zip_source_t* src = zip_source_file(za, QFile::encodeName(file).constData(), 0, 0);
    if (!src)
        throw BackupError(QStringLiteral("%1 could not be read: %2").arg(native(file), zip_error_text(za)));
    const zip_int64_t index
        = zip_file_add(za, entry.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    // The archive takes ownership of the source only when the add succeeds; after a failure it
    // must be freed here, while the compression failure below must leave it to the archive.
    if (index < 0) {
        zip_source_free(src);
        throw BackupError(QStringLiteral("%1 could not be added: %2").arg(entry, zip_error_text(za)));
    }
    if (zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, BACKUP_DEFLATE_LEVEL) != 0)
        throw BackupError(QStringLiteral("%1 could not be compressed: %2").arg(entry, zip_error_text(za)));
}

// Every file below the pictures folder, as (absolute path, entry name), in name order.
std::vector<std::pair<QString, QString>> picture_files()
{
    std::vector<std::pair<QString, QString>> out;
    const QString root = images_dir();
    // A till without a pictures folder gets an archive with just the database.
    if (!QFileInfo(root).isDir()) return out;
    const QDir base(root);
    // Hidden and system files are included. Linked subfolders are not entered, which also rules
    // out endless loops through links.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.emplace_back(path, BACKUP_IMAGES_ARCNAME + QLatin1Char('/') + base.relativeFilePath(path));
    }
    // The iterator promises no order; sorting by entry name gives the same sequence for the same
    // set of pictures.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return out;
}

void write_archive(
    const QString& path, const QString& db_file, const QString& db_entry, const ProgressFn& progress)
{
    const auto pictures = picture_files();
    // Sums uncompressed sizes for the progress display. The loop also checks that each picture is
    // readable, so an unreadable one is named before the archive is opened.
    qint64 total = QFileInfo(db_file).size();
    for (const auto& [file, entry] : pictures) {
        const QFileInfo fi(file);
        if (!fi.isReadable()) throw BackupError(QStringLiteral("%1 could not be read").arg(native(file)));
        total += fi.size();
    }

    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za) {
        // There is no archive object to ask for the reason after a failed open, so the text is
        // built from the bare error code.
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        const QString reason = QString::fromUtf8(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        throw BackupError(QStringLiteral("%1 could not be written: %2").arg(native(path), reason));
    }
    ZipProgress zp { &progress, total,
        pictures.empty() ? QStringLiteral("Compressing the database (%1 MB)…").arg(mb(total))
                         : QStringLiteral("Compressing the database and %1 pictures (%2 MB)…")
                               .arg(count_text(qint64(pictures.size())), mb(total)) };
    try {
        // Added before the pictures so that the database is the archive's first entry.
        add_file(za, db_file, db_entry);
        for (const auto& [file, entry] : pictures)
            add_file(za, file, entry);
        // The precision 0.002 limits calls to steps of about 0.2 %, or roughly 1 MB for a total of
        // 500 MB. The callback keeps a pointer to zp, which therefore has to outlive zip_close.
        zip_register_progress_callback_with_state(za, 0.002, zip_progress, nullptr, &zp);
    } catch (...) {
        zip_discard(za);
        throw;
    }
    // The compressing and writing happen here. A failed close leaves the archive object allocated,
    // so its error text is copied first and the object discarded afterwards.
    if (zip_close(za) != 0) {
        const QString reason = zip_error_text(za);
        zip_discard(za);
        throw BackupError(QStringLiteral("%1 could not be written: %2").arg(native(path), reason));
    }
}

} // namespace

namespace backup_internal {

void write_backup(
    const QString& destination, const ProgressFn& progress, sqlite3* source, QStringList* removed)
{
    const bool server = database_backend() == DatabaseBackend::Server;
    const QFileInfo dest(destination);
    // Said of the chosen file, not of the working file beside it that would be opened first.
    if (!dest.absoluteDir().exists())
        throw BackupError(
            QStringLiteral("%1 could not be written: %2").arg(native(destination), errno_text(ENOENT)));
    const QStringList leftovers = remove_interrupted_backup_files(dest.absolutePath());
    if (removed) *removed = leftovers;

    const QString working
        = destination + (server ? QStringLiteral(".tmp.pgdump") : QStringLiteral(".tmp.db"));
    // The sweep above spares files younger than two minutes, so a recent leftover with exactly
    // this name is removed separately.
    QFile::remove(working);
    // Declared before the copy starts, so its destructor clears a partial copy on exceptions as
    // well as the finished one on success. A killed process skips it, which is what the sweep is
    // for.
    struct RemoveWorking {
        QString path;
        ~RemoveWorking()
        {
            QFile::remove(path);
            QFile::remove(path + QStringLiteral("-journal"));
        }
    } remove_working { working };

    // The server backend takes precedence, and `source` is ignored there. Otherwise a given source
    // must already hold the exclusive lock, and null selects the online copy.
    if (server)
        dump_server_database(working, progress);
    else if (source)
        snapshot_locked_database(source, working, progress);
    else
        snapshot_database(working, progress);
    AtomicFileTarget target(destination);
    write_archive(
        target.temp_path(), working, server ? BACKUP_SERVER_DB_ARCNAME : BACKUP_DB_ARCNAME, progress);
    // Reached only when write_archive returned without throwing, so a half-written archive is not
    // moved over the destination.
    target.commit();
}

} // namespace backup_internal

QStringList remove_interrupted_backup_files(const QString& folder)
{
    // The snapshot "{name}.zip.tmp.db" and its journal (on the server the dump "{name}.zip.tmp.pgdump"); the
    // archive's temporary ".{name}.zip.{id}.tmp" and the one the zip library writes beside it (six more
    // characters).
    static const QRegularExpression snapshot(QStringLiteral("^.+\\.zip\\.tmp\\.(db(-journal)?|pgdump)$"),
        QRegularExpression::CaseInsensitiveOption);
    // Matches names such as ".shop.zip.0123456789ab.tmp", with or without a suffix like ".Xy12Z9";
    // the fixed lengths keep other dot files out.
    static const QRegularExpression archive(
        QStringLiteral("^\\..+\\.zip\\.[0-9a-f]{12}\\.tmp(\\.[A-Za-z0-9]{6})?$"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList removed;
    const QDir dir(folder);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        const QString name = fi.fileName();
        if (fi.isSymLink() || !(snapshot.match(name).hasMatch() || archive.match(name).hasMatch())) continue;
        // A backup that another copy of the program is writing into the same folder right now changes
        // its working files all the time.
        if (fi.lastModified().secsTo(now) < LEFTOVER_QUIET_S) continue;
        // Only names actually deleted are returned; a file that cannot be removed stays for a
        // later sweep without failing the backup. One changed 90 s ago is skipped above, one
        // changed 120 s ago is removed.
        if (QFile::remove(fi.filePath())) removed << name;
    }
    return removed;
}

QString interrupted_backup_note(const QStringList& removed)
{
    if (removed.isEmpty()) return {};
    return QStringLiteral("Removed the working files of an interrupted backup: %1")
        .arg(removed.join(QStringLiteral(", ")));
}

void create_backup(const QString& destination, const ProgressFn& progress, QStringList* removed)
{
    // The null source means no lock is held by the caller, so a till on pos.db is copied through
    // the online backup while other connections may go on working.
    write_backup(destination, progress, nullptr, removed);
}

} // namespace pos
