#include "services/backup_internal.h"
#include "services/backup_service.h"

#include "core/app/app_paths.h"
#include "core/app/clock.h"
#include "core/app/files.h"
#include "core/db/database.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pos {

using namespace backup_internal;

namespace {

// As long as the sessions' busy timeout.
constexpr qint64 EXCLUSIVE_LOCK_WAIT_MS = 5000;

std::function<void(const char*)> g_step_hook;

void step(const char* name)
{
    if (g_step_hook) g_step_hook(name);
}

// What a restore swapped out, kept until the swap is complete so it can be put back.
QString previous_dir()
{
    return app_path(QStringLiteral("_restore_previous"));
}

QString marker_path()
{
    return app_path(QStringLiteral("_restore_marker"));
}

void rename_or_throw(const QString& from, const QString& to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw BackupError(QStringLiteral("%1 could not be moved to %2: %3")
                              .arg(native(from), native(to), errno_text(errno)));
}

// Everything written to the application folder's disk so far reaches it (one call instead of one fsync
// per extracted picture).
void sync_disk_of(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::syncfs(fd);
    ::close(fd);
}

qint64 inode_of(const QString& path)
{
    struct stat st { };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return qint64(st.st_ino);
}

// ---- the swap and its marker ----

struct Marker {
    bool images = false; // the archive brought pictures
    bool had_images = false; // the application folder had a pictures folder before
    qint64 db_inode = -1; // the restored database file
    qint64 images_inode = -1;
    bool server = false; // the database was restored on the server before the pictures' swap began
};

void write_marker(const Marker& m)
{
    QString text = QStringLiteral("images=%1\nhad_images=%2\ndb_inode=%3\nimages_inode=%4\n")
                       .arg(int(m.images))
                       .arg(int(m.had_images))
                       .arg(m.db_inode)
                       .arg(m.images_inode);
    if (m.server) text += QStringLiteral("server=1\n");
    write_file_atomically(marker_path(), text.toUtf8());
}

std::optional<Marker> read_marker()
{
    QFile f(marker_path());
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    Marker m;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq < 0) continue;
        const QByteArray key = line.left(eq);
        const qint64 value = line.mid(eq + 1).toLongLong();
        if (key == "images")
            m.images = value != 0;
        else if (key == "had_images")
            m.had_images = value != 0;
        else if (key == "db_inode")
            m.db_inode = value;
        else if (key == "images_inode")
            m.images_inode = value;
        else if (key == "server")
            m.server = value != 0;
    }
    return m;
}

void remove_marker()
{
    QFile::remove(marker_path());
    sync_path(app_path(QString()));
}

QString staged_db()
{
    return QDir(restore_dir()).filePath(BACKUP_DB_ARCNAME);
}
QString staged_images()
{
    return QDir(restore_dir()).filePath(BACKUP_IMAGES_ARCNAME);
}
QString previous_db()
{
    return QDir(previous_dir()).filePath(BACKUP_DB_ARCNAME);
}
QString previous_images()
{
    return QDir(previous_dir()).filePath(BACKUP_IMAGES_ARCNAME);
}

// Keeps the current pos.db under previous_db() without copying it: a second name for the same file.
void keep_previous_database()
{
    const QString db = DB_PATH();
    if (::link(QFile::encodeName(db).constData(), QFile::encodeName(previous_db()).constData()) == 0) return;
    // A file system without hard links: a copy, flushed.
    if (!QFile::copy(db, previous_db()))
        throw BackupError(QStringLiteral("%1 could not be kept: %2").arg(native(db), errno_text(errno)));
    sync_path(previous_db());
}

// Puts back what the swap took out: the previous database and pictures folder.
void undo_swap(const Marker& m)
{
    const QString app = app_path(QString());
    if (QFileInfo::exists(previous_db())) rename_or_throw(previous_db(), DB_PATH());
    if (m.images) {
        const bool previous_kept = QFileInfo(previous_images()).isDir();
        const bool current_is_new
            = QFileInfo(images_dir()).isDir() && inode_of(images_dir()) == m.images_inode;
        if (current_is_new) {
            if (QFileInfo::exists(staged_images())) remove_tree(staged_images());
            rename_or_throw(images_dir(), staged_images());
        }
        if (previous_kept && !QFileInfo::exists(images_dir()))
            rename_or_throw(previous_images(), images_dir());
    }
    sync_path(app);
}

