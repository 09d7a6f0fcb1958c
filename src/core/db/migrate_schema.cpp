#include "core/db/migrate_schema.h"

#include "core/db/database.h"

#include <QStringList>
#include <cstdio>
#include <sqlite3.h>

namespace pos {

const std::vector<std::pair<const char*, const char*>> DEFAULT_UNITS = { { "Piece", "pc" }, { "Kilogram", "kg" },
    { "Liter", "ltr" }, { "Box", "bx" }, { "Dozen", "dz" }, { "Pack", "pk" }, { "Gram", "g" }, { "Milliliter", "ml" } };

void insert_default_units(Session& s)
{
    for (const auto& [name, code] : DEFAULT_UNITS)
        s.insert("units", { { "name", QString::fromLatin1(name) }, { "code", QString::fromLatin1(code) } });
}

const std::vector<MigrationEntry> MIGRATION_LIST = {
    { "products", "discount_percent", "FLOAT DEFAULT 0.0" },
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
    { "store_settings", "theme_mode", "VARCHAR(10) DEFAULT 'dark'" },
    { "store_settings", "currency_country", "VARCHAR(100)" },
    { "store_settings", "currency_code", "VARCHAR(10)" },
    { "store_settings", "currency_symbol", "VARCHAR(20)" },
    { "products", "sell_by_amount", "BOOLEAN DEFAULT 0" },
};

namespace {

void console_line(const QString& line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

bool column_exists(sqlite3* db, const char* table, const char* column)
{
    const QByteArray sql = QByteArray("PRAGMA table_info(") + table + ")";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) throw DbError(sqlite3_errmsg(db));
    bool found = false;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const char* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        if (name && qstrcmp(name, column) == 0) found = true;
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) throw DbError(sqlite3_errmsg(db));
    return found;
}

} // namespace

void seed_default_units()
{
    Session s = get_session();
    if (s.scalar(QStringLiteral("SELECT COUNT(*) FROM units")).toLongLong() > 0) return;
    insert_default_units(s);
    s.commit();
    console_line(QStringLiteral("Seeded default units: Piece, Kilogram, Liter, Box, Dozen, Pack, Gram, Milliliter"));
}

void migrate_schema()
{
    init_db();
    seed_default_units();

    sqlite3* db = open_direct_connection(DB_PATH());
    QStringList added;
    try {
        exec_direct(db, "BEGIN");
        for (const MigrationEntry& e : MIGRATION_LIST) {
            if (column_exists(db, e.table, e.column)) continue;
            const QByteArray sql = QByteArray("ALTER TABLE ") + e.table + " ADD COLUMN " + e.column + " " + e.type;
            exec_direct(db, sql.constData());
            added << QString::fromLatin1(e.table) + QLatin1Char('.') + QString::fromLatin1(e.column);
        }
        exec_direct(db, "COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
        throw;
    }
    sqlite3_close_v2(db);
    // Pooled connections may hold statements prepared against the old table layout.
    close_all_connections();

    if (added.isEmpty())
        console_line(QStringLiteral("No columns needed adding — database already up to date."));
    else
        console_line(QStringLiteral("Added columns: ") + added.join(QStringLiteral(", ")));
}

} // namespace pos
