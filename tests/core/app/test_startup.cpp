/*
 * Runs prepare_database() against different starting points and checks what it leaves behind: an
 * empty folder, an already prepared database, early databases built by hand, configured PINs and
 * files that are no database. A typical test sets up a temporary application, writes its starting
 * state, calls prepare_capturing() and then compares console lines, schema and rows. The starting
 * state must be in place before that call, since first-run rows are created only once. Tests that
 * need a pos.db file or SQLite's own catalogue are skipped on a server.
 */
#include "core/app/app_paths.h"
#include "core/app/startup.h"
#include "core/db/database.h"
#include "core/db/migrate_schema.h"
#include "core/users/auth.h"
#include "core/users/permissions.h"
#include "support/app_fixture.h"
#include "support/seed.h"
#include "support/server_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QtTest>
#include <cstdio>
#include <sqlite3.h>
#include <unistd.h>

using namespace pos;

namespace {

// Runs prepare_database() and returns its console lines.
QStringList prepare_capturing(bool* first_run = nullptr)
{
    // The callback appends to this local list, so the lines keep the order in which they were
    // reported.
    QStringList lines;
    const bool first = prepare_database([&](const QString& line) { lines << line; });
    if (first_run) *first_run = first;
    return lines;
}

// The tables as they must be declared: "name type notnull pk" per column, in order.
const QMap<QString, QStringList>& reference_schema()
{
    // Built once, on first use. "id INTEGER 0 1" reads: column id, type INTEGER, not declared NOT
    // NULL, first column of the primary key. A column added to the schema has to be added here at
    // the same position, because the lists are compared in order.
    static const QMap<QString, QStringList> ref = {
        { "categories", { "id INTEGER 0 1", "name VARCHAR(100) 1 0" } },
        { "units", { "id INTEGER 0 1", "name VARCHAR(50) 1 0", "code VARCHAR(10) 0 0" } },
        { "products",
            { "id INTEGER 0 1", "sku VARCHAR(50) 1 0", "barcode VARCHAR(50) 0 0", "name VARCHAR(150) 1 0",
                "category_id INTEGER 0 0", "preferred_supplier_id INTEGER 0 0", "unit_id INTEGER 0 0",
                "cost_price FLOAT 0 0", "sale_price FLOAT 1 0", "tax_rate FLOAT 0 0",
                "discount_percent FLOAT 0 0", "stock_qty FLOAT 0 0", "reorder_level FLOAT 0 0",
                "image_path VARCHAR(255) 0 0", "is_active BOOLEAN 0 0", "sell_by_amount BOOLEAN 0 0" } },
        { "volume_pricing_tiers",
            { "id INTEGER 0 1", "product_id INTEGER 1 0", "min_qty FLOAT 1 0", "unit_price FLOAT 1 0" } },
        { "users",
            { "id INTEGER 0 1", "name VARCHAR(100) 1 0", "role VARCHAR(20) 1 0", "pin_hash VARCHAR(200) 1 0",
                "is_active BOOLEAN 0 0" } },
        { "permissions",
            { "id INTEGER 0 1", "code VARCHAR(50) 1 0", "name VARCHAR(100) 1 0",
                "description VARCHAR(255) 0 0" } },
        { "user_permissions", { "id INTEGER 0 1", "user_id INTEGER 1 0", "permission_id INTEGER 1 0" } },
        { "suppliers",
            { "id INTEGER 0 1", "name VARCHAR(150) 1 0", "contact_person VARCHAR(100) 0 0",
                "phone VARCHAR(30) 0 0", "email VARCHAR(100) 0 0", "address VARCHAR(255) 0 0",
                "is_active BOOLEAN 0 0" } },
        { "purchase_orders",
            { "id INTEGER 0 1", "po_number VARCHAR(30) 1 0", "supplier_id INTEGER 1 0",
                "status VARCHAR(20) 0 0", "order_date DATETIME 0 0", "expected_date DATETIME 0 0",
                "notes TEXT 0 0", "created_by_id INTEGER 0 0", "created_at DATETIME 0 0" } },
        { "purchase_order_items",
            { "id INTEGER 0 1", "po_id INTEGER 0 0", "product_id INTEGER 0 0", "qty_ordered FLOAT 1 0",
                "unit_cost FLOAT 1 0", "qty_received FLOAT 0 0" } },
        { "shifts",
            { "id INTEGER 0 1", "cashier_id INTEGER 0 0", "opening_cash FLOAT 0 0", "closing_cash FLOAT 0 0",
                "opened_at DATETIME 0 0", "closed_at DATETIME 0 0", "expected_cash FLOAT 0 0" } },
        { "customers",
            { "id INTEGER 0 1", "name VARCHAR(150) 1 0", "phone VARCHAR(30) 0 0", "email VARCHAR(100) 0 0",
                "address VARCHAR(255) 0 0", "is_active BOOLEAN 0 0" } },
        { "sales",
            { "id INTEGER 0 1", "invoice_no VARCHAR(30) 1 0", "cashier_id INTEGER 0 0",
                "shift_id INTEGER 0 0", "subtotal FLOAT 0 0", "tax_total FLOAT 0 0",
                "discount_total FLOAT 0 0", "grand_total FLOAT 0 0", "payment_status VARCHAR(20) 0 0",
                "customer_id INTEGER 0 0", "customer_name VARCHAR(100) 0 0", "notes TEXT 0 0",
                "created_at DATETIME 0 0" } },
        { "sale_items",
            { "id INTEGER 0 1", "sale_id INTEGER 0 0", "product_id INTEGER 0 0", "qty FLOAT 1 0",
                "unit_price FLOAT 1 0", "tax_amount FLOAT 0 0", "line_total FLOAT 1 0" } },
        { "payments",
            { "id INTEGER 0 1", "sale_id INTEGER 0 0", "method VARCHAR(20) 1 0", "amount FLOAT 1 0" } },
        { "inventory_ledger",
            { "id INTEGER 0 1", "product_id INTEGER 0 0", "change_qty FLOAT 1 0", "reason VARCHAR(30) 1 0",
                "reference_id INTEGER 0 0", "notes TEXT 0 0", "created_at DATETIME 0 0" } },
        { "returns",
            { "id INTEGER 0 1", "sale_id INTEGER 0 0", "sale_item_id INTEGER 0 0", "product_id INTEGER 0 0",
                "qty FLOAT 1 0", "reason VARCHAR(200) 0 0", "restocked BOOLEAN 0 0",
                "created_by_id INTEGER 0 0", "created_at DATETIME 0 0", "refund_amount FLOAT 0 0",
                "shift_id INTEGER 0 0" } },
        { "held_sales",
            { "id INTEGER 0 1", "cashier_id INTEGER 0 0", "label VARCHAR(100) 0 0",
                "discount_total FLOAT 0 0", "created_at DATETIME 0 0" } },
        { "held_sale_items",
            { "id INTEGER 0 1", "held_sale_id INTEGER 0 0", "product_id INTEGER 0 0", "qty FLOAT 1 0" } },
        { "purchase_returns",
            { "id INTEGER 0 1", "supplier_id INTEGER 1 0", "product_id INTEGER 1 0", "po_id INTEGER 0 0",
                "qty FLOAT 1 0", "unit_cost FLOAT 1 0", "reason VARCHAR(255) 0 0",
                "created_by_id INTEGER 0 0", "created_at DATETIME 0 0" } },
        { "expense_categories", { "id INTEGER 0 1", "name VARCHAR(100) 1 0" } },
        { "expenses",
            { "id INTEGER 0 1", "category_id INTEGER 0 0", "description VARCHAR(255) 0 0", "amount FLOAT 1 0",
                "payment_method VARCHAR(20) 0 0", "expense_date DATETIME 0 0", "notes TEXT 0 0",
                "created_by_id INTEGER 0 0", "created_at DATETIME 0 0" } },
        { "store_settings",
            { "id INTEGER 0 1", "address VARCHAR(255) 0 0", "city VARCHAR(100) 0 0",
                "country VARCHAR(100) 0 0", "phone VARCHAR(30) 0 0", "email VARCHAR(100) 0 0",
                "website VARCHAR(150) 0 0", "receipt_printer_name VARCHAR(255) 0 0",
                "theme_mode VARCHAR(10) 0 0", "currency_country VARCHAR(100) 0 0",
                "currency_code VARCHAR(10) 0 0", "currency_symbol VARCHAR(20) 0 0",
                "scale_enabled BOOLEAN 0 0", "scale_prefixes VARCHAR(100) 0 0",
                "scale_item_digits INTEGER 0 0", "scale_value_digits INTEGER 0 0",
                "scale_value_kind VARCHAR(10) 0 0", "scale_value_decimals INTEGER 0 0",
                "scale_price_check BOOLEAN 0 0", "auto_backup_enabled BOOLEAN 0 0",
                "auto_backup_folder VARCHAR(1000) 0 0", "auto_backup_keep INTEGER 0 0",
                "auto_backup_at_logout BOOLEAN 0 0", "auto_backup_at_day_start BOOLEAN 0 0",
                "auto_backup_last_run_at DATETIME 0 0", "auto_backup_last_ok_at DATETIME 0 0",
                "auto_backup_last_failed_at DATETIME 0 0", "auto_backup_last_failure TEXT 0 0" } },
        { "backup_failure_notices",
            { "id INTEGER 0 1", "user_id INTEGER 1 0", "failed_at DATETIME 0 0", "reason TEXT 0 0" } },
        { "cash_movements",
            { "id INTEGER 0 1", "shift_id INTEGER 0 0", "amount FLOAT 1 0", "reason VARCHAR(200) 0 0",
                "created_by_id INTEGER 0 0", "created_at DATETIME 0 0" } },
    };
    return ref;
}

// Unique columns and foreign keys as declared: "table.column" and "table.column->other".
const QStringList reference_uniques = { "categories.name", "units.name", "products.sku", "products.barcode",
    "permissions.code", "purchase_orders.po_number", "sales.invoice_no", "expense_categories.name" };

// The target column is left out because the test checks separately that it is id each time. The
// order here does not matter, as both sides are sorted before comparing.
const QStringList reference_fks = { "backup_failure_notices.user_id->users",
    "products.category_id->categories", "products.preferred_supplier_id->suppliers",
    "products.unit_id->units", "volume_pricing_tiers.product_id->products", "user_permissions.user_id->users",
    "user_permissions.permission_id->permissions", "purchase_orders.supplier_id->suppliers",
    "purchase_orders.created_by_id->users", "purchase_order_items.po_id->purchase_orders",
    "purchase_order_items.product_id->products", "shifts.cashier_id->users", "sales.cashier_id->users",
    "sales.shift_id->shifts", "sales.customer_id->customers", "sale_items.sale_id->sales",
    "sale_items.product_id->products", "payments.sale_id->sales", "inventory_ledger.product_id->products",
    "returns.sale_id->sales", "returns.sale_item_id->sale_items", "returns.product_id->products",
    "returns.created_by_id->users", "returns.shift_id->shifts", "held_sales.cashier_id->users",
    "held_sale_items.held_sale_id->held_sales", "held_sale_items.product_id->products",
    "purchase_returns.supplier_id->suppliers", "purchase_returns.product_id->products",
    "purchase_returns.po_id->purchase_orders", "purchase_returns.created_by_id->users",
    "expenses.category_id->expense_categories", "expenses.created_by_id->users",
    "cash_movements.shift_id->shifts", "cash_movements.created_by_id->users" };

// Gives one string per row, its first `columns` values joined by blanks. A null becomes an empty
// text, so a test that must tell the two apart asks for IS NULL in its SQL.
QStringList rows(Session& s, const QString& sql, int columns)
{
    QStringList out;
    Query q = s.query(sql);
    while (q.next()) {
        QStringList parts;
        for (int i = 0; i < columns; ++i)
            parts << q.value(i).toString();
        out << parts.join(QLatin1Char(' '));
    }
    return out;
}

// Yields the same format as reference_schema(), in the order the columns were declared. notnull is
// quoted because it is also an SQLite keyword. The table name is pasted into the SQL, so it must
// be a plain name such as the keys of the reference.
QStringList table_columns(Session& s, const QString& table)
{
    return rows(
        s, QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info('") + table + "')", 4);
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fresh_folder_gets_schema_and_first_run_rows()
    {
        if (test::on_server())
            QSKIP("reads the schema of pos.db through its PRAGMAs (the server's: test_server_schema)");
        // Passing false leaves the database unprepared, so the call below is the first start.
        test::TempApp app(false);
        bool first = false;
        const QStringList lines = prepare_capturing(&first);
        QVERIFY(first);
        // The whole list is compared, so an extra or reordered line fails too. The step that adds
        // missing columns also runs on a new database and reports that it found nothing to do.
        QCOMPARE(lines,
            QStringList({ "Seeded default units: Piece, Kilogram, Liter, Box, Dozen, Pack, Gram, Milliliter",
                "No columns needed adding — database already up to date." }));
        QVERIFY(QFile::exists(app.path("pos.db")));

        Session s = get_session();
        const QStringList tables
            = rows(s, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", 1);
        // Comparing complete lists finds surplus tables as well as absent ones. The names are
        // lower-case ASCII, so SQLite's ORDER BY and Qt's sort agree.
        QStringList expected = reference_schema().keys();
        expected.sort();
        QCOMPARE(tables, expected);
        for (auto it = reference_schema().cbegin(); it != reference_schema().cend(); ++it)
            QCOMPARE(table_columns(s, it.key()), it.value());

        // No SQL DEFAULT clause on any created column.
        QCOMPARE(rows(s,
                     "SELECT m.name || '.' || p.name FROM sqlite_master m, pragma_table_info(m.name) p "
                     "WHERE m.type = 'table' AND p.dflt_value IS NOT NULL",
                     1),
            QStringList());
        // No AUTOINCREMENT anywhere.
        QCOMPARE(s.scalar("SELECT COUNT(*) FROM sqlite_master WHERE sql LIKE '%AUTOINCREMENT%'").toInt(), 0);

        // Collects the columns of every unique index, whether it came from a UNIQUE constraint or
        // from CREATE UNIQUE INDEX. An INTEGER PRIMARY KEY is the rowid and has no index of its
        // own, so the id columns do not turn up. A unique index over two columns would add two
        // entries here.
        QStringList uniques;
        for (const QString& t : reference_schema().keys()) {
            Query il = s.query("SELECT name FROM pragma_index_list(?) WHERE \"unique\" = 1", { t });
            while (il.next()) {
                Query ii = s.query("SELECT name FROM pragma_index_info(?)", { il.value(0) });
                while (ii.next())
                    uniques << t + "." + ii.value(0).toString();
            }
        }
        uniques.sort();
        QStringList ref_uniques = reference_uniques;
        ref_uniques.sort();
        QCOMPARE(uniques, ref_uniques);
        // Origin 'c' marks an index made by CREATE INDEX, 'u' one made by a UNIQUE constraint. The
        // barcode must have the former, under this name, while the sku's uniqueness is part of its
        // table.
        QCOMPARE(
            s.scalar("SELECT name FROM pragma_index_list('products') WHERE origin = 'c' AND \"unique\" = 1")
                .toString(),
            QStringLiteral("ix_products_barcode"));

        QStringList fks;
        for (const QString& t : reference_schema().keys()) {
            Query fk = s.query("SELECT \"from\", \"table\", \"to\" FROM pragma_foreign_key_list(?)", { t });
            while (fk.next()) {
                // Checked inside the loop, so the strings below need only the column and the table
                // it points to.
                QCOMPARE(fk.value(2).toString(), QStringLiteral("id"));
                fks << t + "." + fk.value(0).toString() + "->" + fk.value(1).toString();
            }
        }
        fks.sort();
        QStringList ref_fks = reference_fks;
        ref_fks.sort();
        QCOMPARE(fks, ref_fks);
        // The foreign keys are declared but not enforced on this connection: SQLite neither
        // refuses an orphan row nor cascades a delete, so code that removes rows must look after
        // the dependent ones itself.
        QCOMPARE(s.scalar("PRAGMA foreign_keys").toInt(), 0);
        // The classic rollback journal, so no -wal file accompanies pos.db between transactions.
        QCOMPARE(s.scalar("PRAGMA journal_mode").toString(), QStringLiteral("delete"));

        // First-run rows.
        QCOMPARE(rows(s, "SELECT name, role, pin_hash, is_active FROM users ORDER BY id", 4),
            QStringList(
                { "Admin admin " + hash_pin("5926") + " 1", "Cashier cashier " + hash_pin("3807") + " 1" }));
        // Ordering by id proves the order of insertion, which is also the order in the console
        // line above.
        QCOMPARE(rows(s, "SELECT name, code FROM units ORDER BY id", 2),
            QStringList({ "Piece pc", "Kilogram kg", "Liter ltr", "Box bx", "Dozen dz", "Pack pk", "Gram g",
                "Milliliter ml" }));
        QCOMPARE(rows(s, "SELECT name FROM customers", 1), QStringList({ "Walk-in Customer" }));
        QCOMPARE(rows(s, "SELECT name FROM suppliers", 1), QStringList({ "Default Supplier" }));
        QCOMPARE(rows(s, "SELECT name FROM categories", 1), QStringList({ "General" }));
        // The expected codes come from PERMISSIONS itself, so this checks that the table follows
        // the catalogue's order. The number of codes is fixed separately below.
        QStringList catalogue;
        for (const auto& p : PERMISSIONS)
            catalogue << QString::fromLatin1(p.code);
        QCOMPARE(rows(s, "SELECT code FROM permissions ORDER BY id", 1), catalogue);
        const User admin = test::get_user_by_name("Admin");
        const User cashier = test::get_user_by_name("Cashier");
        // 16 is the whole catalogue, so an admin starts with every permission. A code added to
        // PERMISSIONS changes this number and the two further down.
        QCOMPARE(get_user_permission_codes(admin).size(), 16);
        QCOMPARE(get_user_permission_codes(cashier),
            QSet<QString>({ "sales.create", "returns.process", "inventory.view" }));
    }

    void second_start_adds_nothing()
    {
        test::TempApp app(false);
        prepare_capturing();
        // Counts the rows of each reference table in a session of its own, so each call reads the
        // state at that moment. An added or removed row shows up, a changed value does not.
        auto snapshot = [] {
            Session s = get_session();
            QStringList counts;
            for (const QString& t : reference_schema().keys())
                counts << t + "=" + s.scalar("SELECT COUNT(*) FROM " + t).toString();
            return counts;
        };
        const QStringList before = snapshot();
        // Starts at the opposite of the expected result, so the check below cannot pass on the
        // initial value.
        bool first = true;
        const QStringList lines = prepare_capturing(&first);
        QVERIFY(!first);
        // The line about seeded units is absent this time because the units already exist.
        QCOMPARE(lines, QStringList({ "No columns needed adding — database already up to date." }));
        QCOMPARE(snapshot(), before);
    }

    // Whether this is a first run depends on users existing, not on their being active. With both
    // accounts switched off, a start must neither create new ones nor put the deleted customer
    // back.
    void users_all_inactive_creates_nothing()
    {
        test::TempApp app;
        {
            Session s = get_session();
            // The temporary application is already prepared here, so these statements change a
            // finished database.
            s.exec("UPDATE users SET is_active = 0");
            s.exec("DELETE FROM customers");
            s.commit();
        }
        bool first = true;
        prepare_capturing(&first);
        QVERIFY(!first);
        QCOMPARE(test::count_rows("customers"), 0);
        QCOMPARE(test::count_rows("users"), 2);
    }

    // Checks that missing columns are added to existing tables, that old rows get usable values
    // and that the report names the columns in the order they were added. That order is not
    // grouped by table: products.sell_by_amount comes after several store_settings columns.
    void early_database_is_upgraded_in_list_order()
    {
        if (test::on_server()) QSKIP("writes an early version's pos.db");
        test::TempApp app(false);
        // An early version's products, sales, store_settings and returns tables, with rows.
        sqlite3* db = open_direct_connection(DB_PATH());
        // Only these five tables exist beforehand. The others are created whole by the start, so
        // none of their columns belongs in the "Added columns" line. The inserted rows show later
        // what the upgrade does to existing data.
        exec_direct(db,
            "CREATE TABLE products (id INTEGER PRIMARY KEY, sku VARCHAR(50) NOT NULL UNIQUE, barcode "
            "VARCHAR(50), "
            "name VARCHAR(150) NOT NULL, category_id INTEGER, preferred_supplier_id INTEGER, cost_price "
            "FLOAT, "
            "sale_price FLOAT NOT NULL, tax_rate FLOAT, stock_qty FLOAT, reorder_level FLOAT, is_active "
            "BOOLEAN);"
            "CREATE UNIQUE INDEX ix_products_barcode ON products (barcode);"
            "CREATE TABLE sales (id INTEGER PRIMARY KEY, invoice_no VARCHAR(30) NOT NULL UNIQUE, cashier_id "
            "INTEGER, "
            "shift_id INTEGER, subtotal FLOAT, tax_total FLOAT, discount_total FLOAT, grand_total FLOAT, "
            "payment_status VARCHAR(20), created_at DATETIME);"
            "CREATE TABLE store_settings (id INTEGER PRIMARY KEY, address VARCHAR(255), phone VARCHAR(30), "
            "email VARCHAR(100), website VARCHAR(150));"
            "CREATE TABLE returns (id INTEGER PRIMARY KEY, sale_id INTEGER, product_id INTEGER, qty FLOAT "
            "NOT NULL, "
            "reason VARCHAR(200), restocked BOOLEAN, created_at DATETIME);"
            "INSERT INTO products (sku, name, sale_price, is_active) VALUES ('OLD-1', 'Old Tea', 12.5, 1);"
            "CREATE TABLE shifts (id INTEGER PRIMARY KEY, cashier_id INTEGER, opening_cash FLOAT, "
            "closing_cash FLOAT, opened_at DATETIME, closed_at DATETIME);"
            "INSERT INTO returns (sale_id, product_id, qty) VALUES (1, 1, 2);"
            "INSERT INTO store_settings (id, address) VALUES (1, 'Main Road');");
        // The hand-made database is closed before start-up opens the same file, so this connection
        // cannot hold a lock on it.
        sqlite3_close_v2(db);

        const QStringList lines = prepare_capturing();
        // The first line is only counted, not compared; the column report must be the second and
        // last.
        QCOMPARE(lines.size(), 2);
        // Compared as one string, so the order counts as much as the names. A newly added upgrade
        // column has to be entered here at its place in the sequence.
        QCOMPARE(lines.at(1),
            QStringLiteral(
                "Added columns: products.discount_percent, products.image_path, products.unit_id, "
                "sales.customer_name, sales.customer_id, sales.notes, store_settings.city, "
                "store_settings.country, store_settings.receipt_printer_name, returns.sale_item_id, "
                "returns.created_by_id, store_settings.theme_mode, store_settings.currency_country, "
                "store_settings.currency_code, store_settings.currency_symbol, products.sell_by_amount, "
                "returns.refund_amount, returns.shift_id, shifts.expected_cash, "
                "store_settings.scale_enabled, store_settings.scale_prefixes, "
                "store_settings.scale_item_digits, "
                "store_settings.scale_value_digits, store_settings.scale_value_kind, "
                "store_settings.scale_value_decimals, store_settings.scale_price_check, "
                "store_settings.auto_backup_enabled, store_settings.auto_backup_folder, "
                "store_settings.auto_backup_keep, store_settings.auto_backup_at_logout, "
                "store_settings.auto_backup_at_day_start, store_settings.auto_backup_last_run_at, "
                "store_settings.auto_backup_last_ok_at, store_settings.auto_backup_last_failed_at, "
                "store_settings.auto_backup_last_failure"));

        // Reads the one product that was there before the upgrade, to see what the added columns
        // hold in an existing row. The image and the unit stay null, since an old product has
        // neither.
        Session s = get_session();
        Query q = s.query("SELECT discount_percent, image_path, unit_id, sell_by_amount FROM products");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toDouble(), 0.0);
        QVERIFY(q.value(1).isNull());
        QVERIFY(q.value(2).isNull());
        QCOMPARE(q.value(3).toInt(), 0);
        QCOMPARE(s.scalar("SELECT theme_mode FROM store_settings WHERE id = 1").toString(),
            QStringLiteral("dark"));
        // The existing row gets scale barcodes off and the default layout, as a new row would.
        QCOMPARE(
            s.scalar("SELECT scale_enabled || ' ' || scale_prefixes || ' ' || scale_item_digits || ' ' || "
                     "scale_value_digits || ' ' || scale_value_kind || ' ' || scale_value_decimals || ' ' "
                     "|| scale_price_check FROM store_settings WHERE id = 1")
                .toString(),
            QStringLiteral("0 20-29 5 5 weight 3 0"));
        // The old columns and the added ones in order.
        const QStringList cols = rows(s, "SELECT name FROM pragma_table_info('products')", 1);
        // SQLite appends an added column at the end of its table. In a new database unit_id stands
        // right after preferred_supplier_id, here it comes third from the end, so queries must
        // name their columns and not rely on positions.
        QCOMPARE(cols.mid(cols.size() - 4),
            QStringList({ "discount_percent", "image_path", "unit_id", "sell_by_amount" }));
        // The early database had no users table, so its first start also creates the two default
        // accounts.
        QCOMPARE(test::count_rows("users"), 2);
        // An old return keeps no refund and no drawer shift; the new table is there, empty.
        QCOMPARE(rows(s, "SELECT qty, refund_amount IS NULL, shift_id IS NULL FROM returns", 3),
            QStringList({ "2 1 1" }));
        QCOMPARE(test::count_rows("cash_movements"), 0);

        // A second run adds nothing.
        QCOMPARE(
            prepare_capturing(), QStringList({ "No columns needed adding — database already up to date." }));
    }

    // Each start gives admins the permissions they lack and leaves other roles alone. Two kinds of
    // loss are prepared: a grant that was removed while its code remained, and a code that is
    // absent from the catalogue altogether.
    void admin_permissions_restored_only_for_admins()
    {
        test::TempApp app;
        const User admin = test::get_user_by_name("Admin");
        const User manager = test::add_user("Maria", "manager", "1111");
        // The last argument makes this admin inactive; such accounts are repaired as well.
        const User dormant = test::add_user("Old Admin", "admin", "2222", false);
        {
            Session s = get_session();
            // Takes the grant from everyone but leaves the code in the permissions table.
            s.exec(
                "DELETE FROM user_permissions WHERE permission_id = (SELECT id FROM permissions WHERE code = "
                "'backup.manage')");
            // An earlier version's catalogue lacked a code: remove it entirely.
            s.exec(
                "DELETE FROM user_permissions WHERE permission_id = (SELECT id FROM permissions WHERE code = "
                "'purchase_returns.manage')");
            // Must follow the delete above: that statement finds the grants through this row's id,
            // and without the row it would match none and leave grants to a code that is gone.
            s.exec("DELETE FROM permissions WHERE code = 'purchase_returns.manage'");
            s.commit();
        }
        prepare_capturing();
        QVERIFY(user_has_permission(admin, "backup.manage"));
        QVERIFY(user_has_permission(admin, "purchase_returns.manage"));
        QVERIFY(user_has_permission(dormant, "purchase_returns.manage"));
        // All 16 and not just the removed ones: the inactive admin ends up with the complete
        // catalogue.
        QCOMPARE(get_user_permission_codes(dormant).size(), 16);
        // The manager had neither permission, and restoring the catalogue must not hand them out.
        QVERIFY(!user_has_permission(manager, "backup.manage"));
        QVERIFY(!user_has_permission(manager, "purchase_returns.manage"));
        // The deleted code is back exactly once, next to the 15 that remained.
        QCOMPARE(test::count_rows("permissions"), 16);
        // No pair was granted twice.
        Session s = get_session();
        // Groups the grants by user and permission and counts the groups with more than one row.
        // The subquery has a name because some PostgreSQL releases demand one, and this test also
        // runs on the server.
        QCOMPARE(s.scalar("SELECT COUNT(*) FROM (SELECT user_id, permission_id FROM user_permissions "
                          "GROUP BY 1, 2 HAVING COUNT(*) > 1) AS twice")
                     .toInt(),
            0);
    }

    // The PINs are read when the first-run accounts are created, so the file has to be written
    // before prepare_capturing().
    void configured_pins_apply_to_new_databases()
    {
        test::TempApp app(false);
        QFile ini(app.path("installation.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Covers both spellings, with and without blanks around "=". The cashier's leading zeros
        // must survive, so the PIN has to be handled as text: read as a number it would shrink to
        // 7 and give a different hash.
        ini.write("[store]\nname=Corner Shop, Main St\n[first_run]\nadmin_pin=1234\ncashier_pin = 0007\n");
        ini.close();
        prepare_capturing();
        QCOMPARE(test::get_user_by_name("Admin").pin_hash, hash_pin("1234"));
        QCOMPARE(test::get_user_by_name("Cashier").pin_hash, hash_pin("0007"));
    }

    // A PIN the keypad cannot type would lock the account out: the default stands and the console says why.
    void unusable_first_run_pins_fall_back_to_the_defaults_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("admin_pin");
        QTest::addColumn<QString>("cashier_pin");
        // The keys expected to be complained about, in the order of the messages.
        QTest::addColumn<QStringList>("refused");
        // cashier_pin is not in the file: it gets its default without a message, because only a
        // value that is present can be refused.
        QTest::newRow("letters") << QByteArray("admin_pin=abcd\n") << "5926"
                                 << "3807" << QStringList { "admin_pin" };
        // Tests the upper limit from both sides: nine digits are refused, eight are accepted. The
        // two keys are judged separately, so one bad PIN does not discard the other.
        QTest::newRow("nine digits") << QByteArray("admin_pin=123456789\ncashier_pin=12345678\n") << "5926"
                                     << "12345678" << QStringList { "admin_pin" };
        // Blanks inside a PIN are not removed to make it fit, and a minus sign is not a digit even
        // though -1 is a number.
        QTest::newRow("inner blank, sign") << QByteArray("admin_pin=12 34\ncashier_pin=-1\n") << "5926"
                                           << "3807" << QStringList { "admin_pin", "cashier_pin" };
        // The lower limit: a single digit is enough, and a zero does not count as absent.
        QTest::newRow("one digit") << QByteArray("cashier_pin=0\n") << "5926"
                                   << "0" << QStringList {};
    }
    void unusable_first_run_pins_fall_back_to_the_defaults()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, admin_pin);
        QFETCH(QString, cashier_pin);
        QFETCH(QStringList, refused);
        test::TempApp app(false);
        QFile f(app.path("installation.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The section header is added here, so the data rows hold only the key lines.
        f.write("[first_run]\n" + ini);
        f.close();
        const QStringList lines = prepare_capturing();
        // Builds one full message per refused key. When nothing is refused the list stays empty,
        // and the comparison below then demands that no such message appears.
        QStringList expected;
        for (const QString& key : refused)
            expected << "installation.ini: " + key
                    + " in [first_run] must be 1 to 8 digits; the default PIN is used "
                      "instead.";
        // filter() keeps only the lines that mention the file, so the messages about units and
        // columns do not disturb the comparison.
        QCOMPARE(lines.filter("installation.ini"), expected);
        QCOMPARE(test::get_user_by_name("Admin").pin_hash, hash_pin(admin_pin));
        QCOMPARE(test::get_user_by_name("Cashier").pin_hash, hash_pin(cashier_pin));
        const QString notice = first_run_notice();
        // The notice must show the PIN that really applies, not the refused one. The line break in
        // the searched text marks the end of the PIN, so a longer one that merely begins with the
        // same digits does not match.
        QVERIFY(notice.contains("Admin account — PIN: " + admin_pin + "\n"));
        QVERIFY(notice.contains("Cashier account — PIN: " + cashier_pin + "\n"));
    }

    // The unique barcode index comes only with a new products table: an older database whose products
    // repeat an empty barcode still starts, with every speed-up index added.
    void old_products_with_empty_barcodes_still_start()
    {
        if (test::on_server()) QSKIP("writes an early version's pos.db");
        test::TempApp app(false);
        sqlite3* db = open_direct_connection(app.path("pos.db"));
        // Unlike the early database above, this one has no barcode index. SQLite lets a unique
        // index hold several nulls but treats an empty text as a value, so creating the index over
        // these two rows would fail.
        exec_direct(db,
            "CREATE TABLE products (id INTEGER PRIMARY KEY, sku VARCHAR(50) NOT NULL UNIQUE, barcode "
            "VARCHAR(50), "
            "name VARCHAR(150) NOT NULL, category_id INTEGER, preferred_supplier_id INTEGER, cost_price "
            "FLOAT, "
            "sale_price FLOAT NOT NULL, tax_rate FLOAT, stock_qty FLOAT, reorder_level FLOAT, is_active "
            "BOOLEAN);"
            "INSERT INTO products (sku, barcode, name, sale_price) VALUES ('A', '', 'Apple', 1), ('B', '', "
            "'Bean', 2);");
        sqlite3_close_v2(db);
        prepare_capturing();
        Session s = get_session();
        // Both rows keep their empty barcode: the start does not alter or merge them to make a
        // unique index possible.
        QCOMPARE(s.scalar("SELECT COUNT(*) FROM products WHERE barcode = ''").toInt(), 2);
        QCOMPARE(
            s.scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'ix_products_barcode'").toInt(), 0);
        // An ordinary index accepts repeated values, so it is added to the old table too.
        QCOMPARE(s.scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'ix_products_name'").toInt(), 1);
        QCOMPARE(test::count_rows("users"), 2);
    }

    // The path of pos.db has to be independent of the current directory. Otherwise a program
    // started from another folder would open, or create, a different database.
    void application_folder_does_not_follow_the_working_directory()
    {
        test::TempApp app;
        const QString before = DB_PATH();
        QTemporaryDir elsewhere;
        const QString cwd = QDir::currentPath();
        // From here on a relative path would lead into the empty folder.
        QDir::setCurrent(elsewhere.path());
        QCOMPARE(DB_PATH(), before);
        // Comparing paths alone would not show where the file is really opened, so this also reads
        // through the database: both users must still be found.
        QCOMPARE(test::count_rows("users"), 2);
        // The working directory belongs to the whole process, and this temporary folder is deleted
        // at the end of the test, so the old one is set again.
        QDir::setCurrent(cwd);
        // SQLite creates a missing file on opening, so a stray pos.db here would reveal an access
        // through a relative path.
        QVERIFY(!QFile::exists(QDir(elsewhere.path()).filePath("pos.db")));
    }

    void unusable_database_fails_with_its_description_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        // The expected texts are SQLite's own descriptions of its two errors, "cannot open" and
        // "not a database".
        QTest::newRow("folder in its place") << "folder"
                                             << "unable to open database file";
        QTest::newRow("not a database") << "garbage"
                                        << "file is not a database";
    }
    void unusable_database_fails_with_its_description()
    {
        if (test::on_server()) QSKIP("puts an unusable file in the place of pos.db");
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        test::TempApp app(false);
        if (kind == "folder") {
            // A folder named pos.db takes the file's place, so SQLite finds the name but cannot
            // open it as a file.
            QVERIFY(QDir(app.dir()).mkdir("pos.db"));
        } else {
            QFile f(app.path("pos.db"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The file needs content: SQLite takes an empty one for a new, empty database and
            // would start normally. These bytes lack the header every SQLite file begins with.
            f.write(QByteArray(4096, 'x'));
        }
        try {
            prepare_capturing();
            // Reached only if start-up did not throw; QFAIL records the failure and leaves the
            // test function.
            QFAIL("start-up accepted an unusable database");
        } catch (const DbError& e) {
            // Looks for the description inside the message, so text around it is allowed; on
            // failure the actual message is printed.
            QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
        }
    }
};

// Provides a main() with a QCoreApplication, so no display is needed. The test class is declared
// in a .cpp file, which is why moc's output has to be included after it.
QTEST_GUILESS_MAIN(TestStartup)
#include "test_startup.moc"
