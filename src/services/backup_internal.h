#pragma once

// What the three parts of the backup service share: the snapshot and the archive it is written to
// (backup_snapshot.cpp), the extraction and checks of an archive (backup_archive.cpp) and the restore's
// swap (backup_restore.cpp). Private to them.

#include "core/app/progress.h"

#include <QString>
#include <QStringList>
#include <optional>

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
// Writes the archive of a backup. On pos.db the snapshot is copied through `source` when given (a
// connection holding the exclusive lock), else taken with the online backup; on the server it is the
// server's dump.
void write_backup(
    const QString& destination, const ProgressFn& progress, sqlite3* source, QStringList* removed);

// ---- the server form (backup_server.cpp) ----

// Writes the dump of the till's schema on the server to `file` (pg_dump's custom format).
void dump_server_database(const QString& file, const ProgressFn& progress);
// The schema a dump was made of when pg_restore can read it and it holds the shop's sales table;
// nullopt for anything else.
std::optional<QString> server_dump_schema(const QString& file, const ProgressFn& progress);
// Throws BackupError naming the other programs connected to the till's database (application name and
// address). Closes this process's pooled connections.
void refuse_while_other_tills_connected();
// Returns the schema the dump was made of, after checking that it can be restored into the till's:
// under its own name, or under another that this database does not have. Throws BackupError.
QString check_server_dump_fits(const QString& dump, const ProgressFn& progress);
// Replaces the till's schema with the contents of the dump of schema `from` in one transaction; throws
// BackupError with the database unchanged on any failure. `work_folder` holds the dump converted to SQL
// meanwhile.
void restore_server_database(
    const QString& dump, const QString& from, const QString& work_folder, const ProgressFn& progress);

} // namespace pos::backup_internal
