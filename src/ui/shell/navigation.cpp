#include "ui/shell/navigation.h"

#include "ui/admin/store_settings_window.h"
#include "ui/admin/users_window.h"
#include "ui/sale/sale_window.h"
#include "ui/stickers/barcode_sticker_window.h"

namespace pos::ui {

std::vector<NavEntry> navigation_table()
{
    return {
        { QStringLiteral("Sale (POS)"), QStringLiteral("sales.create"),
            [](const User& user, std::function<void()> toggle_sidebar) -> QWidget* {
                return new SaleWindow(user, std::move(toggle_sidebar));
            } },
        { QStringLiteral("Returns"), QStringLiteral("returns.process"), {} },
        { QStringLiteral("Inventory"), QStringLiteral("inventory.view"), {} },
        { QStringLiteral("Barcode Stickers"), QStringLiteral("inventory.manage"),
            [](const User& user, std::function<void()>) -> QWidget* { return new BarcodeStickerWindow(user); } },
        { QStringLiteral("Suppliers"), QStringLiteral("suppliers.manage"), {} },
        { QStringLiteral("Customers"), QStringLiteral("customers.manage"), {} },
        { QStringLiteral("Purchase Orders"), QStringLiteral("purchase_orders.manage"), {} },
        { QStringLiteral("Purchase Returns"), QStringLiteral("purchase_returns.manage"), {} },
        { QStringLiteral("Expenses"), QStringLiteral("expenses.manage"), {} },
        { QStringLiteral("Reports"), QStringLiteral("reports.view"), {} },
        { QStringLiteral("Store Setup"), QStringLiteral("store.manage"),
            [](const User& user, std::function<void()>) -> QWidget* { return new StoreSettingsWindow(user); } },
        { QStringLiteral("Backup & Restore"), QStringLiteral("backup.manage"), {} },
        { QStringLiteral("Users & Permissions"), QStringLiteral("users.manage"),
            [](const User& user, std::function<void()>) -> QWidget* { return new UsersWindow(user); } },
    };
}

} // namespace pos::ui
