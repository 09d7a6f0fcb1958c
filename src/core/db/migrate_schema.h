#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace pos {

class Session;

struct MigrationEntry {
    const char* table;
    const char* column;
    const char* type;
};

// The eight units seeded into an empty units table, in order: (name, code).
extern const std::vector<std::pair<const char*, const char*>> DEFAULT_UNITS;

// Columns that databases written by earlier versions may lack, in the order they are added.
extern const std::vector<MigrationEntry> MIGRATION_LIST;

// Seeds the eight default units into an empty units table (and says so on standard output).
void seed_default_units();
// Inserts DEFAULT_UNITS in a session (no commit).
void insert_default_units(Session& s);

// Creates missing tables, seeds the default units, adds missing columns and writes its console lines
// to standard output, each flushed at once.
void migrate_schema();

} // namespace pos
