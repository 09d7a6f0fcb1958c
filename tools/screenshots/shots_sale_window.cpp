// The sale screen with a filled cart at the two common screen sizes, and the sell-by-amount dialog.
#include "registry.h"

#include "core/db/database.h"
#include "core/db/loaders.h"
#include "ui/sale/amount_sale_dialog.h"
#include "ui/sale/payment_panel.h"
#include "ui/sale/sale_window.h"

#include <QDoubleSpinBox>
#include <QLineEdit>

using namespace pos;

namespace {

QWidget* sale_screen(const shots::DemoData& demo)
{
    return new ui::SaleWindow(demo.admin);
}

// A cart as a cashier builds it: a tiered line over its tier, a discounted line, a loose line by amount
// and a plain one, with a little overall discount and the cash handed over typed in.
void fill_cart(QWidget* widget, const shots::DemoData& demo)
{
    auto* w = static_cast<ui::SaleWindow*>(widget);
    Session s = get_session();
    auto add = [&](qint64 id, double qty) {
        if (auto p = load_product(s, id)) w->cart().emplace_back(*p, qty);
    };
    add(demo.tiered_product_id, 6);
    add(demo.discounted_product_id, 2);
    add(demo.loose_product_id, 0.741);
    for (qint64 id : demo.product_ids)
        if (id != demo.tiered_product_id && id != demo.discounted_product_id && id != demo.loose_product_id) {
            add(id, 1);
            break;
        }
    w->refresh_all();
    w->set_overall_discount(5);
    w->set_paid_text(QStringLiteral("5000"));
}

} // namespace

const shots::Registration sale_window_shots {
    { QStringLiteral("sale_window_1280x760"), { 1280, 760 }, sale_screen, fill_cart },
    { QStringLiteral("sale_window_1920x1080"), { 1920, 1080 }, sale_screen, fill_cart },
    { QStringLiteral("sale_window_empty"), { 1280, 760 }, sale_screen },
    { QStringLiteral("amount_sale_dialog"), { 420, 330 },
        [](const shots::DemoData& demo) -> QWidget* {
            Session s = get_session();
            return new ui::AmountSaleDialog(nullptr, load_product(s, demo.loose_product_id).value());
        },
        [](QWidget* w, const shots::DemoData&) {
            static_cast<ui::AmountSaleDialog*>(w)->amount_box()->setValue(200);
        } },
};
