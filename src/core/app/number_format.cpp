#include "core/app/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace pos {

namespace {

// std::to_chars never reads the C library's locale (printf does: under de_DE it writes "2,5").
std::string fixed_text(double value, int decimals)
{
    // Large enough for any finite double in fixed notation with the decimals asked for.
    std::string buf(size_t(330 + std::max(decimals, 0)), '\0');
    const auto [end, ec]
        = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, decimals);
    if (ec != std::errc {}) return "0";
    buf.resize(size_t(end - buf.data()));
    return buf;
}

} // namespace

QString fmt_general(double value)
{
    if (!std::isfinite(value)) return QStringLiteral("0");
    if (value == 0.0) return QStringLiteral("0"); // -0.0 too
    char buf[64];
    // As %g: six significant digits, exponent form outside 1e-4 .. 1e6.
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
    if (ec != std::errc {}) return QStringLiteral("0");
    return QString::fromLatin1(buf, end - buf);
}

QString fixed_decimals(double value, int decimals)
{
    if (!std::isfinite(value))
        return QString::fromLatin1(std::isnan(value) ? "nan" : value < 0 ? "-inf" : "inf");
    return QString::fromStdString(fixed_text(value, decimals));
}

double round_half_even(double value, int decimals)
{
    if (!std::isfinite(value)) return value;
    const std::string text = fixed_text(value, decimals);
    double out = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), out);
    return out;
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
