#pragma once

#include "core/app/console.h"

#include <QString>

namespace pos {

// Creates the first-run accounts and records when the users table is empty; true when it did. A refused
// first-run PIN setting is named on the console.
bool ensure_first_run_data(const ConsoleSink& console = stdout_console);

// Prepares the database before any Qt application object exists: create tables, migrate, seed the
// permission catalogue, first-run data, admin permissions. Returns the first-run flag. Throws DbError.
bool prepare_database(const ConsoleSink& console = stdout_console);

// The "First-Time Setup" notice, naming the first-run PINs in effect.
QString first_run_notice();

} // namespace pos
