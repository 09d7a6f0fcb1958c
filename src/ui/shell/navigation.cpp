/*
 * Defines the table of screens from which the main window builds its sidebar: a label, the
 * permission code needed and a builder for each. The order here is the order of the buttons, and
 * for users other than admins the first permitted entry is also the landing screen. Nothing is
 * constructed when the table is made; a builder creates a new, parentless window on each call, and
 * the main window takes it over by adding it to its content stack.
 */
#include "ui/shell/navigation.h"

#include "ui/admin/backup_window.h"
#include "ui/admin/store_settings_window.h"
#include "ui/admin/users_window.h"
#include "ui/customers/customers_window.h"
#include "ui/expenses/expenses_window.h"
#include "ui/inventory/inventory_window.h"
#include "ui/purchasing/purchase_orders_window.h"
#include "ui/purchasing/purchase_returns_window.h"
#include "ui/purchasing/suppliers_window.h"
#include "ui/reports/reports_window.h"
#include "ui/returns/returns_window.h"
#include "ui/sale/sale_window.h"
#include "ui/stickers/barcode_sticker_window.h"

namespace pos::ui {

namespace {

// A back-office screen is built from the logged-in user alone.
template <typename Window> ScreenBuilder screen()
{
    // The sidebar toggle is accepted to fit ScreenBuilder and ignored. A window used here must be
    // constructible from the user alone.
    return [](const User& user, std::function<void()>) -> QWidget* { return new Window(user); };
}

} // namespace

std::vector<NavEntry> navigation_table()
{
    // Labels also serve as keys in the main window, for the sale screen and the admin landing
    // list, so renaming one here means changing it there too.
    return {
        { QStringLiteral("Sale (POS)"), QStringLiteral("sales.create"),
            [](const User& user, std::function<void()> toggle_sidebar) -> QWidget* {
                // The sidebar is hidden while this screen opens, so it gets the toggle to bring it
                // back.
                return new SaleWindow(user, std::move(toggle_sidebar));
            } },
        { QStringLiteral("Returns"), QStringLiteral("returns.process"), screen<ReturnsWindow>() },
        { QStringLiteral("Inventory"), QStringLiteral("inventory.view"), screen<InventoryWindow>() },
        { QStringLiteral("Barcode Stickers"), QStringLiteral("inventory.manage"),
            screen<BarcodeStickerWindow>() },
        { QStringLiteral("Suppliers"), QStringLiteral("suppliers.manage"), screen<SuppliersWindow>() },
        { QStringLiteral("Customers"), QStringLiteral("customers.manage"), screen<CustomersWindow>() },
        { QStringLiteral("Purchase Orders"), QStringLiteral("purchase_orders.manage"),
            screen<PurchaseOrdersWindow>() },
        { QStringLiteral("Purchase Returns"), QStringLiteral("purchase_returns.manage"),
            screen<PurchaseReturnsWindow>() },
        { QStringLiteral("Expenses"), QStringLiteral("expenses.manage"), screen<ExpensesWindow>() },
        { QStringLiteral("Reports"), QStringLiteral("reports.view"), screen<ReportsWindow>() },
        { QStringLiteral("Store Setup"), QStringLiteral("store.manage"), screen<StoreSettingsWindow>() },
        { QStringLiteral("Backup & Restore"), QStringLiteral("backup.manage"), screen<BackupWindow>() },
        { QStringLiteral("Users & Permissions"), QStringLiteral("users.manage"), screen<UsersWindow>() },
    };
}

} // namespace pos::ui
