#pragma once

#include <QString>
#include <optional>

namespace pos {

// Texts are measured and cut by characters, never by UTF-16 units: an emoji is two units, and half of one
// prints as "�".

// The number of characters (Unicode code points) in the text.
qsizetype char_count(const QString& text);

// The longest start of the text that holds at most `count` characters and ends between two characters as
// a reader sees them (a letter with its accents, an emoji with its modifiers stays whole or goes whole).
QString left_chars(const QString& text, qsizetype count);

// The text without leading and trailing blanks, or nothing when that leaves it empty: how an optional field
// (a phone, a barcode, a note) is read from what was typed.
std::optional<QString> trimmed_or_absent(const QString& text);

} // namespace pos
