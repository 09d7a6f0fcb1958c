#pragma once

#include <QString>

class QPlainTextEdit;
class QWidget;

namespace pos::ui {

// A read-only view of a fixed-width printout (a receipt, a Z report): Consolas where installed, otherwise
// another fixed-width face, at `point_size`. Lines never wrap, since wrapping would break the printout's
// columns; a long line scrolls instead.
QPlainTextEdit* make_printout_view(QWidget* parent, const QString& text, int point_size);

} // namespace pos::ui
