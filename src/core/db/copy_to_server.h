#pragma once

#include <QString>
#include <functional>

namespace pos {

struct CopyToServerResult {
    int tables = 0; // tables that held rows
    qint64 rows = 0;
    qint64 pictures = 0; // files of the product_images folder beside the file
};

// Moves a shop from its pos.db to its database server: copies every table of the SQLite file at
// `sqlite_path` into the server named by `conninfo`, table by table in one transaction, keeping the ids,
// then compares the row count of each table and the sum of each of its money and quantity columns on both
// sides before committing. The server database must be empty (no table of the program holding a row); the
// tables are created there when missing. The SQLite file is only read. `progress` receives one line per
// step. Throws DbError (nothing is committed on the server) when the file cannot be read, the server
// refuses or is not empty, or the check finds a difference. The connection string may not hold a
// password (libpq's password file holds it), and messages show the server without one. The pictures of
// the product_images folder beside the file go into the server's pictures table in the same transaction.
CopyToServerResult copy_to_server(const QString& sqlite_path, const QString& conninfo,
    const std::function<void(const QString& line)>& progress);

} // namespace pos
