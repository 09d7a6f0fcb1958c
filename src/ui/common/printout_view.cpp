/*
 * Builds a plain-text widget, handed to its parent, in a font found through a list of fixed-width
 * families.
 */
#include "ui/common/printout_view.h"

#include <QFont>
#include <QPlainTextEdit>

namespace pos::ui {

QPlainTextEdit* make_printout_view(QWidget* parent, const QString& text, int point_size)
{
    auto* view = new QPlainTextEdit(parent);
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font;
    font.setFamilies(
        { QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace") });
    // The hint and the fixed pitch guide Qt's font matching when none of the named families is
    // installed.
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPointSize(point_size);
    view->setFont(font);
    view->setPlainText(text);
    return view;
}

} // namespace pos::ui
