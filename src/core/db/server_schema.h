#pragma once

// The schema on the database server: the tables, columns, defaults and indexes of pos.db, in the
// server's types. Ids are identities; FLOAT is double precision; text columns (date-times included, in
// their stored text form) compare and sort byte by byte as in pos.db (COLLATE "C"); flags are small
// integers holding 0 and 1 as in pos.db. References are not declared: pos.db does not enforce them either.

#include "core/db/schema.h"

#include <QString>
#include <vector>

namespace pos {

// A declared SQLite column type (with its clauses) in the server's types, e.g.
// "VARCHAR(50) NOT NULL UNIQUE" -> "text COLLATE "C" NOT NULL UNIQUE".
QString server_column_type(const QString& declared);

// CREATE TABLE IF NOT EXISTS of one table, for the server.
QString server_create_table(const TableDef& table);

// Tables only the server has (none of them is in pos.db): the product pictures, which every till shares
// there and keeps a copy of in its own product_images folder.
const std::vector<TableDef>& server_only_tables();

// Functions the server's schema adds so that the program's SQL runs unchanged there.
const std::vector<const char*>& server_functions();

} // namespace pos
