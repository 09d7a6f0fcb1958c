#pragma once

#include "core/app/console.h"

#include <QString>
#include <utility>
#include <vector>

namespace pos {

class Session;

struct MigrationEntry {
    const char* table;
    const char* column;
    const char* type; // declared type; a column with a default in column_defaults() gets its DEFAULT clause
    bool with_default = false;
};

// The SQL type an entry adds, e.g. "FLOAT DEFAULT 0.0".
QString migration_sql_type(const MigrationEntry& entry);

// The eight units seeded into an empty units table, in order: (name, code).
extern const std::vector<std::pair<const char*, const char*>> DEFAULT_UNITS;

// Columns that databases written by earlier versions may lack, in the order they are added.
extern const std::vector<MigrationEntry> MIGRATION_LIST;

// Seeds the eight default units into an empty units table (and says so on the console).
void seed_default_units(const ConsoleSink& console = stdout_console);
// Inserts DEFAULT_UNITS in a session (no commit).
void insert_default_units(Session& s);

// Creates missing tables, seeds the default units, adds missing columns and writes its console lines.
void migrate_schema(const ConsoleSink& console = stdout_console);

} // namespace pos
