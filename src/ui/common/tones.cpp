/*
 * Builds labels, buttons and separators whose look hangs on dynamic properties ("tone", "role",
 * "small"), and prepares texts that Qt would otherwise interpret. The title, hint and caption
 * makers start from make_plain_label, so none of them renders markup. The makers set their
 * properties before the widget is first shown; set_tone and set_text_tone may also run later, so
 * they re-polish the widget.
 */
#include "ui/common/tones.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTextDocument>

namespace pos::ui {

void set_tone(QPushButton* button, Tone tone)
{
    // Indexed by the enumerator's value, so the order must match Tone: Tone::Remove is 4 and picks
    // "remove". A new tone needs its name at the same position, or the index runs past the array.
    static const char* const names[] = { "confirm", "danger", "secondary", "neutral", "remove", "primary" };
    button->setProperty("tone", QString::fromLatin1(names[int(tone)]));
    // Qt does not re-evaluate a style sheet's property selectors when a dynamic property changes;
    // without this pair a button already polished keeps its old look.
    button->style()->unpolish(button);
    button->style()->polish(button);
}

QPushButton* make_button(const QString& text, Tone tone, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    set_tone(b, tone);
    return b;
}

QLabel* make_plain_label(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    return l;
}

QString plain_tooltip(const QString& text)
{
    // Qt reads a tooltip as rich text only when it looks like markup; only then is it escaped, inside a
    // paragraph that keeps blanks and line breaks and still wraps a long text.
    if (!Qt::mightBeRichText(text)) return text;
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped()
        + QStringLiteral("</p>");
}

QLabel* make_title(const QString& text, QWidget* parent)
{
    QLabel* l = make_plain_label(text, parent);
    l->setProperty("role", QStringLiteral("title"));
    return l;
}

QLabel* make_hint(const QString& text, QWidget* parent)
{
    QLabel* l = make_plain_label(text, parent);
    l->setProperty("role", QStringLiteral("hint"));
    l->setWordWrap(true);
    return l;
}

QLabel* make_small_hint(const QString& text, QWidget* parent)
{
    QLabel* l = make_hint(text, parent);
    l->setProperty("small", true);
    return l;
}

void set_text_tone(QLabel* label, const char* tone)
{
    // A label without a tone reads as an empty string, so its first real tone differs and is
    // applied.
    if (label->property("tone").toString() == QLatin1String(tone)) return;
    label->setProperty("tone", QString::fromLatin1(tone));
    label->style()->unpolish(label);
    label->style()->polish(label);
}

QLabel* make_caption(const QString& text, QWidget* parent)
{
    QLabel* l = make_plain_label(text, parent);
    l->setProperty("role", QStringLiteral("caption"));
    return l;
}

QFrame* make_separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setProperty("role", QStringLiteral("separator"));
    line->setFixedHeight(1);
    return line;
}

QString escape_mnemonic(QString text)
{
    // "R&D" becomes "R&&D", which Qt draws as "R&D". The text is taken by value, so the caller's
    // string stays as it was.
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace pos::ui
