/*
 * Small helpers that turn paths, sizes, counts and system errors into text for backup messages,
 * locate the folders involved, delete trees and build the time-stamped default archive name.
 */
#include "services/backup_service.h"
#include "services/backup_internal.h"

#include "core/app/app_paths.h"
#include "core/app/clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cstring>

namespace pos {

namespace backup_internal {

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
    // The C locale leaves out group separators by default; the default number options bring them
    // back, so 1234567 reads "1,234,567".
    QLocale l = QLocale::c();
    l.setNumberOptions(QLocale::DefaultNumberOptions);
    return l.toString(n);
}

void remove_tree(const QString& path)
{
    const QFileInfo fi(path);
    // A link to a folder also counts as a folder, so links are kept out here and only the link
    // goes, not its target's contents.
    if (fi.isDir() && !fi.isSymLink())
        QDir(path).removeRecursively();
    else if (fi.exists() || fi.isSymLink())
        QFile::remove(path);
}

} // namespace backup_internal

QString default_backup_filename()
{
    return QStringLiteral("Ulvio_POS_Backup_%1.zip")
        .arg(Clock::now_local().toString(QStringLiteral("yyyyMMdd_HHmmss")));
}

} // namespace pos
