#pragma once

#include <QString>

namespace pos {

// Text from outside the program (names, notes, file names, workbook cells) placed among the program's own
// words.

// On screen: the text between U+2068 FIRST STRONG ISOLATE and U+2069 POP DIRECTIONAL ISOLATE, so that its
// direction controls and right-to-left letters cannot reorder the sentence or cell around it ("Total: 5.21"
// read backwards after a name holding U+202E).
QString isolated(const QString& text);

// In files and prints: control characters (C0, DEL and C1) dropped, a tab kept only where the format
// allows one (`keep_tabs`), each line or paragraph break as one space, direction controls dropped (they
// would reorder the figures after the text) and zero-width characters dropped (they would shift
// fixed-width columns).
QString plain_line(const QString& text, bool keep_tabs = false);

} // namespace pos