// Moves the staged database and pictures into place; each move is skipped when it was done before.
void complete_swap(const Marker& m)
{
    const QString app = app_path(QString());
    if (QFileInfo::exists(staged_db())) {
        rename_or_throw(staged_db(), DB_PATH());
        sync_path(app);
    }
    step("database");
    if (m.images && QFileInfo(staged_images()).isDir()) {
        if (QFileInfo(images_dir()).isDir() && inode_of(images_dir()) != m.images_inode
            && !QFileInfo::exists(previous_images())) {
            rename_or_throw(images_dir(), previous_images());
            step("pictures_out");
        }
        // An empty folder left in the way is replaced by the rename; anything else makes it fail.
        rename_or_throw(staged_images(), images_dir());
        sync_path(app);
    }
    step("pictures_in");
}

bool new_files_in_place(const Marker& m)
{
    // On the server the database was committed before the marker was written.
    const bool db_ok = m.server || QFileInfo::exists(staged_db()) || inode_of(DB_PATH()) == m.db_inode;
    const bool images_ok = !m.images || QFileInfo(staged_images()).isDir()
        || (QFileInfo(images_dir()).isDir() && inode_of(images_dir()) == m.images_inode);
    return db_ok && images_ok;
}

QString unique_safety_path()
{
    const QString stamp = Clock::now_local().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString path = app_path(QStringLiteral("pre_restore_backup_%1.zip").arg(stamp));
    // Two restores within one second must not overwrite the first one's safety backup.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = app_path(QStringLiteral("pre_restore_backup_%1_%2.zip").arg(stamp).arg(n));
    return path;
}

// BEGIN EXCLUSIVE, retried for the busy timeout. SQLite refuses it at once, without waiting, while another
// connection that holds the reserved lock is committing (waiting could deadlock), so a busy till would
// otherwise fail the restore on its first try.
void take_exclusive_lock(sqlite3* db)
{
    QElapsedTimer waited;
    waited.start();
    for (int attempt = 0;; ++attempt) {
        const int rc = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) return;
        if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || waited.elapsed() >= EXCLUSIVE_LOCK_WAIT_MS)
            throw DbError(sqlite3_errmsg(db));
        sqlite3_sleep(attempt < 10 ? 1 : 5);
    }
}

// The server form: the database is replaced in one transaction on the server, then the pictures folder
// is swapped in under the marker, so that a restore cut off after the commit is completed at the next
// start-up.
QString restore_on_server(const QString& archive, const ProgressFn& progress)
{
    // This till's own screens would count as another till connected.
    const ChangeProbesPaused probes_paused;
    const QString folder = validate_backup(archive, progress);
    try {
        const QString dump = QDir(folder).filePath(BACKUP_SERVER_DB_ARCNAME);
        refuse_while_other_tills_connected();
        const QString from = check_server_dump_fits(dump, progress);
        const QString safety = unique_safety_path();
        write_backup(safety, progress, nullptr, nullptr);
        step("safety_backup");
        // Only the dump is restored; a pos.db beside it in the archive is no part of this form.
        remove_tree(staged_db());
        restore_server_database(dump, from, folder, progress);
        // From here on the database is the backup's: a failure while its pictures are put in is no failed
        // restore. A marker once written has the next start-up finish them; before it, the till's
        // pictures stay, and the pictures' table on the server is the backup's already.
        bool marked = false;
        try {
            step("server_database");
            QFile::remove(dump);
            Marker m;
            m.server = true;
            m.images = QFileInfo(staged_images()).isDir();
            m.had_images = QFileInfo(images_dir()).isDir();
            m.images_inode = m.images ? inode_of(staged_images()) : -1;
            if (m.images) {
                report(progress, 0, 0, QStringLiteral("Replacing the pictures…"));
                remove_tree(previous_dir());
                if (!QDir().mkpath(previous_dir()))
                    throw BackupError(QStringLiteral("%1 could not be created").arg(native(previous_dir())));
                sync_disk_of(app_path(QString()));
                write_marker(m);
                marked = true;
                complete_swap(m);
                remove_marker();
                marked = false;
            }
            step("done");
        } catch (...) {
            if (marked) return safety;
        }
        remove_tree(folder);
        remove_tree(previous_dir());
        return safety;
    } catch (const std::exception& e) {
        remove_tree(folder);
        if (dynamic_cast<const Error*>(&e)) throw;
        throw BackupError(QString::fromUtf8(e.what()));
    }
}

} // namespace

