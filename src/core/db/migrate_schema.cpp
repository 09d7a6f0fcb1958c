/*
 * Brings an existing database up to the current set of columns and fills an empty units table.
 * migrate_schema drives it: init_db runs first, the units are seeded, then MIGRATION_LIST is
 * walked against either the SQLite file or the server, adding each column its table lacks. Both
 * ways add the columns in a single transaction, so a failure part way does not leave half of them
 * behind. Columns already present are skipped, so a second run adds none.
 */
#include "core/db/migrate_schema.h"

#include "core/db/connection.h"
#include "core/db/schema.h"
#include "core/db/server_schema.h"

#include <QStringList>
#include <sqlite3.h>

namespace pos {

const std::vector<std::pair<const char*, const char*>> DEFAULT_UNITS
    = { { "Piece", "pc" }, { "Kilogram", "kg" }, { "Liter", "ltr" }, { "Box", "bx" }, { "Dozen", "dz" },
          { "Pack", "pk" }, { "Gram", "g" }, { "Milliliter", "ml" } };

// Inserts without looking for units already there; the caller must know that the table is empty,
// as seed_default_units does.
void insert_default_units(Session& s)
{
    for (const auto& [name, code] : DEFAULT_UNITS)
        s.insert("units", { { "name", QString::fromLatin1(name) }, { "code", QString::fromLatin1(code) } });
}

// An entry marked true must have a default that column_default can find. The others are added
// without a DEFAULT clause, so rows that existed before read NULL there, and the record readers
// have to cope with that.
const std::vector<MigrationEntry> MIGRATION_LIST = {
    { "products", "discount_percent", "FLOAT", true },
    { "products", "image_path", "VARCHAR(255)" },
    { "products", "unit_id", "INTEGER" },
    { "sales", "customer_name", "VARCHAR(100)" },
    { "sales", "customer_id", "INTEGER" },
    { "sales", "notes", "TEXT" },
    { "store_settings", "city", "VARCHAR(100)" },
    { "store_settings", "country", "VARCHAR(100)" },
    { "store_settings", "receipt_printer_name", "VARCHAR(255)" },
    { "returns", "sale_item_id", "INTEGER" },
    { "returns", "created_by_id", "INTEGER" },
    { "store_settings", "theme_mode", "VARCHAR(10)", true },
    { "store_settings", "currency_country", "VARCHAR(100)" },
    { "store_settings", "currency_code", "VARCHAR(10)" },
    { "store_settings", "currency_symbol", "VARCHAR(20)" },
    { "products", "sell_by_amount", "BOOLEAN", true },
    { "returns", "refund_amount", "FLOAT" },
    { "returns", "shift_id", "INTEGER" },
    { "shifts", "expected_cash", "FLOAT" },
    { "store_settings", "scale_enabled", "BOOLEAN", true },
    { "store_settings", "scale_prefixes", "VARCHAR(100)", true },
    { "store_settings", "scale_item_digits", "INTEGER", true },
    { "store_settings", "scale_value_digits", "INTEGER", true },
    { "store_settings", "scale_value_kind", "VARCHAR(10)", true },
    { "store_settings", "scale_value_decimals", "INTEGER", true },
    { "store_settings", "scale_price_check", "BOOLEAN", true },
    { "store_settings", "auto_backup_enabled", "BOOLEAN", true },
    { "store_settings", "auto_backup_folder", "VARCHAR(1000)" },
    { "store_settings", "auto_backup_keep", "INTEGER", true },
    { "store_settings", "auto_backup_at_logout", "BOOLEAN", true },
    { "store_settings", "auto_backup_at_day_start", "BOOLEAN", true },
    { "store_settings", "auto_backup_last_run_at", "DATETIME" },
    { "store_settings", "auto_backup_last_ok_at", "DATETIME" },
    { "store_settings", "auto_backup_last_failed_at", "DATETIME" },
    { "store_settings", "auto_backup_last_failure", "TEXT" },
};

QString migration_sql_type(const MigrationEntry& e)
{
    QString type = QString::fromLatin1(e.type);
    if (e.with_default) {
        const ColumnDefault* d = column_default(e.table, e.column);
        // Q_ASSERT is compiled out of release builds, so the test below still guards the
        // dereference; a marked entry without a default then gets its bare type.
        Q_ASSERT(d);
        if (d) type += QStringLiteral(" DEFAULT ") + sql_default_literal(*d);
    }
    return type;
}

namespace {

bool column_exists(sqlite3* db, const char* table, const char* column)
{
    const QByteArray sql = QByteArray("PRAGMA table_info(") + table + ")";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        throw DbError(sqlite3_errmsg(db));
    bool found = false;
    int rc;
    // Reads on to the end even after a match, so that rc finishes as SQLITE_DONE and any other
    // value means a real error.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const char* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        if (name && qstrcmp(name, column) == 0) found = true;
    }
    // Finalized before the check below, so the statement is released when that check throws as
    // well.
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) throw DbError(sqlite3_errmsg(db));
    return found;
}

} // namespace

