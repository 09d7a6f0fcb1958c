#pragma once

// What the three parts of the backup service share: the snapshot and the archive it is written to
// (backup_snapshot.cpp), the extraction and checks of an archive (backup_archive.cpp) and the restore's
// swap (backup_restore.cpp). Private to them.

#include "core/app/progress.h"

#include <QString>
#include <QStringList>

struct sqlite3;

namespace pos::backup_internal {

inline constexpr qint64 EXTRACT_CHUNK = 256 * 1024;

QString errno_text(int err);
QString native(const QString& path);
QString restore_dir();
QString images_dir();
QString mb(qint64 bytes);
QString count_text(qint64 n);
void remove_tree(const QString& path);

// Writes the archive of a backup; the snapshot is copied through `source` when given (a connection holding
// the exclusive lock), else taken with the online backup.
void write_backup(
    const QString& destination, const ProgressFn& progress, sqlite3* source, QStringList* removed);

} // namespace pos::backup_internal
