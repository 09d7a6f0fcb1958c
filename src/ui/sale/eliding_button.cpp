/*
 * Keeps the uncut text apart from the shown one and cuts it anew on each resize, so a widened
 * button gets its letters back.
 */
#include "ui/sale/eliding_button.h"

#include "ui/common/tones.h"

#include <QStyle>
#include <QStyleOptionButton>

namespace pos::ui {

ElidingButton::ElidingButton(const QString& full_text, QWidget* parent)
    : QPushButton(escape_mnemonic(full_text), parent)
    , full_text_(full_text)
{
    setToolTip(plain_tooltip(full_text_));
}

void ElidingButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    fit_text();
}

void ElidingButton::fit_text()
{
    QStyleOptionButton option;
    initStyleOption(&option);
    // The room the style (and the style sheet's padding) leaves for the text.
    const int room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
    const QString shown = fontMetrics().elidedText(full_text_, Qt::ElideRight, std::max(0, room));
    // Escaped only after cutting, so that the cut cannot split a doubled "&" and the room is
    // measured without the escapes.
    const QString text = escape_mnemonic(shown);
    if (text != this->text()) setText(text);
}

} // namespace pos::ui
