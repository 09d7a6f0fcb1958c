/*
 * Brings the database to a usable state at startup and fills an empty one with its first accounts
 * and records. prepare_database() runs the steps in a fixed order: tables, migration, permissions,
 * first-run data, then the admin's permissions. Its result tells the caller whether accounts were
 * created. The notice reads the same installation settings as the account creation, so both use
 * the same PINs.
 */
#include "core/app/startup.h"

#include "core/app/installation.h"
#include "core/db/database.h"
#include "core/db/loaders.h"
#include "core/db/migrate_schema.h"
#include "core/users/auth.h"
#include "core/users/permissions.h"

namespace pos {

bool ensure_first_run_data(const ConsoleSink& console)
{
    Session s = get_session();
    // One existing user, active or not, is enough to skip everything below, so later starts never
    // add these accounts again.
    if (s.scalar(QStringLiteral("SELECT COUNT(*) FROM users")).toLongLong() > 0) return false;
    for (const QString& line : installation_settings().refused)
        console(line);

    User admin { 0, QStringLiteral("Admin"), QStringLiteral("admin"), hash_pin(DEFAULT_ADMIN_PIN()), true };
    admin.id = s.insert("users",
        { { "name", admin.name }, { "role", admin.role }, { "pin_hash", admin.pin_hash },
            { "is_active", 1 } });
    User cashier { 0, QStringLiteral("Cashier"), QStringLiteral("cashier"), hash_pin(DEFAULT_CASHIER_PIN()),
        true };
    cashier.id = s.insert("users",
        { { "name", cashier.name }, { "role", cashier.role }, { "pin_hash", cashier.pin_hash },
            { "is_active", 1 } });

    // The grants come after the inserts because the users carry id 0 until the insert returns the
    // real one.
    grant_role_template(s, admin, QStringLiteral("admin"));
    grant_role_template(s, cashier, QStringLiteral("cashier"));

    // A table name cannot be a bound parameter, so it is joined into the SQL; the callers below
    // pass only fixed names.
    auto empty = [&](const char* table) {
        return s.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toLongLong() == 0;
    };
    // Each table is checked by itself, since it may already hold rows although there are no users.
    if (empty("customers"))
        s.insert("customers", { { "name", QStringLiteral("Walk-in Customer") }, { "is_active", 1 } });
    if (empty("suppliers"))
        s.insert("suppliers", { { "name", QStringLiteral("Default Supplier") }, { "is_active", 1 } });
    if (empty("categories")) s.insert("categories", { { "name", QStringLiteral("General") } });
    if (empty("units")) insert_default_units(s);
    s.commit();
    return true;
}

bool prepare_database(const ConsoleSink& console)
{
    // Held until the function returns, so it covers every step below.
    const StartupLock two_tills_at_once;
    init_db();
    migrate_schema(console);
    seed_permissions();
    const bool first_run = ensure_first_run_data(console);
    // Runs last so that an admin account created just above already exists.
    sync_admin_permissions();
    return first_run;
}

QString first_run_notice()
{
    // The list is fixed: it names the customer, supplier, category and units even when they already existed.
    return QStringLiteral("Your store has been set up with:\n\n"
                          "  • Admin account — PIN: %1\n"
                          "  • Cashier account — PIN: %2\n"
                          "  • Walk-in Customer\n"
                          "  • Default Supplier\n"
                          "  • General category\n"
                          "  • Common units (Piece, Kilogram, Liter, Box, Dozen, Pack, Gram, Milliliter)\n\n"
                          "Please log in and set permanent PINs under Users & Permissions.")
        .arg(DEFAULT_ADMIN_PIN(), DEFAULT_CASHIER_PIN());
}

} // namespace pos
