#pragma once

#include "core/app/progress.h"
#include "core/error.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace pos {

// Archive entry of the database snapshot; always the first entry.
inline const QString BACKUP_DB_ARCNAME = QStringLiteral("pos.db");
// Archive entry of the database on a till that works on the shop's server, in its place: the server's
// dump of the till's schema (pg_dump's custom format). Its name tells a restore which form it has.
inline const QString BACKUP_SERVER_DB_ARCNAME = QStringLiteral("pos.pgdump");
// Prefix folder of the picture entries: "product_images/" followed by the path below that folder.
inline const QString BACKUP_IMAGES_ARCNAME = QStringLiteral("product_images");

// Deflate level of every entry. Measured on a generated 504 MB pos.db (bench_backup): level 1 deflates
// 91 MB/s to 31.7 % of the size, level 2 80 MB/s to 32.0 %, level 3 61 MB/s to 31.4 %, level 6 25 MB/s to
// 29.7 %. Level 6 would make the archive 7 % smaller and the backup of a large shop nearly four times
// slower (about 20 s instead of 5.5 s for the database alone).
inline constexpr int BACKUP_DEFLATE_LEVEL = 1;

// A backup or restore failed; what() is the description shown after "Could not ...:".
class BackupError : public Error {
public:
    using Error::Error;
};

// The archive was refused before anything was changed; what() is the whole message for the user.
class BackupValidationError : public BackupError {
public:
    using BackupError::BackupError;
};

// "Ulvio_POS_Backup_YYYYMMDD_HHMMSS.zip" from the local time of the Clock (no folder).
QString default_backup_filename();

// Writes a backup archive to `destination`, replacing any file of that name only once the whole archive
// is on disk. On a till that works on the shop's server the database entry is the server's dump
// (BACKUP_SERVER_DB_ARCNAME) in place of pos.db; the pictures are the same. The snapshot's working file
// "{destination}.tmp.db" is removed in every case. Working files that an interrupted backup left in the
// destination's folder are removed first; `removed` receives their names.
void create_backup(
    const QString& destination, const ProgressFn& progress = {}, QStringList* removed = nullptr);

// Removes from `folder` the working files of backups that were cut off (the program killed during a
// backup or a restore's safety backup): "{name}.zip.tmp.db", its "-journal" and the archive's temporary
// files, by their exact name patterns, once they have not changed for two minutes (younger ones may
// belong to a backup that another copy of the program is writing there). Returns the names removed.
QStringList remove_interrupted_backup_files(const QString& folder);
// "Removed the working files of an interrupted backup: {names}", or empty for none.
QString interrupted_backup_note(const QStringList& removed);

// Extracts the archive into app_path("_restore_tmp") and checks it; returns that folder. Throws
// BackupValidationError with the user's message (the folder is then gone).
QString validate_backup(const QString& archive, const ProgressFn& progress = {});

// On the shop's server: validates the archive (its dump must be readable and hold the sales table),
// refuses while other programs are connected to the database (naming them), writes the safety backup,
// replaces the till's schema with the dump in one transaction, then swaps the pictures in.
//
// On pos.db: validates the archive (its database must also come through the preparation that start-up runs),
// takes pos.db's exclusive lock (waiting out another program's write up to the busy timeout), writes the
// safety backup "pre_restore_backup_{stamp}.zip" into the application folder under that lock, then swaps the
// database and (when the archive has pictures) the pictures folder in. Returns the safety backup's path.
// Throws BackupValidationError (nothing changed) or BackupError (whatever was swapped has been put back). No
// session of this process may be alive.
QString restore_backup(const QString& archive, const ProgressFn& progress = {});

// Start-up, before the database is opened: a restore that was cut off (the program killed, the power
// gone) between its renames is completed, or undone when the restored files are not all in place.
// Returns the console line that says which, or an empty string when there was nothing to do.
QString finish_interrupted_restore();

// Tests only: pretend the disk of the application folder has this many bytes free (nullopt: ask the disk).
void set_free_disk_space_for_tests(std::optional<qint64> bytes);
// Tests only: one more SQL command run at the end of a server restore's transaction, before its commit
// (empty for none).
void set_server_restore_extra_sql_for_tests(const QString& sql);
// Tests only: called with the name of each step of a restore's swap as it is reached.
void set_restore_step_hook_for_tests(std::function<void(const char* step)> hook);

} // namespace pos
