#pragma once

#include <QString>

namespace pos {

// The application-wide style sheets of the two looks. Both style the same selectors in the same order
// and differ only in colours (and the menu button's text colour, which only the light look sets).
const QString& DARK_STYLESHEET();
const QString& LIGHT_STYLESHEET();

// The light sheet for exactly "light" (case-sensitive), the dark sheet for anything else, empty included.
QString get_stylesheet(const QString& mode);

} // namespace pos
