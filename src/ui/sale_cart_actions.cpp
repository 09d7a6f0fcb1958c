// Editing the cart after products were added: removing and re-quantifying lines, clearing, holding the
// cart for later and resuming a held one.
#include "ui/sale_window.h"

namespace pos::ui {

void SaleWindow::hold_sale() { }

void SaleWindow::resume_sale() { }

void SaleWindow::void_cart() { }

void SaleWindow::remove_selected_line() { }

void SaleWindow::edit_selected_qty() { }

} // namespace pos::ui
