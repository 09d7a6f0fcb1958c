#include "core/app/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace pos {

QString fmt_general(double value)
{
    if (!std::isfinite(value)) return QStringLiteral("0");
    if (value == 0.0) return QStringLiteral("0"); // -0.0 too
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", value);
    return QString::fromLatin1(buf);
}

QString fixed_decimals(double value, int decimals)
{
    // Large enough for any finite double in fixed notation.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return QString::fromLatin1(buf);
}

double round_half_even(double value, int decimals)
{
    if (!std::isfinite(value)) return value;
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return std::strtod(buf, nullptr);
}

QString trim_trailing_zeros(QString text)
{
    if (!text.contains(QLatin1Char('.'))) return text;
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    return text;
}

QString capitalized(const QString& word)
{
    if (word.isEmpty()) return word;
    return word.left(1).toUpper() + word.mid(1).toLower();
}

} // namespace pos
