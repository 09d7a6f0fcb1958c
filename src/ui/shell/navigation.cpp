#include "ui/shell/navigation.h"

#include "ui/inventory/inventory_window.h"
#include "ui/purchasing/purchase_orders_window.h"
#include "ui/purchasing/purchase_returns_window.h"
#include "ui/purchasing/suppliers_window.h"
#include "ui/sale/sale_window.h"

namespace pos::ui {

std::vector<NavEntry> navigation_table()
{
    return {
        { QStringLiteral("Sale (POS)"), QStringLiteral("sales.create"),
            [](const User& user, std::function<void()> toggle_sidebar) -> QWidget* {
                return new SaleWindow(user, std::move(toggle_sidebar));
            } },
        { QStringLiteral("Returns"), QStringLiteral("returns.process"), {} },
        { QStringLiteral("Inventory"), QStringLiteral("inventory.view"),
            [](const User& user, std::function<void()>) -> QWidget* { return new InventoryWindow(user); } },
        { QStringLiteral("Barcode Stickers"), QStringLiteral("inventory.manage"), {} },
        { QStringLiteral("Suppliers"), QStringLiteral("suppliers.manage"),
            [](const User& user, std::function<void()>) -> QWidget* { return new SuppliersWindow(user); } },
        { QStringLiteral("Customers"), QStringLiteral("customers.manage"), {} },
        { QStringLiteral("Purchase Orders"), QStringLiteral("purchase_orders.manage"),
            [](const User& user, std::function<void()>) -> QWidget* { return new PurchaseOrdersWindow(user); } },
        { QStringLiteral("Purchase Returns"), QStringLiteral("purchase_returns.manage"),
            [](const User& user, std::function<void()>) -> QWidget* { return new PurchaseReturnsWindow(user); } },
        { QStringLiteral("Expenses"), QStringLiteral("expenses.manage"), {} },
        { QStringLiteral("Reports"), QStringLiteral("reports.view"), {} },
        { QStringLiteral("Store Setup"), QStringLiteral("store.manage"), {} },
        { QStringLiteral("Backup & Restore"), QStringLiteral("backup.manage"), {} },
        { QStringLiteral("Users & Permissions"), QStringLiteral("users.manage"), {} },
    };
}

} // namespace pos::ui
