// Administration screens: users and their dialog (add and edit), store setup.
#include "registry.h"

#include "core/db/database.h"
#include "core/db/loaders.h"
#include "ui/admin/store_settings_window.h"
#include "ui/admin/user_dialog.h"
#include "ui/admin/users_window.h"
#include "ui/common/text_table_model.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

using namespace pos;

namespace {

// An inactive user once per run, so the list shows both states.
void add_inactive_user()
{
    // The static lives as long as the process, so a later call returns before it opens a session
    // and the list never gets a second copy of this user.
    static bool added = false;
    if (added) return;
    added = true;
    Session s = get_session();
    // is_active 0 is what marks the row as inactive. The dash is literal text filling pin_hash,
    // not a hash made from a PIN.
    s.insert("users",
        { { "name", QStringLiteral("Bilal (left)") }, { "role", QStringLiteral("cashier") },
            { "pin_hash", QStringLiteral("-") }, { "is_active", 0 } });
    s.commit();
}

void fill_store_profile()
{
    Session s = get_session();
    // Makes sure row 1 exists for the update below. If it is already there, OR IGNORE leaves it
    // untouched, so calling this again does no harm.
    s.exec(QStringLiteral("INSERT OR IGNORE INTO store_settings (id) VALUES (1)"));
    // Writes only the columns named here, and a repeated call writes the same values again.
    s.update("store_settings", 1,
        { { "address", QStringLiteral("14 Liberty Market") }, { "city", QStringLiteral("Lahore") },
            { "country", QStringLiteral("Pakistan") }, { "phone", QStringLiteral("+92 42 3571 2040") },
            { "email", QStringLiteral("hello@cornermarket.pk") },
            { "website", QStringLiteral("cornermarket.pk") },
            { "currency_country", QStringLiteral("Pakistan") }, { "currency_code", QStringLiteral("PKR") },
            { "currency_symbol", QStringLiteral("Rs. ") }, { "scale_enabled", 1 } });
    s.commit();
}

// Each entry gives a name, a size, a function that builds the widget and, where needed, one that
// brings it into the state to be shown. The second casts to the type the first created without a
// check, so the two must change together.
const shots::Registration registration {
    { QStringLiteral("users_window"), { 1000, 560 },
        [](const shots::DemoData& demo) -> QWidget* {
            // The row is committed before the window is constructed, so a list loaded in the
            // constructor can already contain it.
            add_inactive_user();
            return new ui::UsersWindow(demo.admin);
        },
        [](QWidget* w, const shots::DemoData&) {
            auto* users = static_cast<ui::UsersWindow*>(w);
            // Rows count from zero, so this selects the second one.
            users->table()->selectRow(1);
        } },
    { QStringLiteral("user_dialog_add"), { 450, 550 },
        [](const shots::DemoData&) -> QWidget* { return new ui::UserDialog(nullptr); },
        [](QWidget* w, const shots::DemoData&) {
            auto* d = static_cast<ui::UserDialog*>(w);
            // The fields are only filled in; nothing here accepts the dialog, so no such user is
            // stored by this step.
            d->name_edit()->setText(QStringLiteral("Hina Qureshi"));
            d->pin_edit()->setText(QStringLiteral("8642"));
        } },
    { QStringLiteral("user_dialog_edit"), { 450, 550 },
        [](const shots::DemoData& demo) -> QWidget* { return new ui::UserDialog(nullptr, demo.manager); } },
    { QStringLiteral("store_settings_window"), { 1000, 640 },
        [](const shots::DemoData& demo) -> QWidget* {
            fill_store_profile();
            return new ui::StoreSettingsWindow(demo.admin);
        } },
};

} // namespace
