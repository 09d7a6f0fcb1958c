#include "core/app/number_format.h"

#include <cmath>
#include <cstdio>

namespace pos {

QString fmt_general(double value)
{
    if (!std::isfinite(value)) return QStringLiteral("0");
    if (value == 0.0) return QStringLiteral("0"); // -0.0 too
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", value);
    return QString::fromLatin1(buf);
}

} // namespace pos
