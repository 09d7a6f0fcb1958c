/*
 * Searches for a text at each position in turn, folding only A-Z, so "É" and "é" stay different.
 */
#include "core/app/text_match.h"

namespace pos {

namespace {

inline char16_t fold(char16_t u)
{
    return (u >= u'A' && u <= u'Z') ? char16_t(u + (u'a' - u'A')) : u;
}

} // namespace

bool contains_folded(const QString& text, const QString& needle)
{
    const qsizetype n = needle.size();
    // An empty needle matches everything, and pin[0] below needs at least one character.
    if (n == 0) return true;
    const auto* hay = reinterpret_cast<const char16_t*>(text.utf16());
    const auto* pin = reinterpret_cast<const char16_t*>(needle.utf16());
    const char16_t first = fold(pin[0]);
    // A needle longer than the text never enters the loop.
    for (qsizetype i = 0; i + n <= text.size(); ++i) {
        if (fold(hay[i]) != first) continue;
        qsizetype j = 1;
        while (j < n && fold(hay[i + j]) == fold(pin[j]))
            ++j;
        if (j == n) return true;
    }
    return false;
}

} // namespace pos
