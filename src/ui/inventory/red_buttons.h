#pragma once

#include "ui/common/tones.h"

#include <QPushButton>
#include <QString>

namespace pos::ui {

// The removing buttons of the inventory screens ("Delete Selected", "Remove Image", "Remove Selected
// Tier") have the theme's lighter red of removing buttons in both looks, a shade apart from its danger tone.
inline QPushButton* make_removing_button(const QString& text)
{
    return make_button(text, Tone::Remove);
}

} // namespace pos::ui
