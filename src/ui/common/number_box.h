#pragma once

#include <QLocale>

class QAbstractSpinBox;

namespace pos::ui {

// Number boxes read and show "." as the decimal mark and no group separators, whatever the system's
// language: the locale of every spin box and number prompt.
QLocale number_box_locale();
void use_plain_numbers(QAbstractSpinBox* box);

} // namespace pos::ui
