/*
 * Counts and cuts text by characters instead of UTF-16 units, and turns blank input into an absent
 * value.
 */
#include "core/app/text_cut.h"

#include <QTextBoundaryFinder>

namespace pos {

qsizetype char_count(const QString& text)
{
    qsizetype n = 0;
    // A low surrogate that follows a high one is the second half of a counted character; an
    // unpaired one counts by itself.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!text.at(i).isLowSurrogate() || i == 0 || !text.at(i - 1).isHighSurrogate()) ++n;
    return n;
}

QString left_chars(const QString& text, qsizetype count)
{
    if (count <= 0) return {};
    if (text.size() <= count) return text; // fewer units than allowed: fewer characters too
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0; // the last cluster boundary within the limit
    qsizetype chars = 0;
    qsizetype from = 0;
    for (qsizetype next = clusters.toNextBoundary(); next > 0; next = clusters.toNextBoundary()) {
        chars += char_count(QStringView(text).mid(from, next - from).toString());
        // A cluster that passes the limit is left out whole: with a limit of 2, "a" followed by
        // "e" and a combining accent makes 3 characters, so only "a" is returned.
        if (chars > count) break;
        end = next;
        from = next;
    }
    return text.left(end);
}

std::optional<QString> trimmed_or_absent(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

} // namespace pos
