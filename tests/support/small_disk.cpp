/*
 * Mounts a tmpfs of limited size over a temporary folder, so that writes there can really run out
 * of space. The constructor records success or the reason for failure; check ok() before filling,
 * because without the mount the folder lies on the ordinary disk.
 */
#include "support/small_disk.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace pos::test {

SmallDisk::SmallDisk(qint64 bytes)
{
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
            options.constData())
        == 0) {
        mounted_ = true;
    } else {
        why_ = QStringLiteral("mounting a tmpfs is not allowed here (%1)")
                   .arg(QString::fromLocal8Bit(std::strerror(errno)));
    }
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH works even while files are still open. This runs before `dir_` is destroyed, so
    // the folder is unmounted when QTemporaryDir removes it.
    if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
}

QString SmallDisk::path(const QString& name) const
{
    return QDir(dir_.path()).filePath(name);
}

qint64 SmallDisk::free_bytes() const
{
    QStorageInfo info(dir_.path());
    info.refresh();
    return info.bytesAvailable();
}

void SmallDisk::fill_leaving(qint64 left) const
{
    QFile filler(path(QStringLiteral("filler.bin")));
    if (!filler.open(QIODevice::Append)) return;
    const QByteArray block(4096, 'x');
    while (free_bytes() > left) {
        const qint64 step = std::min<qint64>(block.size(), free_bytes() - left);
        if (filler.write(block.constData(), step) != step) break;
        // Unflushed bytes would stay in QFile's buffer and free_bytes() would not see them.
        filler.flush();
    }
}

} // namespace pos::test
