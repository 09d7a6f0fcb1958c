#pragma once

#include <QString>

namespace pos {

// Creates the first-run accounts and records when the users table is empty; true when it did.
bool ensure_first_run_data();

// Start-up steps 1 to 5, before any Qt application object exists: create tables, migrate, seed the
// permission catalogue, first-run data, admin permissions. Returns the first-run flag. Throws DbError.
bool prepare_database();

// The "First-Time Setup" notice, naming the configured first-run PINs.
QString first_run_notice();

} // namespace pos
