// The sale screen with a filled cart at the common screen sizes, with and without the sidebar, and the
// sell-by-amount dialog.
#include "registry.h"

#include "core/db/database.h"
#include "core/db/loaders.h"
#include "ui/sale/amount_sale_dialog.h"
#include "ui/sale/payment_panel.h"
#include "ui/sale/sale_window.h"
#include "ui/shell/main_window.h"

#include <QDoubleSpinBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>

using namespace pos;

namespace {

// Shared by the filled and the empty shots; the empty one simply has no fill_cart after it.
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
    // Appends straight to the window's cart, without going through its search or product grid. A
    // product that can't be loaded is skipped, so the cart just comes out one line shorter.
    auto add = [&](qint64 id, double qty) {
        if (auto p = load_product(s, id)) w->cart().emplace_back(*p, qty);
    };
    add(demo.tiered_product_id, 6);
    add(demo.discounted_product_id, 2);
    add(demo.loose_product_id, 0.741);
    // The plain line is the first demo product that is none of the three above. The break keeps it
    // to one line.
    for (qint64 id : demo.product_ids)
        if (id != demo.tiered_product_id && id != demo.discounted_product_id && id != demo.loose_product_id) {
            add(id, 1);
            break;
        }
    // The lines were put into the cart behind the window's back, so it has to be refreshed to show
    // them.
    w->refresh_all();
    w->set_overall_discount(5);
    w->set_paid_text(QStringLiteral("5000"));
}

// Long product names (sorted first, so they open the grid; one a single long word), and enough categories to
// scroll their panel. Added once, for the "sale_window_long_*" shots only: they sort after every other shot
// of the sale screen.
std::vector<qint64> long_name_products()
{
    static std::vector<qint64> ids;
    if (!ids.empty()) return ids;
    static const char* const categories[] = { "Bakery & Fresh Bread", "Frozen Desserts and Ice Cream",
        "Household Cleaning Supplies", "Baby Care", "Pet Food & Accessories", "Stationery", "Spices",
        "Soft Drinks & Juices", "Health and Personal Care", "Imported Chocolates & Sweets" };
    static const char* const names[] = { "Aged Farmhouse Cheddar Cheese Extra Mature Block 500 g",
        "Aloe Vera Moisturising Hand and Body Lotion Family Pack 750 ml",
        "Assorted Premium Dark Chocolate Truffles Gift Box 24 Pieces",
        "Authentic Basmati Rice Extra Long Grain Aged Two Years 5 kg",
        "Automatic Dishwasher Tablets All in One Lemon Fresh 60 Tabs",
        "Avocado and Olive Oil Mayonnaise Squeeze Bottle 400 g", "Antidisestablishmentarianism" };
    Session s = get_session();
    qint64 first_category = 0;
    for (const char* name : categories) {
        const qint64 id = s.insert("categories", { { "name", QString::fromUtf8(name) } });
        if (!first_category) first_category = id;
    }
    const qint64 piece = s.scalar(QStringLiteral("SELECT id FROM units WHERE code = 'pc'")).toLongLong();
    int index = 0;
    for (const char* name : names) {
        ++index;
        ids.push_back(s.insert("products",
            { { "sku", QStringLiteral("LN-%1").arg(index, 3, 10, QLatin1Char('0')) },
                { "barcode", QStringLiteral("77%1").arg(1000000 + index * 104729, 11, 10, QLatin1Char('0')) },
                { "name", QString::fromUtf8(name) }, { "category_id", first_category }, { "unit_id", piece },
                { "cost_price", 900.0 + index * 37 }, { "sale_price", 1249.5 + index * 55 },
                { "tax_rate", 0.0 }, { "discount_percent", 0.0 }, { "stock_qty", 0.0 },
                { "reorder_level", 0.0 }, { "is_active", 1 }, { "sell_by_amount", 0 } }));
    }
    s.commit();
    return ids;
}

// The products must exist before the window is built, so that its grid and category panel can
// include them.
QWidget* long_sale_screen(const shots::DemoData& demo)
{
    long_name_products();
    return new ui::SaleWindow(demo.admin);
}

