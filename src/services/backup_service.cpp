#include "services/backup_service.h"

#include "core/app/app_paths.h"
#include "core/app/clock.h"
#include "core/app/files.h"
#include "core/app/startup.h"
#include "core/db/database.h"
#include "core/db/schema.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QStorageInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace pos {

namespace {

const QString NOT_A_ZIP = QStringLiteral("That file isn't a valid zip archive.");
const QString MISSING_DB = QStringLiteral("This doesn't look like an Ulvio POS backup (missing pos.db).");
const QString NOT_A_DB = QStringLiteral("This backup file looks corrupted or isn't an Ulvio POS database.");

constexpr int SNAPSHOT_PAGES_PER_STEP = 1024;
// A writer holding the file for longer than this (20 ms each) fails the backup instead of hanging it.
constexpr int MAX_SNAPSHOT_WAITS = 500;
constexpr qint64 EXTRACT_CHUNK = 256 * 1024;

std::optional<qint64> g_free_space_for_tests;
std::function<void(const char*)> g_step_hook;

void step(const char* name)
{
    if (g_step_hook) g_step_hook(name);
}

QString errno_text(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString restore_dir()
{
    return app_path(QStringLiteral("_restore_tmp"));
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
QString images_dir()
{
    return app_path(BACKUP_IMAGES_ARCNAME);
}

QString mb(qint64 bytes)
{
    return QLocale::c().toString(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}

QString count_text(qint64 n)
{
    QLocale l = QLocale::c();
    l.setNumberOptions(QLocale::DefaultNumberOptions);
    return l.toString(n);
}

void remove_tree(const QString& path)
{
    const QFileInfo fi(path);
    if (fi.isDir() && !fi.isSymLink())
        QDir(path).removeRecursively();
    else if (fi.exists() || fi.isSymLink())
        QFile::remove(path);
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
    auto close_both = [&] {
        if (dst) sqlite3_close_v2(dst);
        if (src) sqlite3_close_v2(src);
    };
    try {
        src = open_direct_connection(DB_PATH());
        dst = open_direct_connection(working);
        // The copy only has to reach the archive, which is flushed as a whole.
        exec_direct(dst, "PRAGMA synchronous=OFF");
        sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
        if (!b)
            throw BackupError(QStringLiteral("the database could not be copied: %1")
                                  .arg(QString::fromUtf8(sqlite3_errmsg(dst))));
        const qint64 page_size = page_size_of(src);
        int rc = SQLITE_OK;
        int waits = 0;
        do {
            rc = sqlite3_backup_step(b, SNAPSHOT_PAGES_PER_STEP);
            const qint64 total = sqlite3_backup_pagecount(b);
            const qint64 done = total - sqlite3_backup_remaining(b);
            report(progress, done, total,
                QStringLiteral("Copying the database (%1 of %2 MB)…")
                    .arg(mb(done * page_size), mb(total * page_size)));
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                if (++waits > MAX_SNAPSHOT_WAITS) break;
                sqlite3_sleep(20);
            } else {
                waits = 0;
            }
        } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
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
        const int n = int(std::min<sqlite3_int64>(buffer.size(), size - offset));
        if (file->pMethods->xRead(file, buffer.data(), n, offset) != SQLITE_OK) {
            ::close(fd);
            throw BackupError(QStringLiteral("the database could not be copied: it cannot be read"));
        }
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
    auto* p = static_cast<ZipProgress*>(data);
    report(*p->progress, qint64(fraction * double(p->total_bytes)), p->total_bytes, p->what);
}

QString zip_error_text(zip_t* za)
{
    return QString::fromUtf8(zip_strerror(za));
}

void add_file(zip_t* za, const QString& file, const QString& entry)
{
    zip_source_t* src = zip_source_file(za, QFile::encodeName(file).constData(), 0, 0);
    if (!src)
        throw BackupError(QStringLiteral("%1 could not be read: %2").arg(native(file), zip_error_text(za)));
    const zip_int64_t index
        = zip_file_add(za, entry.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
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
    if (!QFileInfo(root).isDir()) return out;
    const QDir base(root);
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.emplace_back(path, BACKUP_IMAGES_ARCNAME + QLatin1Char('/') + base.relativeFilePath(path));
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return out;
}

void write_archive(const QString& path, const QString& db_file, const ProgressFn& progress)
{
    const auto pictures = picture_files();
    qint64 total = QFileInfo(db_file).size();
    for (const auto& [file, entry] : pictures) {
        const QFileInfo fi(file);
        if (!fi.isReadable()) throw BackupError(QStringLiteral("%1 could not be read").arg(native(file)));
        total += fi.size();
    }

    int err = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za) {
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
        add_file(za, db_file, BACKUP_DB_ARCNAME);
        for (const auto& [file, entry] : pictures)
            add_file(za, file, entry);
        zip_register_progress_callback_with_state(za, 0.002, zip_progress, nullptr, &zp);
    } catch (...) {
        zip_discard(za);
        throw;
    }
    if (zip_close(za) != 0) {
        const QString reason = zip_error_text(za);
        zip_discard(za);
        throw BackupError(QStringLiteral("%1 could not be written: %2").arg(native(path), reason));
    }
}

// ---- extraction ----

// The entry's name as a path inside the extraction folder: "\" read as "/", absolute roots, drive letters,
// "." and ".." dropped. Empty when nothing is left.
QString safe_relative_name(QString name)
{
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QStringList kept;
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size(); ++i) {
        QString part = parts.at(i);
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
    return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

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

void extract_entry(Extraction& x, zip_uint64_t index, const QString& folder, const ProgressFn& progress)
{
    const char* raw = zip_get_name(x.za, index, ZIP_FL_ENC_GUESS);
    if (!raw) throw BackupValidationError(NOT_A_ZIP);
    const QString raw_name = QString::fromUtf8(raw);
    if (is_symlink_entry(x.za, index)) throw BackupValidationError(NOT_A_ZIP);
    const QString rel = safe_relative_name(raw_name);
    if (rel.isEmpty()) return;
    const QString target = QDir(folder).filePath(rel);
    if (raw_name.endsWith(QLatin1Char('/')) || raw_name.endsWith(QLatin1Char('\\'))) {
        if (!QDir().mkpath(target)) throw BackupValidationError(NOT_A_ZIP);
        return;
    }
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
    qint64 entry_declared = -1;
    if (zip_stat_index(x.za, index, 0, &entry_stat) == 0 && (entry_stat.valid & ZIP_STAT_SIZE))
        entry_declared = qint64(entry_stat.size);
    qint64 entry_inflated = 0;
    QByteArray buffer(EXTRACT_CHUNK, Qt::Uninitialized);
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
        if (x.inflated > x.budget) {
            zip_fclose(zf);
            ::close(fd);
            if (x.inflated <= x.declared) refuse_for_disk_space(x);
            throw BackupValidationError(NOT_A_ZIP);
        }
        const char* p = buffer.constData();
        zip_int64_t left = n;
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
    if (zip_stat_index(x.za, index, 0, &st) == 0 && (st.valid & ZIP_STAT_MTIME)) {
        QFile f(target);
        if (f.open(QIODevice::ReadWrite))
            f.setFileTime(QDateTime::fromSecsSinceEpoch(qint64(st.mtime)), QFileDevice::FileModificationTime);
    }
}

void extract_all(const QString& archive, const QString& folder, const ProgressFn& progress)
{
    int err = 0;
    Extraction x;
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
        x.budget = std::max<qint64>(0, x.free - x.reserve);
        if (x.declared > x.budget) refuse_for_disk_space(x);
        for (zip_int64_t i = 0; i < x.entries; ++i)
            extract_entry(x, zip_uint64_t(i), folder, progress);
    } catch (...) {
        zip_discard(x.za);
        throw;
    }
    zip_discard(x.za);
}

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
    sqlite3_close_v2(db);
    return ok;
}

// ---- whether the program can use the database ----

// One text column of a result, for the checks below.
QStringList texts_of(sqlite3* db, const char* sql)
{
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
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            for (++i; i < n && sql.at(i) != close; ++i) { }
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            i = sql.indexOf(QLatin1String("*/"), i + 2);
            if (i < 0) return false;
            ++i;
        } else if (c.isLetter() || c == u'_') {
            qsizetype j = i;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_' || sql.at(j) == u'$'))
                ++j;
            if (QStringView(sql).mid(i, j - i).compare(u"check", Qt::CaseInsensitive) == 0) return true;
            i = j - 1;
        }
    }
    return false;
}

struct ColumnInfo {
    bool not_null = false;
    bool has_default = false;
};

QHash<QString, ColumnInfo> columns_of(sqlite3* db, const QString& table)
{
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
        if (sqlite3_open_v2(":memory:", &ours, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            for (const TableDef& t : schema_tables())
                sqlite3_exec(ours, t.create_sql.toUtf8().constData(), nullptr, nullptr, nullptr);
            for (const TableDef& t : schema_tables()) {
                const QString table = QString::fromLatin1(t.name);
                const auto known = columns_of(ours, table);
                const auto stored = columns_of(db, table);
                for (auto it = stored.cbegin(); it != stored.cend() && reason.isEmpty(); ++it) {
                    if (!it->not_null || it->has_default) continue;
                    const auto k = known.constFind(it.key());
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
    close_all_connections();
    {
        const ScopedAppDir scope(folder);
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

// ---- the swap and its marker ----

struct Marker {
    bool images = false; // the archive brought pictures
    bool had_images = false; // the application folder had a pictures folder before
    qint64 db_inode = -1; // the restored database file
    qint64 images_inode = -1;
};

void write_marker(const Marker& m)
{
    const QString text = QStringLiteral("images=%1\nhad_images=%2\ndb_inode=%3\nimages_inode=%4\n")
                             .arg(int(m.images))
                             .arg(int(m.had_images))
                             .arg(m.db_inode)
                             .arg(m.images_inode);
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
    const bool db_ok = QFileInfo::exists(staged_db()) || inode_of(DB_PATH()) == m.db_inode;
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

// Writes the archive of a backup; the snapshot is copied through `source` when given (a connection holding
// the exclusive lock), else taken with the online backup.
void write_backup(
    const QString& destination, const ProgressFn& progress, sqlite3* source, QStringList* removed)
{
    const QFileInfo dest(destination);
    // Said of the chosen file, not of the working file beside it that would be opened first.
    if (!dest.absoluteDir().exists())
        throw BackupError(
            QStringLiteral("%1 could not be written: %2").arg(native(destination), errno_text(ENOENT)));
    const QStringList leftovers = remove_interrupted_backup_files(dest.absolutePath());
    if (removed) *removed = leftovers;

    const QString working = destination + QStringLiteral(".tmp.db");
    QFile::remove(working);
    struct RemoveWorking {
        QString path;
        ~RemoveWorking()
        {
            QFile::remove(path);
            QFile::remove(path + QStringLiteral("-journal"));
        }
    } remove_working { working };

    if (source)
        snapshot_locked_database(source, working, progress);
    else
        snapshot_database(working, progress);
    AtomicFileTarget target(destination);
    write_archive(target.temp_path(), working, progress);
    target.commit();
}

} // namespace

QStringList remove_interrupted_backup_files(const QString& folder)
{
    // The snapshot "{name}.zip.tmp.db" and its journal; the archive's temporary ".{name}.zip.{id}.tmp" and
    // the one the zip library writes beside it (six more characters).
    static const QRegularExpression snapshot(
        QStringLiteral("^.+\\.zip\\.tmp\\.db(-journal)?$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression archive(
        QStringLiteral("^\\..+\\.zip\\.[0-9a-f]{12}\\.tmp(\\.[A-Za-z0-9]{6})?$"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList removed;
    const QDir dir(folder);
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        const QString name = fi.fileName();
        if (fi.isSymLink() || !(snapshot.match(name).hasMatch() || archive.match(name).hasMatch())) continue;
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

QString default_backup_filename()
{
    return QStringLiteral("Ulvio_POS_Backup_%1.zip")
        .arg(Clock::now_local().toString(QStringLiteral("yyyyMMdd_HHmmss")));
}

namespace {

// Backups and restores copy pos.db; a shop on a database server backs that up on the server itself.
void refuse_on_server()
{
    if (database_backend() == DatabaseBackend::Server)
        throw BackupError(
            QStringLiteral("This till keeps its data on the database server %1, which is backed "
                           "up on the server itself; backups here copy only pos.db.")
                .arg(database_server_display()));
}

} // namespace

void create_backup(const QString& destination, const ProgressFn& progress, QStringList* removed)
{
    refuse_on_server();
    write_backup(destination, progress, nullptr, removed);
}

QString validate_backup(const QString& archive, const ProgressFn& progress)
{
    const QString folder = restore_dir();
    remove_tree(folder);
    if (!QDir().mkpath(folder))
        throw BackupError(QStringLiteral("%1 could not be created").arg(native(folder)));
    try {
        extract_all(archive, folder, progress);
        const QString db = QDir(folder).filePath(BACKUP_DB_ARCNAME);
        const QFileInfo dbi(db);
        if (!dbi.isFile() || dbi.isSymLink()) throw BackupValidationError(MISSING_DB);
        if (!is_shop_database(db, progress)) throw BackupValidationError(NOT_A_DB);
        report(progress, 0, 0, QStringLiteral("Checking the database…"));
        if (const QString why = unusable_structure(db); !why.isEmpty()) refuse_unusable(why);
        if (const QString why = failed_preparation(folder); !why.isEmpty()) refuse_unusable(why);
    } catch (...) {
        remove_tree(folder);
        throw;
    }
    return folder;
}

QString restore_backup(const QString& archive, const ProgressFn& progress)
{
    refuse_on_server();
    // Refused at once, before any work, while a session would still be using pos.db.
    close_connections_for_swap();
    // A swap that could not be put back keeps its marker and the previous files until the next start-up;
    // a second restore would overwrite them.
    if (QFileInfo::exists(marker_path()))
        throw BackupError(QStringLiteral(
            "an earlier restore is not finished; start the program again so that it can finish it"));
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
        exec_direct(lock, "BEGIN EXCLUSIVE");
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

void set_free_disk_space_for_tests(std::optional<qint64> bytes)
{
    g_free_space_for_tests = bytes;
}

void set_restore_step_hook_for_tests(std::function<void(const char*)> hook)
{
    g_step_hook = std::move(hook);
}

} // namespace pos
