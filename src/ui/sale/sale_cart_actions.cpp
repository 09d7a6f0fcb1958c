// Editing the cart after products were added: removing and re-quantifying lines, clearing, holding the
// cart for later and resuming a held one.
#include "ui/sale/sale_window.h"

#include "core/db/database.h"
#include "core/sales/held_sales.h"
#include "ui/common/prompts.h"
#include "ui/sale/amount_sale_dialog.h"
#include "ui/sale/hold_sale_dialog.h"
#include "ui/sale/totals_panel.h"

#include <cmath>

namespace pos::ui {

namespace {

constexpr double MIN_EDIT_QTY = 0.001;
constexpr double MAX_EDIT_QTY = 100000.0;
constexpr int EDIT_QTY_DECIMALS = 3;

// The cart line behind the cart table's current row, or -1.
int current_line(const TotalsPanel* totals, size_t cart_size)
{
    const int row = totals->current_row();
    return row >= 0 && size_t(row) < cart_size ? row : -1;
}

} // namespace

void SaleWindow::hold_sale()
{
    if (cart_.empty()) {
        prompts().information(this, QStringLiteral("Empty Cart"), QStringLiteral("Nothing to hold."));
        return;
    }
    const std::optional<QString> label = prompts().get_text(this, QStringLiteral("Hold Sale (Only Save)"),
        QStringLiteral("Label this held sale (e.g. customer name) — optional:"));
    if (!label) return;
    try {
        hold_cart(user_.id, *label, overall_discount_pct_, cart_);
    } catch (const DbError& e) {
        // Nothing was committed, so the cart stays on the screen to be held again or sold.
        prompts().critical(
            this, QStringLiteral("Error"), QStringLiteral("Could not hold sale: %1").arg(e.message()));
        return;
    }
    // Unlike clearing, holding leaves the paid text as it was typed.
    cart_.clear();
    set_overall_discount(0.0);
    refresh_all();
    refresh_tile_stock();
    prompts().information(
        this, QStringLiteral("Sale Held"), QStringLiteral("Saved. Use 'Held Sales' to bring it back."));
}

void SaleWindow::resume_sale()
{
    if (!cart_.empty()
        && !prompts().question(this, QStringLiteral("Cart Not Empty"),
            QStringLiteral("Resuming a held sale will replace your current cart. Continue?"), true))
        return;

    ResumeSaleDialog dialog(this);
    const int result = prompts().exec_dialog(&dialog);
    // Whatever was chosen or deleted there, the tiles show the stock as it is now.
    refresh_tile_stock();
    if (result != QDialog::Accepted) return;
    const std::optional<qint64> id = dialog.selected_held_sale_id();
    if (!id) return;

    std::optional<ResumedSale> resumed;
    try {
        resumed = resume_held_sale(*id);
    } catch (const DbError& e) {
        prompts().critical(
            this, QStringLiteral("Error"), QStringLiteral("Could not resume held sale: %1").arg(e.message()));
        return;
    }
    if (!resumed) {
        // Resumed or deleted elsewhere (another till on this database) after the list was read.
        prompts().information(this, QStringLiteral("Held Sale Gone"),
            QStringLiteral("That held sale no longer exists; it was resumed or deleted meanwhile."));
        return;
    }
    cart_ = std::move(resumed->lines);
    set_overall_discount(resumed->overall_discount_pct);
    refresh_all();
}

void SaleWindow::void_cart()
{
    if (cart_.empty()) return;
    if (!prompts().question(
            this, QStringLiteral("Clear Cart"), QStringLiteral("Clear the entire cart?"), true))
        return;
    cart_.clear();
    set_overall_discount(0.0);
    set_paid_text(QStringLiteral("0"));
    refresh_all();
}

void SaleWindow::remove_selected_line()
{
    const int row = current_line(totals_, cart_.size());
    if (row < 0) return;
    cart_.erase(cart_.begin() + row);
    refresh_all();
}

void SaleWindow::edit_selected_qty()
{
    const int row = current_line(totals_, cart_.size());
    if (row < 0) return;
    const CartLine& line = cart_[size_t(row)];

    double qty = 0.0;
    if (line.product.sell_by_amount) {
        AmountSaleDialog dialog(this, line.product, line.qty);
        if (prompts().exec_dialog(&dialog) != QDialog::Accepted) return;
        qty = dialog.get_data();
    } else {
        const std::optional<double> entered = prompts().get_double(this, QStringLiteral("Edit Quantity"),
            QStringLiteral("Quantity for %1:").arg(line.product.name), line.qty, MIN_EDIT_QTY, MAX_EDIT_QTY,
            EDIT_QTY_DECIMALS);
        if (!entered) return;
        qty = *entered;
    }
    // The dialogs only hand back quantities above 0; anything else would turn the line into a refund.
    if (!std::isfinite(qty) || qty <= 0.0) return;
    cart_[size_t(row)].qty = qty;
    refresh_all();
}

} // namespace pos::ui