void seed_default_units(const ConsoleSink& console)
{
    Session s = get_session();
    // A single row of any kind stops the seeding, so the defaults are never mixed into a list the
    // shop already has.
    if (s.scalar(QStringLiteral("SELECT COUNT(*) FROM units")).toLongLong() > 0) return;
    insert_default_units(s);
    s.commit();
    // The names are written out by hand here; a change to DEFAULT_UNITS has to be repeated in this
    // text.
    console(
        QStringLiteral("Seeded default units: Piece, Kilogram, Liter, Box, Dozen, Pack, Gram, Milliliter"));
}

namespace {

// The migration on the server: one transaction in a session, under the schema's lock.
QStringList migrate_server_schema()
{
    QStringList added;
    Session s = get_session();
    // Taken before the columns are looked up: two tills migrating at once could otherwise both
    // find a column missing, and the second ALTER TABLE would fail.
    s.write_lock("schema");
    for (const MigrationEntry& e : MIGRATION_LIST) {
        if (server_column_exists(s, e.table, e.column)) continue;
        s.exec(QStringLiteral("ALTER TABLE ") + QLatin1String(e.table) + QStringLiteral(" ADD COLUMN ")
            + QLatin1String(e.column) + QLatin1Char(' ') + server_column_type(migration_sql_type(e)));
        added << QString::fromLatin1(e.table) + QLatin1Char('.') + QString::fromLatin1(e.column);
    }
    s.commit();
    return added;
}

// Works on a direct connection of its own instead of a pooled session, so it must close the handle
// itself on both the normal and the failing path.
QStringList migrate_sqlite_schema()
{
    sqlite3* db = open_direct_connection(DB_PATH());
    QStringList added;
    try {
        exec_direct(db, "BEGIN");
        for (const MigrationEntry& e : MIGRATION_LIST) {
            if (column_exists(db, e.table, e.column)) continue;
            // For products.unit_id this gives "ALTER TABLE products ADD COLUMN unit_id INTEGER".
            const QByteArray sql = QByteArray("ALTER TABLE ") + e.table + " ADD COLUMN " + e.column + " "
                + migration_sql_type(e).toUtf8();
            exec_direct(db, sql.constData());
            added << QString::fromLatin1(e.table) + QLatin1Char('.') + QString::fromLatin1(e.column);
        }
        // Runs after the loop because an index may need a column added just above. It runs even
        // when no column was missing, so each statement has to accept an index that already
        // exists.
        for (const char* index : migrated_column_indexes())
            exec_direct(db, index);
        exec_direct(db, "COMMIT");
    } catch (...) {
        // The result is ignored on purpose: if BEGIN itself failed there is nothing to roll back,
        // and the first error is the one to pass on.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
        throw;
    }
    sqlite3_close_v2(db);
    return added;
}

} // namespace

void migrate_schema(const ConsoleSink& console)
{
    // Must come first: seeding counts the rows of units, and ALTER TABLE needs its tables to
    // exist.
    init_db();
    seed_default_units(console);

    const QStringList added
        = database_backend() == DatabaseBackend::Sqlite ? migrate_sqlite_schema() : migrate_server_schema();
    // Pooled connections may hold statements prepared against the old table layout.
    close_all_connections();

    if (added.isEmpty())
        console(QStringLiteral("No columns needed adding — database already up to date."));
    else
        console(QStringLiteral("Added columns: ") + added.join(QStringLiteral(", ")));
}

} // namespace pos
