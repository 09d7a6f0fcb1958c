#pragma once

#include <QString>

namespace pos {

// The store-wide look, kept in store_settings row 1 (theme_mode). Database failures reach the caller.

// The stored mode exactly as stored (not normalised); "dark" when there is no row 1 or the value is empty.
QString get_theme_mode();

// Stores "light" for "light" and "dark" for anything else, updating row 1 or creating it with only
// theme_mode set; commits and returns the mode stored.
QString set_theme_mode(const QString& mode);

} // namespace pos
