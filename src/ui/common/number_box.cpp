/*
 * Starts from the C locale for its decimal point, then has group separators neither written nor
 * accepted.
 */
#include "ui/common/number_box.h"

#include <QAbstractSpinBox>

namespace pos::ui {

QLocale number_box_locale()
{
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

void use_plain_numbers(QAbstractSpinBox* box)
{
    box->setLocale(number_box_locale());
}

} // namespace pos::ui
