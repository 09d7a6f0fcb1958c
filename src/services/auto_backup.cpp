#include "services/auto_backup.h"

#include "core/app/files.h"
#include "services/backup_service.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pos {

namespace {

// The backup under construction: create_backup's own working files are named after it too.
const QString WORKING_SUFFIX = QStringLiteral(".part");
// Working files older than this are left over from a run that was cut off; younger ones may belong to
// another program writing into the same shared folder right now.
constexpr qint64 LEFTOVER_AGE_S = 3600;

const QRegularExpression& backup_name_re()
{
    static const QRegularExpression re(QStringLiteral("^Ulvio_POS_Backup_[0-9]{8}_[0-9]{6}\\.zip$"));
    return re;
}

// "X.zip.part", its snapshot "X.zip.part.tmp.db" (and journal) and the archive's hidden temporary
// ".X.zip.part.<id>.tmp", for a backup name X.zip.
bool is_working_name(const QString& name)
{
    static const QRegularExpression re(
        QStringLiteral("^\\.?Ulvio_POS_Backup_[0-9]{8}_[0-9]{6}\\.zip\\.part(\\..*)?$"));
    return re.match(name).hasMatch();
}

void remove_old_leftovers(const QDir& dir)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        if (is_working_name(fi.fileName()) && fi.lastModified().secsTo(now) > LEFTOVER_AGE_S)
            QFile::remove(fi.filePath());
}

QString errno_text(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

} // namespace

bool is_backup_file_name(const QString& name)
{
    return backup_name_re().match(name).hasMatch();
}

QStringList rotate_backups(const QString& folder, int keep)
{
    QStringList names;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot))
        if (is_backup_file_name(name)) names << name;
    // The time stamp in the name orders them; the digits have fixed widths.
    std::sort(names.begin(), names.end());
    QStringList removed;
    const qsizetype extra = names.size() - std::max(keep, 1);
    for (qsizetype i = 0; i < extra; ++i)
        if (QFile::remove(QDir(folder).filePath(names[i]))) removed << names[i];
    return removed;
}

QString run_automatic_backup(const QString& folder, int keep, const ProgressFn& progress)
{
    const QFileInfo fi(folder);
    if (folder.isEmpty() || !fi.isDir())
        throw BackupError(
            QStringLiteral("the folder %1 is not available").arg(QDir::toNativeSeparators(folder)));
    const QDir dir(fi.absoluteFilePath());
    remove_old_leftovers(dir);

    const QString final_path = dir.filePath(default_backup_filename());
    const QString working = final_path + WORKING_SUFFIX;
    struct RemoveWorking {
        QString path;
        ~RemoveWorking() { QFile::remove(path); }
    } remove_working { working };

    create_backup(working, progress);
    try {
        const QString extracted = validate_backup(working, progress);
        QDir(extracted).removeRecursively();
    } catch (const BackupValidationError& e) {
        throw BackupError(QStringLiteral("the written backup did not pass its check: %1").arg(e.message()));
    }
    // Verified: now it may carry a backup's name. A rename within one folder is atomic, and a backup of
    // the same second already there is replaced by this one, verified as well.
    if (std::rename(QFile::encodeName(working).constData(), QFile::encodeName(final_path).constData()) != 0)
        throw BackupError(QStringLiteral("%1 could not be written: %2")
                              .arg(QDir::toNativeSeparators(final_path), errno_text(errno)));
    sync_path(dir.absolutePath());
    rotate_backups(dir.absolutePath(), keep);
    return final_path;
}

} // namespace pos
