#pragma once

#include <QString>

namespace pos {

// Whether `text` contains `needle`, letters A-Z compared without case and every other character as it is:
// the rule of the product searches (the database's pos_contains applies the same one).
bool contains_folded(const QString& text, const QString& needle);

} // namespace pos
