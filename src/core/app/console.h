#pragma once

#include <QString>
#include <functional>

namespace pos {

// Where start-up writes its console lines (the migration's, and notes on unusable installation settings).
// The program writes them to standard output; tests collect them or drop them.
using ConsoleSink = std::function<void(const QString& line)>;

// Writes each line to standard output and flushes it at once.
void stdout_console(const QString& line);
// Drops every line.
void silent_console(const QString& line);

} // namespace pos
