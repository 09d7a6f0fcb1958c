// The inventory screen's four tabs for a cashier (view only) and an admin, and the product editor for a
// new product and for a product with tiers and a picture.
#include "registry.h"

#include "core/db/database.h"
#include "core/db/loaders.h"
#include "ui/inventory/inventory_window.h"
#include "ui/inventory/product_dialog.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>

using namespace pos;

namespace {

// The back office beside the 230 px sidebar of a 1024 px wide window.
constexpr QSize AT_1024 { 1024 - 230, 640 };

shots::Shot tab_shot(const char* name, int tab, bool admin, QSize size = { 1100, 640 })
{
    return { QString::fromLatin1(name), size,
        [admin](const shots::DemoData& demo) -> QWidget* {
            return new ui::InventoryWindow(admin ? demo.admin : demo.cashier);
        },
        [tab](QWidget* w, const shots::DemoData&) {
            auto* screen = static_cast<ui::InventoryWindow*>(w);
            screen->tabs()->setCurrentIndex(tab);
            if (tab == 0) screen->products_view()->selectRow(2);
        } };
}

QWidget* edit_dialog(const shots::DemoData& demo)
{
    Session s = get_session();
    return new ui::ProductDialog(nullptr, load_product(s, demo.tiered_product_id).value());
}

} // namespace

const shots::Registration inventory_shots {
    tab_shot("inventory_products_admin", 0, true),
    tab_shot("inventory_categories_admin", 1, true),
    tab_shot("inventory_units_admin", 2, true),
    tab_shot("inventory_low_stock_admin", 3, true),
    tab_shot("inventory_products_cashier", 0, false),
    tab_shot("inventory_products_admin_1024", 0, true, AT_1024),
    tab_shot("inventory_low_stock_admin_1024", 3, true, AT_1024),
    tab_shot("inventory_categories_cashier", 1, false),
    tab_shot("inventory_units_cashier", 2, false),
    tab_shot("inventory_low_stock_cashier", 3, false),
    { QStringLiteral("product_dialog_add"), { 520, 760 },
        [](const shots::DemoData&) -> QWidget* { return new ui::ProductDialog(nullptr); } },
    { QStringLiteral("product_dialog_edit"), { 520, 760 }, edit_dialog },
    // The same editor scrolled down to its picture and tiers.
    { QStringLiteral("product_dialog_edit_tiers"), { 520, 760 }, edit_dialog,
        [](QWidget* w, const shots::DemoData&) {
            auto* d = static_cast<ui::ProductDialog*>(w);
            d->tier_view()->selectRow(1);
            if (auto* area = w->findChild<QScrollArea*>())
                area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
        } },
};
