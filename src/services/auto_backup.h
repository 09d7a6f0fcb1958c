#pragma once

#include "core/app/progress.h"

#include <QString>
#include <QStringList>

namespace pos {

// Whether a file name is exactly a backup's default name, "Ulvio_POS_Backup_YYYYMMDD_HHMMSS.zip": the
// only files the automatic backups ever count or delete.
bool is_backup_file_name(const QString& name);

// One automatic backup into `folder`: create_backup under a working name that is not a backup's name,
// validate_backup of the written file (its extraction folder removed afterwards), then the rename to
// default_backup_filename(), and only then the oldest backups beyond `keep` deleted. Returns the
// backup's path. Throws BackupError with the reason on any failure; the folder then holds every backup
// it held before and nothing under a backup's name that was not verified.
QString run_automatic_backup(const QString& folder, int keep, const ProgressFn& progress = {});

// Deletes the oldest files of `folder` named as backups (is_backup_file_name) beyond the newest `keep`;
// returns the names deleted, oldest first. Nothing else in the folder is touched.
QStringList rotate_backups(const QString& folder, int keep);

} // namespace pos