QString restore_backup(const QString& archive, const ProgressFn& progress)
{
    // Refused at once, before any work, while a session would still be using the database.
    close_connections_for_swap();
    // A swap that could not be put back keeps its marker and the previous files until the next start-up;
    // a second restore would overwrite them.
    if (QFileInfo::exists(marker_path()))
        throw BackupError(QStringLiteral(
            "an earlier restore is not finished; start the program again so that it can finish it"));
    if (database_backend() == DatabaseBackend::Server) return restore_on_server(archive, progress);
    const QString folder = validate_backup(archive, progress);
    const QString app = app_path(QString());
    Marker m;
    bool marker_written = false;
    // From the safety snapshot to the swap no other program (another copy of this one on the same folder)
    // may write: what it wrote then would be in neither the safety backup nor the restored database. The
    // exclusive lock waits out a writer's open transaction for the busy timeout, and writers wait for it.
    sqlite3* lock = nullptr;
    struct ReleaseLock {
        sqlite3*& db;
        ~ReleaseLock()
        {
            if (db) sqlite3_close_v2(db);
        }
    } release_lock { lock };
    try {
        lock = open_direct_connection(DB_PATH());
        take_exclusive_lock(lock);
    } catch (const DbError& e) {
        remove_tree(folder);
        throw BackupError(e.message());
    }
    try {
        const QString safety = unique_safety_path();
        write_backup(safety, progress, lock, nullptr);
        report(progress, 0, 0, QStringLiteral("Replacing the data…"));
        // No connection may go on using the file that is about to be replaced.
        close_connections_for_swap();
        step("safety_backup");

        m.images = QFileInfo(staged_images()).isDir();
        m.had_images = QFileInfo(images_dir()).isDir();
        m.db_inode = inode_of(staged_db());
        m.images_inode = m.images ? inode_of(staged_images()) : -1;

        remove_tree(previous_dir());
        if (!QDir().mkpath(previous_dir()))
            throw BackupError(QStringLiteral("%1 could not be created").arg(native(previous_dir())));
        keep_previous_database();
        // The safety backup opened pos.db, so a hot journal of it was rolled back then; what is left
        // beside it now would be applied to the restored file.
        QFile::remove(DB_PATH() + QStringLiteral("-journal"));
        sync_disk_of(app);
        step("staged");

        write_marker(m);
        marker_written = true;
        step("marker");
        complete_swap(m);
        remove_marker();
        marker_written = false;
        // Other copies waiting on the replaced file now find it replaced before they write.
        sqlite3_close_v2(lock);
        lock = nullptr;
        step("done");
        remove_tree(folder);
        remove_tree(previous_dir());
        return safety;
    } catch (const std::exception& e) {
        bool put_back = !marker_written;
        if (marker_written) {
            try {
                undo_swap(m);
                remove_marker();
                put_back = true;
            } catch (...) {
                // The marker stays, so the next start-up finishes putting things back.
            }
        }
        if (put_back) {
            remove_tree(folder);
            remove_tree(previous_dir());
        }
        if (dynamic_cast<const Error*>(&e)) throw;
        throw BackupError(QString::fromUtf8(e.what()));
    }
}

QString finish_interrupted_restore()
{
    const std::optional<Marker> m = read_marker();
    if (!m) {
        // Cut off before the swap began: nothing was replaced, only the kept copy is left over.
        if (QFileInfo::exists(previous_dir())) remove_tree(previous_dir());
        return {};
    }
    QString line;
    if (new_files_in_place(*m)) {
        // A journal beside the restored file would belong to the database it replaced.
        QFile::remove(DB_PATH() + QStringLiteral("-journal"));
        complete_swap(*m);
        line = QStringLiteral(
            "An interrupted restore was completed: the restored database and pictures are in place.");
    } else {
        undo_swap(*m);
        line = QStringLiteral(
            "An interrupted restore was undone: the previous database and pictures are back in place.");
    }
    remove_marker();
    remove_tree(restore_dir());
    remove_tree(previous_dir());
    return line;
}

void set_restore_step_hook_for_tests(std::function<void(const char*)> hook)
{
    g_step_hook = std::move(hook);
}

} // namespace pos
