/*
 * Writes a line and its newline as UTF-8 in one call, or drops it.
 */
#include "core/app/console.h"

#include <cstdio>

namespace pos {

void stdout_console(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void silent_console(const QString&) { }

} // namespace pos
