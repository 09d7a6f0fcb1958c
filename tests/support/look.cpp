/*
 * Reads the colours a style sheet gives a widget by applying the sheet, polishing the widget and
 * asking its palette. The application's sheet is swapped only during the reading.
 */
#include "support/look.h"

#include "services/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QTextDocument>
#include <QWidget>

namespace pos::test {

namespace {

QString read_colour(QWidget* widget, const QString& mode, bool text)
{
    const QString before = qApp->styleSheet();
    if (before != get_stylesheet(mode)) qApp->setStyleSheet(get_stylesheet(mode));
    // Polishing again makes Qt match the rules anew, needed when a property used in a selector has
    // changed since the last time.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    const bool button = qobject_cast<QAbstractButton*>(widget) != nullptr;
    const QPalette::ColorRole role = text ? (button ? QPalette::ButtonText : QPalette::WindowText)
                                          : (button ? QPalette::Button : QPalette::Window);
    // Taken before the old sheet returns, as that changes the palette again.
    const QString name = widget->palette().color(role).name();
    if (qApp->styleSheet() != before) qApp->setStyleSheet(before);
    return name;
}

} // namespace

QString shown_text_colour(QWidget* widget, const QString& mode)
{
    return read_colour(widget, mode, true);
}

QString shown_background(QWidget* widget, const QString& mode)
{
    return read_colour(widget, mode, false);
}

QString shown_tooltip(const QString& tip)
{
    if (!Qt::mightBeRichText(tip)) return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

} // namespace pos::test
