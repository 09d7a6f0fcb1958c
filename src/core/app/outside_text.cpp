/*
 * Prepares outside text for use among the program's own words, either wrapped whole in isolating
 * marks or rebuilt unit by unit without the characters that disturb a line.
 */
#include "core/app/outside_text.h"

namespace pos {

namespace {

bool is_direction_control(char16_t u)
{
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F
        || u == 0x061C;
}

bool is_zero_width(char16_t u)
{
    return (u >= 0x200B && u <= 0x200D) || (u >= 0x2060 && u <= 0x2064) || u == 0xFEFF;
}

bool is_line_break(char16_t u)
{
    return u == '\n' || u == '\r' || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028 || u == 0x2029;
}

} // namespace

QString isolated(const QString& text)
{
    return QChar(0x2068) + text + QChar(0x2069);
}

QString plain_line(const QString& text, bool keep_tabs)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        // In "A\r\nB" the CR is skipped and the LF becomes the space, giving "A B"; a CR on its
        // own still counts as a break.
        if (u == '\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') continue; // CR LF: one break
        // Breaks and tabs are tested before the control range, which includes them and would drop
        // them, joining the words on either side.
        if (is_line_break(u)) {
            out += QLatin1Char(' ');
        } else if (u == '\t') {
            if (keep_tabs) out += QLatin1Char('\t');
        } else if (u < 0x20 || (u >= 0x7F && u <= 0x9F) || is_direction_control(u) || is_zero_width(u)) {
            continue;
        } else {
            out += QChar(u);
        }
    }
    return out;
}

} // namespace pos
