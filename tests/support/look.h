#pragma once

#include <QString>

class QWidget;

namespace pos::test {

// The colours a look really paints a widget with, as Qt resolves the application's style sheet for it
// (object names, properties and the widget's own sheet together), as "#rrggbb". The sheet of `mode` is
// applied for the reading only; the application's sheet is as before afterwards.
QString shown_text_colour(QWidget* widget, const QString& mode = QStringLiteral("dark"));
QString shown_background(QWidget* widget, const QString& mode = QStringLiteral("dark"));

// The text a tooltip shows for `tip`, read as Qt's tooltip reads it (markup rendered when it looks like
// rich text).
QString shown_tooltip(const QString& tip);

} // namespace pos::test
