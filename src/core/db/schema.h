#pragma once

#include <QString>
#include <vector>

namespace pos {

struct TableDef {
    const char* name;
    QString create_sql; // CREATE TABLE IF NOT EXISTS ...
};

// The 23 tables of pos.db in creation order. Declared types, NOT NULL, UNIQUE and foreign keys are part of
// the file format that older databases share; there are no SQL DEFAULT clauses (defaults are applied by
// the program when it inserts).
const std::vector<TableDef>& schema_tables();

// The unique index on products.barcode, then indexes that only speed up lookups (they change no table).
const std::vector<const char*>& schema_indexes();

} // namespace pos
