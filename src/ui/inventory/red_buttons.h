#pragma once

#include "ui/common/tones.h"

#include <QPushButton>
#include <QString>

namespace pos::ui {

// The removing buttons of the inventory screens ("Delete Selected", "Remove Image", "Remove Selected
// Tier") have their own lighter red in both looks, a shade apart from the theme's danger tone; this is the
// one place that colour is set.
inline QPushButton* make_removing_button(const QString& text)
{
    QPushButton* button = make_button(text, Tone::Danger);
    button->setStyleSheet(QStringLiteral("QPushButton:enabled { background-color: #ef4444; color: white; }"
                                         "QPushButton:enabled:hover { background-color: #dc2626; }"));
    return button;
}

} // namespace pos::ui
