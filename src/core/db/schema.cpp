/*
 * Describes the pos.db layout as data for other code to run: the statements that create tables and
 * indexes, and the values the program puts into columns that an insert leaves out. Nothing here
 * touches a database itself. Each list is built on first use and then stays unchanged, so callers
 * share one copy by reference. server_init_db shows the order the statements need: tables in list
 * order, then the barcode index if products is new, then the lookup indexes. Column defaults are
 * found by table and column name, and can be turned into SQL text for a DEFAULT clause.
 */
#include "core/db/schema.h"

namespace pos {

namespace {

// Wraps a bare column list in the CREATE TABLE statement: for categories the result is "CREATE
// TABLE IF NOT EXISTS categories (", the two column lines, then ")". The body must therefore have
// no outer brackets and no comma after its last column, or the SQL is malformed.
TableDef table(const char* name, const char* body)
{
    // The name pointer is stored as passed, so it must outlive the entry; the string literals used
    // below last as long as the program. The body is copied into the QString. IF NOT EXISTS lets
    // the statement run again on a database that already has the table, which is then left as it
    // is.
    return { name,
        QStringLiteral("CREATE TABLE IF NOT EXISTS ") + QLatin1String(name) + QStringLiteral(" (\n")
            + QString::fromUtf8(body) + QStringLiteral("\n)") };
}

} // namespace

// A column added to a body here reaches only databases where that table is still to be created,
// because an existing table is skipped; older ones need the migration to add it. The record
// readers look columns up by these names, so a column renamed here but not there makes the reader
// throw.
const std::vector<TableDef>& schema_tables()
{
    // A table stands below every table that its REFERENCES clauses name: sales comes after users,
    // shifts and customers, and returns after sales and sale_items. PostgreSQL refuses a foreign
    // key to a table that does not exist yet, so keep this order when adding one.
    // inventory_ledger.reference_id has no REFERENCES clause, so the database does not check what
    // it points to.
    static const std::vector<TableDef> tables = {
        table("categories",
            "id INTEGER PRIMARY KEY,\n"
            "name VARCHAR(100) NOT NULL UNIQUE"),
        table("units",
            "id INTEGER PRIMARY KEY,\n"
            "name VARCHAR(50) NOT NULL UNIQUE,\n"
            "code VARCHAR(10)"),
        table("suppliers",
            "id INTEGER PRIMARY KEY,\n"
            "name VARCHAR(150) NOT NULL,\n"
            "contact_person VARCHAR(100),\n"
            "phone VARCHAR(30),\n"
            "email VARCHAR(100),\n"
            "address VARCHAR(255),\n"
            "is_active BOOLEAN"),
        table("products",
            "id INTEGER PRIMARY KEY,\n"
            "sku VARCHAR(50) NOT NULL UNIQUE,\n"
            "barcode VARCHAR(50),\n"
            "name VARCHAR(150) NOT NULL,\n"
            "category_id INTEGER REFERENCES categories (id),\n"
            "preferred_supplier_id INTEGER REFERENCES suppliers (id),\n"
            "unit_id INTEGER REFERENCES units (id),\n"
            "cost_price FLOAT,\n"
            "sale_price FLOAT NOT NULL,\n"
            "tax_rate FLOAT,\n"
            "discount_percent FLOAT,\n"
            "stock_qty FLOAT,\n"
            "reorder_level FLOAT,\n"
            "image_path VARCHAR(255),\n"
            "is_active BOOLEAN,\n"
            "sell_by_amount BOOLEAN"),
        table("volume_pricing_tiers",
            "id INTEGER PRIMARY KEY,\n"
            "product_id INTEGER NOT NULL REFERENCES products (id),\n"
            "min_qty FLOAT NOT NULL,\n"
            "unit_price FLOAT NOT NULL"),
        table("users",
            "id INTEGER PRIMARY KEY,\n"
            "name VARCHAR(100) NOT NULL,\n"
            "role VARCHAR(20) NOT NULL,\n"
            "pin_hash VARCHAR(200) NOT NULL,\n"
            "is_active BOOLEAN"),
        table("permissions",
            "id INTEGER PRIMARY KEY,\n"
            "code VARCHAR(50) NOT NULL UNIQUE,\n"
            "name VARCHAR(100) NOT NULL,\n"
            "description VARCHAR(255)"),
        table("user_permissions",
            "id INTEGER PRIMARY KEY,\n"
            "user_id INTEGER NOT NULL REFERENCES users (id),\n"
            "permission_id INTEGER NOT NULL REFERENCES permissions (id)"),
        table("purchase_orders",
            "id INTEGER PRIMARY KEY,\n"
            "po_number VARCHAR(30) NOT NULL UNIQUE,\n"
            "supplier_id INTEGER NOT NULL REFERENCES suppliers (id),\n"
            "status VARCHAR(20),\n"
            "order_date DATETIME,\n"
            "expected_date DATETIME,\n"
            "notes TEXT,\n"
            "created_by_id INTEGER REFERENCES users (id),\n"
            "created_at DATETIME"),
        table("purchase_order_items",
            "id INTEGER PRIMARY KEY,\n"
            "po_id INTEGER REFERENCES purchase_orders (id),\n"
            "product_id INTEGER REFERENCES products (id),\n"
            "qty_ordered FLOAT NOT NULL,\n"
            "unit_cost FLOAT NOT NULL,\n"
            "qty_received FLOAT"),
        table("shifts",
            "id INTEGER PRIMARY KEY,\n"
            "cashier_id INTEGER REFERENCES users (id),\n"
            "opening_cash FLOAT,\n"
            "closing_cash FLOAT,\n"
            "opened_at DATETIME,\n"
            "closed_at DATETIME,\n"
            "expected_cash FLOAT"),
        table("customers",
            "id INTEGER PRIMARY KEY,\n"
            "name VARCHAR(150) NOT NULL,\n"
            "phone VARCHAR(30),\n"
            "email VARCHAR(100),\n"
            "address VARCHAR(255),\n"
            "is_active BOOLEAN"),
        table("sales",
            "id INTEGER PRIMARY KEY,\n"
            "invoice_no VARCHAR(30) NOT NULL UNIQUE,\n"
            "cashier_id INTEGER REFERENCES users (id),\n"
            "shift_id INTEGER REFERENCES shifts (id),\n"
            "subtotal FLOAT,\n"
            "tax_total FLOAT,\n"
            "discount_total FLOAT,\n"
            "grand_total FLOAT,\n"
            "payment_status VARCHAR(20),\n"
            "customer_id INTEGER REFERENCES customers (id),\n"
            "customer_name VARCHAR(100),\n"
            "notes TEXT,\n"
            "created_at DATETIME"),
        table("sale_items",
            "id INTEGER PRIMARY KEY,\n"
            "sale_id INTEGER REFERENCES sales (id),\n"
            "product_id INTEGER REFERENCES products (id),\n"
            "qty FLOAT NOT NULL,\n"
            "unit_price FLOAT NOT NULL,\n"
            "tax_amount FLOAT,\n"
            "line_total FLOAT NOT NULL"),
        table("payments",
            "id INTEGER PRIMARY KEY,\n"
            "sale_id INTEGER REFERENCES sales (id),\n"
            "method VARCHAR(20) NOT NULL,\n"
            "amount FLOAT NOT NULL"),
        table("inventory_ledger",
            "id INTEGER PRIMARY KEY,\n"
            "product_id INTEGER REFERENCES products (id),\n"
            "change_qty FLOAT NOT NULL,\n"
            "reason VARCHAR(30) NOT NULL,\n"
            "reference_id INTEGER,\n"
            "notes TEXT,\n"
            "created_at DATETIME"),
        table("returns",
            "id INTEGER PRIMARY KEY,\n"
            "sale_id INTEGER REFERENCES sales (id),\n"
            "sale_item_id INTEGER REFERENCES sale_items (id),\n"
            "product_id INTEGER REFERENCES products (id),\n"
            "qty FLOAT NOT NULL,\n"
            "reason VARCHAR(200),\n"
            "restocked BOOLEAN,\n"
            "created_by_id INTEGER REFERENCES users (id),\n"
            "created_at DATETIME,\n"
            "refund_amount FLOAT,\n"
            "shift_id INTEGER REFERENCES shifts (id)"),
        table("held_sales",
            "id INTEGER PRIMARY KEY,\n"
            "cashier_id INTEGER REFERENCES users (id),\n"
            "label VARCHAR(100),\n"
            "discount_total FLOAT,\n"
            "created_at DATETIME"),
        table("held_sale_items",
            "id INTEGER PRIMARY KEY,\n"
            "held_sale_id INTEGER REFERENCES held_sales (id),\n"
            "product_id INTEGER REFERENCES products (id),\n"
            "qty FLOAT NOT NULL"),
        table("purchase_returns",
            "id INTEGER PRIMARY KEY,\n"
            "supplier_id INTEGER NOT NULL REFERENCES suppliers (id),\n"
            "product_id INTEGER NOT NULL REFERENCES products (id),\n"
            "po_id INTEGER REFERENCES purchase_orders (id),\n"
            "qty FLOAT NOT NULL,\n"
            "unit_cost FLOAT NOT NULL,\n"
            "reason VARCHAR(255),\n"
            "created_by_id INTEGER REFERENCES users (id),\n"
            "created_at DATETIME"),
        table("expense_categories",
            "id INTEGER PRIMARY KEY,\n"
            "name VARCHAR(100) NOT NULL UNIQUE"),
        table("expenses",
            "id INTEGER PRIMARY KEY,\n"
            "category_id INTEGER REFERENCES expense_categories (id),\n"
            "description VARCHAR(255),\n"
            "amount FLOAT NOT NULL,\n"
            "payment_method VARCHAR(20),\n"
            "expense_date DATETIME,\n"
            "notes TEXT,\n"
            "created_by_id INTEGER REFERENCES users (id),\n"
            "created_at DATETIME"),
        table("store_settings",
            "id INTEGER PRIMARY KEY,\n"
            "address VARCHAR(255),\n"
            "city VARCHAR(100),\n"
            "country VARCHAR(100),\n"
            "phone VARCHAR(30),\n"
            "email VARCHAR(100),\n"
            "website VARCHAR(150),\n"
            "receipt_printer_name VARCHAR(255),\n"
            "theme_mode VARCHAR(10),\n"
            "currency_country VARCHAR(100),\n"
            "currency_code VARCHAR(10),\n"
            "currency_symbol VARCHAR(20),\n"
            "scale_enabled BOOLEAN,\n"
            "scale_prefixes VARCHAR(100),\n"
            "scale_item_digits INTEGER,\n"
            "scale_value_digits INTEGER,\n"
            "scale_value_kind VARCHAR(10),\n"
            "scale_value_decimals INTEGER,\n"
            "scale_price_check BOOLEAN,\n"
            "auto_backup_enabled BOOLEAN,\n"
            "auto_backup_folder VARCHAR(1000),\n"
            "auto_backup_keep INTEGER,\n"
            "auto_backup_at_logout BOOLEAN,\n"
            "auto_backup_at_day_start BOOLEAN,\n"
            "auto_backup_last_run_at DATETIME,\n"
            "auto_backup_last_ok_at DATETIME,\n"
            "auto_backup_last_failed_at DATETIME,\n"
            "auto_backup_last_failure TEXT"),
        // One row per user with "backup.manage" for each failed automatic backup, until that user has
        // seen it at a login.
        table("backup_failure_notices",
            "id INTEGER PRIMARY KEY,\n"
            "user_id INTEGER NOT NULL REFERENCES users (id),\n"
            "failed_at DATETIME,\n"
            "reason TEXT"),
        table("cash_movements",
            "id INTEGER PRIMARY KEY,\n"
            "shift_id INTEGER REFERENCES shifts (id),\n"
            "amount FLOAT NOT NULL,\n"
            "reason VARCHAR(200),\n"
            "created_by_id INTEGER REFERENCES users (id),\n"
            "created_at DATETIME"),
    };
    return tables;
}

// NULL barcodes do not collide in a unique index, so many products may have none, but two empty
// strings do. This is kept out of schema_indexes() because that list also runs against existing
// tables. The extern declaration in schema.h gives this constant external linkage; without it, a
// const at namespace scope would be private to this source file.
const char* const PRODUCTS_BARCODE_INDEX
    = "CREATE UNIQUE INDEX IF NOT EXISTS ix_products_barcode ON products (barcode)";

// These run after the tables exist, and against older tables too, so each column named here must
// already be present at that point. An index on a column that the migration adds belongs in
// migrated_column_indexes() instead, since creating it too early would fail.
const std::vector<const char*>& schema_indexes()
{
    // IF NOT EXISTS compares only the index name. Changing the columns of an entry while keeping
    // its name has no effect on a database that already has that index; a changed definition needs
    // a new name. In the two-column entries the order matters: (category_id, name) finds one
    // category and gives its products in name order, but does not help a search by name alone,
    // hence the separate name index.
    static const std::vector<const char*> indexes = {
        "CREATE INDEX IF NOT EXISTS ix_products_name ON products (name)",
        "CREATE INDEX IF NOT EXISTS ix_products_category_name ON products (category_id, name)",
        "CREATE INDEX IF NOT EXISTS ix_volume_pricing_tiers_product ON volume_pricing_tiers (product_id)",
        "CREATE INDEX IF NOT EXISTS ix_user_permissions_user ON user_permissions (user_id)",
        "CREATE INDEX IF NOT EXISTS ix_sale_items_sale ON sale_items (sale_id)",
        "CREATE INDEX IF NOT EXISTS ix_payments_sale ON payments (sale_id)",
        "CREATE INDEX IF NOT EXISTS ix_sales_created_at ON sales (created_at)",
        "CREATE INDEX IF NOT EXISTS ix_inventory_ledger_product ON inventory_ledger (product_id)",
        "CREATE INDEX IF NOT EXISTS ix_held_sale_items_held_sale ON held_sale_items (held_sale_id)",
        "CREATE INDEX IF NOT EXISTS ix_purchase_order_items_po ON purchase_order_items (po_id)",
        "CREATE INDEX IF NOT EXISTS ix_purchase_orders_created_at ON purchase_orders (created_at)",
        "CREATE INDEX IF NOT EXISTS ix_purchase_returns_created_at ON purchase_returns (created_at)",
        "CREATE INDEX IF NOT EXISTS ix_returns_sale ON returns (sale_id)",
        "CREATE INDEX IF NOT EXISTS ix_expenses_expense_date ON expenses (expense_date)",
        "CREATE INDEX IF NOT EXISTS ix_expenses_category ON expenses (category_id)",
        // Reports: each filters its table on one date column.
        "CREATE INDEX IF NOT EXISTS ix_returns_created_at ON returns (created_at)",
        "CREATE INDEX IF NOT EXISTS ix_purchase_orders_order_date ON purchase_orders (order_date)",
        "CREATE INDEX IF NOT EXISTS ix_backup_failure_notices_user ON backup_failure_notices (user_id)",
        // Drawer shifts: a cashier's open shift, and what belongs to one shift.
        "CREATE INDEX IF NOT EXISTS ix_shifts_cashier ON shifts (cashier_id, closed_at)",
        "CREATE INDEX IF NOT EXISTS ix_sales_shift ON sales (shift_id)",
        "CREATE INDEX IF NOT EXISTS ix_cash_movements_shift ON cash_movements (shift_id)",
    };
    return indexes;
}

const std::vector<const char*>& migrated_column_indexes()
{
    // An older returns table may lack shift_id until the migration has run, and creating this
    // index before then would stop with an unknown column.
    static const std::vector<const char*> indexes = {
        "CREATE INDEX IF NOT EXISTS ix_returns_shift ON returns (shift_id)",
    };
    return indexes;
}

// The tables carry no DEFAULT clauses, so an insert that bypasses this list leaves NULL in an
// omitted column, or fails where the column is NOT NULL, as users.role is. The values other than
// "now" equal the member initialisers in records.h, so change both together. A column without an
// entry, such as products.sale_price, has no default to fall back on.
const std::vector<ColumnDefault>& column_defaults()
{
    // Left null on purpose: the real time has to be taken at each insert, whereas a time stored
    // here would be frozen at the first call. It is declared before the list because the list
    // copies it.
    static const QVariant now;
    // The C++ type of each value decides its SQL form: 0.0 is a double and is written as 0.0,
    // while 0 is an int and is written as 0. Flags are given as 1 or 0 rather than true or false,
    // since a bool would reach the text branch of sql_default_literal and come out as 'true'.
    static const std::vector<ColumnDefault> defaults = {
        { "products", "cost_price", 0.0 },
        { "products", "tax_rate", 0.0 },
        { "products", "discount_percent", 0.0 },
        { "products", "stock_qty", 0.0 },
        { "products", "reorder_level", 0.0 },
        { "products", "is_active", 1 },
        { "products", "sell_by_amount", 0 },
        { "users", "role", QStringLiteral("cashier") },
        { "users", "is_active", 1 },
        { "suppliers", "is_active", 1 },
        { "purchase_orders", "status", QStringLiteral("draft") },
        { "purchase_orders", "order_date", now },
        { "purchase_orders", "created_at", now },
        { "purchase_order_items", "qty_received", 0.0 },
        { "shifts", "opening_cash", 0.0 },
        { "shifts", "opened_at", now },
        { "customers", "is_active", 1 },
        { "sales", "subtotal", 0.0 },
        { "sales", "tax_total", 0.0 },
        { "sales", "discount_total", 0.0 },
        { "sales", "grand_total", 0.0 },
        { "sales", "payment_status", QStringLiteral("paid") },
        { "sales", "created_at", now },
        { "sale_items", "tax_amount", 0.0 },
        { "inventory_ledger", "created_at", now },
        { "returns", "restocked", 1 },
        { "returns", "created_at", now },
        { "held_sales", "discount_total", 0.0 },
        { "held_sales", "created_at", now },
        { "purchase_returns", "created_at", now },
        { "expenses", "payment_method", QStringLiteral("cash") },
        { "expenses", "expense_date", now },
        { "expenses", "created_at", now },
        { "store_settings", "theme_mode", QStringLiteral("dark") },
        { "cash_movements", "created_at", now },
        // Barcodes printed by weighing scales: off until Store Setup turns them on.
        { "store_settings", "scale_enabled", 0 },
        { "store_settings", "scale_prefixes", QStringLiteral("20-29") },
        { "store_settings", "scale_item_digits", 5 },
        { "store_settings", "scale_value_digits", 5 },
        { "store_settings", "scale_value_kind", QStringLiteral("weight") },
        { "store_settings", "scale_value_decimals", 3 },
        { "store_settings", "scale_price_check", 0 },
        // Automatic backups: off until a folder is chosen.
        { "store_settings", "auto_backup_enabled", 0 },
        { "store_settings", "auto_backup_keep", 14 },
        { "store_settings", "auto_backup_at_logout", 1 },
        { "store_settings", "auto_backup_at_day_start", 1 },
    };
    return defaults;
}

// Tells two cases apart that callers must not mix up: for shifts.opened_at it returns an entry
// whose value is null, meaning "now", while for shifts.closed_at it returns nullptr, meaning no
// default at all. Names are compared exactly, including case.
const ColumnDefault* column_default(const char* table, const char* column)
{
    // The loop variable has to be a reference: the address returned is that of the entry in the
    // static list, which stays valid after the call and is not the caller's to free. With a copy
    // it would point to a dead local.
    for (const ColumnDefault& d : column_defaults())
        if (qstrcmp(d.table, table) == 0 && qstrcmp(d.column, column) == 0) return &d;
    return nullptr;
}

// Meant for entries with a real value. A null "now" entry would fall into the text branch and give
// '', an empty string rather than a time, so test for null before calling.
QString sql_default_literal(const ColumnDefault& d)
{
    switch (d.value.metaType().id()) {
    case QMetaType::Double:
        // One decimal is enough for the double defaults in the list, which are all 0.0. Anything
        // finer would be rounded, for example 12.34 to 12.3. The decimal separator is a point
        // whatever the system's locale, as SQL needs.
        return QString::number(d.value.toDouble(), 'f', 1);
    case QMetaType::Int:
        return QString::number(d.value.toInt());
    default:
        // The text goes between the quotes unescaped, so a text default must not contain a single
        // quote itself. The value 20-29 becomes '20-29'; without the quotes, SQL would read it as
        // a subtraction.
        return QLatin1Char('\'') + d.value.toString() + QLatin1Char('\'');
    }
}

} // namespace pos
