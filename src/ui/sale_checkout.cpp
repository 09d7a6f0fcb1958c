// Checkout on the sale screen: validating, recording the sale, the receipt, and resetting for the next
// customer.
#include "ui/sale_window.h"

namespace pos::ui {

void SaleWindow::complete_and_preview() { }

void SaleWindow::print_and_enter() { }

void SaleWindow::split_payment_checkout() { }

bool SaleWindow::_validate_before_checkout() { return false; }

std::optional<QString> SaleWindow::_write_sale(const std::vector<PaymentPair>&, double, double) { return std::nullopt; }

std::optional<SaleWindow::CheckoutResult> SaleWindow::_single_tender_checkout() { return std::nullopt; }

void SaleWindow::_finish_and_reset() { }

} // namespace pos::ui
