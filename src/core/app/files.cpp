/*
 * Replaces files whole, so a reader of the final path meets the old content or the new, not a
 * half-written mix. The bytes go to a temporary file in the same folder, are flushed when
 * durability is wanted, and are renamed over the target. write_file_atomically does this for bytes
 * in memory, while AtomicFileTarget does it for a writer that fills the temporary path itself and
 * then calls commit(). Failures surface as FileError naming the final path.
 */
#include "core/app/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QUuid>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace pos {

namespace {

[[noreturn]] void fail(const QString& path, const QString& reason)
{
    throw FileError(
        QStringLiteral("%1 could not be written: %2").arg(QDir::toNativeSeparators(path), reason));
}

QString errno_text(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// The same folder means the same file system, which rename() needs to replace the target in one
// step. The random part keeps parallel writers apart.
QString temp_name_beside(const QString& path)
{
    const QFileInfo fi(path);
    return fi.dir().filePath(
        QStringLiteral(".%1.%2.tmp").arg(fi.fileName(), QUuid::createUuid().toString(QUuid::Id128).left(12)));
}

void rename_over(const QString& from, const QString& to, bool sync = true)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        // Saved first, because unlink can overwrite errno.
        const int err = errno;
        ::unlink(QFile::encodeName(from).constData());
        fail(to, errno_text(err));
    }
    // The new name lives in the folder's own data, so the folder is flushed too. A failure here is
    // not reported, as the file is already in place.
    if (sync) sync_path(QFileInfo(to).absolutePath());
}

} // namespace

bool file_ends_with(const QString& path, const QByteArray& marker)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // The 16 spare bytes leave room for line ends after the marker, and the minimum keeps the seek
    // from going before the start of a short file.
    const qint64 tail = std::min<qint64>(f.size(), marker.size() + 16);
    if (!f.seek(f.size() - tail)) return false;
    QByteArray end = f.read(tail);
    while (end.endsWith('\n') || end.endsWith('\r'))
        end.chop(1);
    return end.endsWith(marker);
}

void fail_incomplete_file(const QString& final_path)
{
    const QStorageInfo disk(QFileInfo(final_path).absolutePath());
    // A writer that lost its errors stops short of the disk's last bytes: "nearly full" is what is left.
    const bool full = disk.isValid() && disk.bytesAvailable() < (qint64(1) << 20);
    fail(final_path, full ? errno_text(ENOSPC) : QStringLiteral("the file is incomplete"));
}

bool sync_path(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void write_file_atomically(const QString& path, const QByteArray& bytes, FileDurability durability)
{
    const bool sync = durability == FileDurability::Synced;
    // Plain POSIX calls: every write and the fsync report a full disk, which a buffered QSaveFile can
    // swallow (its commit() has been seen returning true with "No space left on device" pending).
    const QString temp = temp_name_beside(path);
    const QByteArray temp_c = QFile::encodeName(temp);
    // O_EXCL fails if the name exists, so another writer's file is not overwritten.
    const int fd = ::open(temp_c.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) fail(path, errno_text(errno));
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // write() may take only part of the data, so the loop moves on by what was accepted and
        // repeats a call interrupted by a signal.
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            ::unlink(temp_c.constData());
            fail(path, errno_text(err));
        }
        data += n;
        left -= n;
    }
    if (sync && ::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(temp_c.constData());
        fail(path, errno_text(err));
    }
    // close() can still report a delayed write error, so it is checked before the rename.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp_c.constData());
        fail(path, errno_text(err));
    }
    rename_over(temp, path, sync);
}

AtomicFileTarget::AtomicFileTarget(const QString& final_path)
    : final_path_(final_path)
    , temp_path_(temp_name_beside(final_path))
{
}

AtomicFileTarget::~AtomicFileTarget()
{
    if (!committed_) QFile::remove(temp_path_);
}

void AtomicFileTarget::commit()
{
    const QByteArray temp_c = QFile::encodeName(temp_path_);
    // fsync covers the file's data whichever descriptor wrote it, so a fresh one is enough once
    // the writer has flushed its own buffers.
    const int fd = ::open(temp_c.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) fail(final_path_, errno_text(errno));
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        fail(final_path_, errno_text(err));
    }
    ::close(fd);
    // Set before the rename because rename_over deletes the temporary file itself on failure. On
    // the earlier errors the flag is still false and the destructor cleans up.
    committed_ = true;
    rename_over(temp_path_, final_path_);
}

QString with_extension(const QString& path, const QString& extension)
{
    if (path.endsWith(extension, Qt::CaseInsensitive)) return path;
    return path + extension;
}

} // namespace pos