// Takes a SaleWindow rather than a QWidget so that it serves both the bare sale screen and the one
// inside the main window; the callers do the cast.
void fill_long_cart(ui::SaleWindow* w)
{
    Session s = get_session();
    int qty = 1;
    // qty goes up only when a product loads, giving quantities 1 to 6. At the prices above the
    // lines come to 31244.50, so the 25000 entered below covers only part of the total.
    for (qint64 id : long_name_products())
        if (auto p = load_product(s, id)) w->cart().emplace_back(*p, qty++);
    w->refresh_all();
    w->set_paid_text(QStringLiteral("25000"));
}

// The landing sale screen inside the main window, with the sidebar shown as its menu button does.
QWidget* long_main_window(const shots::DemoData& demo)
{
    long_name_products();
    auto* window = new ui::MainWindow(demo.admin, [] {});
    // Opened on the sale screen before it is shown, as for a cashier, so the window starts at its size.
    window->nav_button(QStringLiteral("Sale (POS)"))->click();
    return window;
}

void fill_long_main_window(QWidget* widget, const shots::DemoData&)
{
    auto* window = static_cast<ui::MainWindow*>(widget);
    // qobject_cast gives null for any other screen, so the button is clicked only if the window
    // didn't open on the sale screen.
    if (!qobject_cast<ui::SaleWindow*>(window->current_screen()))
        window->nav_button(QStringLiteral("Sale (POS)"))->click();
    // toggle_sidebar flips the state, so without this test a sidebar already open would be closed.
    if (window->sidebar()->isHidden()) window->toggle_sidebar();
    // The current screen is fetched again because the click may have replaced it. If it still
    // isn't the sale screen, the cart is left unfilled.
    if (auto* sale = qobject_cast<ui::SaleWindow*>(window->current_screen())) fill_long_cart(sale);
}

// The compact form with its keypad unfolded over the grid.
void fill_long_cart_keypad(QWidget* widget, const shots::DemoData&)
{
    auto* w = static_cast<ui::SaleWindow*>(widget);
    fill_long_cart(w);
    w->payment_panel()->keypad_toggle()->click();
}

} // namespace

const shots::Registration sale_window_shots {
    { QStringLiteral("sale_window_1280x760"), { 1280, 760 }, sale_screen, fill_cart },
    { QStringLiteral("sale_window_1920x1080"), { 1920, 1080 }, sale_screen, fill_cart },
    { QStringLiteral("sale_window_empty"), { 1280, 760 }, sale_screen },
    { QStringLiteral("sale_window_long_1024x768"), { 1024, 768 }, long_sale_screen,
        [](QWidget* w, const shots::DemoData&) { fill_long_cart(static_cast<ui::SaleWindow*>(w)); } },
    { QStringLiteral("sale_window_long_1280x720_sidebar"), { 1280, 720 }, long_main_window,
        fill_long_main_window },
    { QStringLiteral("sale_window_long_1024x768_keypad"), { 1024, 768 }, long_sale_screen,
        fill_long_cart_keypad },
    { QStringLiteral("sale_window_long_1024x768_sidebar"), { 1024, 768 }, long_main_window,
        fill_long_main_window },
    { QStringLiteral("sale_window_long_1366x768"), { 1366, 768 }, long_sale_screen,
        [](QWidget* w, const shots::DemoData&) { fill_long_cart(static_cast<ui::SaleWindow*>(w)); } },
    { QStringLiteral("sale_window_long_1366x768_sidebar"), { 1366, 768 }, long_main_window,
        fill_long_main_window },
    { QStringLiteral("sale_window_long_1920x1080"), { 1920, 1080 }, long_sale_screen,
        [](QWidget* w, const shots::DemoData&) { fill_long_cart(static_cast<ui::SaleWindow*>(w)); } },
    { QStringLiteral("amount_sale_dialog"), { 420, 330 },
        [](const shots::DemoData& demo) -> QWidget* {
            Session s = get_session();
            return new ui::AmountSaleDialog(nullptr, load_product(s, demo.loose_product_id).value());
        },
        [](QWidget* w, const shots::DemoData&) {
            static_cast<ui::AmountSaleDialog*>(w)->amount_box()->setValue(200);
        } },
};
