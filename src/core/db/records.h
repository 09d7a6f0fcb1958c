#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace pos {

// A forward declaration is enough because the readers take Query by reference; files that call
// them include the database header themselves.
class Query;

// Plain value records, one per table, fields named as the columns. Nullable columns without a default
// are std::optional; columns with a default hold that default when the row has NULL. Date-times are UTC.

struct Category {
    qint64 id = 0;
    QString name;
};

struct Unit {
    qint64 id = 0;
    QString name;
    std::optional<QString> code;
};

// Both numbers are NOT NULL in the table, but nothing there makes (product_id, min_qty) unique, so
// two tiers may share a minimum quantity.
struct VolumePricingTier {
    qint64 id = 0;
    qint64 product_id = 0;
    double min_qty = 0.0;
    double unit_price = 0.0;
};

struct Product {
    qint64 id = 0;
    QString sku;
    // Use nullopt, not an empty text, for a product without a barcode: the unique index accepts
    // many NULLs but only one empty text.
    std::optional<QString> barcode;
    QString name;
    std::optional<qint64> category_id;
    std::optional<qint64> preferred_supplier_id;
    std::optional<qint64> unit_id;
    // From here to reorder_level a NULL column reads as 0.0, so "never set" and "set to zero" look
    // the same.
    double cost_price = 0.0;
    double sale_price = 0.0;
    double tax_rate = 0.0;
    double discount_percent = 0.0;
    double stock_qty = 0.0;
    double reorder_level = 0.0;
    std::optional<QString> image_path;
    bool is_active = true;
    bool sell_by_amount = false;

    // Loaded together with the product by the readers that need them (the sale screen, the editor).
    std::vector<VolumePricingTier> volume_tiers; // ordered by min_qty ascending
    // An empty value may only mean that the unit was not loaded; unit_id tells whether the product
    // has one.
    std::optional<Unit> unit;
};

struct User {
    qint64 id = 0;
    QString name;
    QString role = QStringLiteral("cashier");
    QString pin_hash;
    bool is_active = true;
};

struct Permission {
    qint64 id = 0;
    QString code;
    QString name;
    std::optional<QString> description;
};

// The table has no UNIQUE on the pair, so a reader must not count on one row per user and
// permission.
struct UserPermission {
    qint64 id = 0;
    qint64 user_id = 0;
    qint64 permission_id = 0;
};

struct Supplier {
    qint64 id = 0;
    QString name;
    std::optional<QString> contact_person;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> address;
    bool is_active = true;
};

struct PurchaseOrder {
    qint64 id = 0;
    QString po_number;
    qint64 supplier_id = 0;
    QString status = QStringLiteral("draft");
    std::optional<QDateTime> order_date;
    std::optional<QDateTime> expected_date;
    std::optional<QString> notes;
    std::optional<qint64> created_by_id;
    std::optional<QDateTime> created_at;
};

struct PurchaseOrderItem {
    qint64 id = 0;
    std::optional<qint64> po_id;
    std::optional<qint64> product_id;
    double qty_ordered = 0.0;
    double unit_cost = 0.0;
    double qty_received = 0.0;
};

struct Shift {
    qint64 id = 0;
    std::optional<qint64> cashier_id;
    double opening_cash = 0.0;
    std::optional<double> closing_cash;
    std::optional<QDateTime> opened_at;
    std::optional<QDateTime> closed_at;
    std::optional<double> expected_cash; // what the drawer should have held, worked out at the close
};

struct CashMovement {
    qint64 id = 0;
    std::optional<qint64> shift_id;
    double amount = 0.0; // signed: money put in is positive, money taken out negative
    std::optional<QString> reason;
    std::optional<qint64> created_by_id;
    std::optional<QDateTime> created_at;
};

struct Customer {
    qint64 id = 0;
    QString name;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> address;
    bool is_active = true;
};

// The four totals are stored figures; neither this record nor the table checks that they add up.
struct Sale {
    qint64 id = 0;
    QString invoice_no;
    std::optional<qint64> cashier_id;
    std::optional<qint64> shift_id;
    double subtotal = 0.0;
    double tax_total = 0.0;
    double discount_total = 0.0;
    double grand_total = 0.0;
    QString payment_status = QStringLiteral("paid");
    std::optional<qint64> customer_id;
    // Stored beside customer_id, so a sale can carry a name without pointing to a customer row.
    std::optional<QString> customer_name;
    std::optional<QString> notes;
    std::optional<QDateTime> created_at;
};

// Price, tax and total are stored with the line, so a later change to the product's price leaves
// sold lines as they were.
struct SaleItem {
    qint64 id = 0;
    std::optional<qint64> sale_id;
    std::optional<qint64> product_id;
    double qty = 0.0;
    double unit_price = 0.0;
    double tax_amount = 0.0;
    double line_total = 0.0;
};

struct Payment {
    qint64 id = 0;
    std::optional<qint64> sale_id;
    QString method;
    double amount = 0.0;
};

struct InventoryLedger {
    qint64 id = 0;
    std::optional<qint64> product_id;
    double change_qty = 0.0;
    QString reason;
    // Unlike product_id, this column has no foreign key, so the database does not check that the
    // row it names exists.
    std::optional<qint64> reference_id;
    std::optional<QString> notes;
    std::optional<QDateTime> created_at;
};

struct Return {
    qint64 id = 0;
    std::optional<qint64> sale_id;
    std::optional<qint64> sale_item_id;
    std::optional<qint64> product_id;
    double qty = 0.0;
    std::optional<QString> reason;
    bool restocked = true;
    std::optional<qint64> created_by_id;
    std::optional<QDateTime> created_at;
    std::optional<double> refund_amount; // money due back; absent for returns recorded before refunds
    std::optional<qint64> shift_id; // the drawer shift that paid the refund
};

struct HeldSale {
    qint64 id = 0;
    std::optional<qint64> cashier_id;
    std::optional<QString> label;
    double discount_total = 0.0;
    std::optional<QDateTime> created_at;
};

// Holds no price, so whoever turns the item back into a sale line must get the price elsewhere.
struct HeldSaleItem {
    qint64 id = 0;
    std::optional<qint64> held_sale_id;
    std::optional<qint64> product_id;
    double qty = 0.0;
};

struct PurchaseReturn {
    qint64 id = 0;
    qint64 supplier_id = 0;
    qint64 product_id = 0;
    std::optional<qint64> po_id;
    double qty = 0.0;
    double unit_cost = 0.0;
    std::optional<QString> reason;
    std::optional<qint64> created_by_id;
    std::optional<QDateTime> created_at;
};

struct ExpenseCategory {
    qint64 id = 0;
    QString name;
};

struct Expense {
    qint64 id = 0;
    std::optional<qint64> category_id;
    std::optional<QString> description;
    double amount = 0.0;
    QString payment_method = QStringLiteral("cash");
    // A calendar day at midnight without a zone. Converting it as UTC can change the day: 1 March
    // 00:00 becomes 19:00 on the day before in a zone five hours behind.
    std::optional<QDateTime> expense_date;
    std::optional<QString> notes;
    std::optional<qint64> created_by_id;
    std::optional<QDateTime> created_at;
};

struct StoreSettings {
    qint64 id = 1;
    std::optional<QString> address;
    std::optional<QString> city;
    std::optional<QString> country;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> website;
    std::optional<QString> receipt_printer_name;
    QString theme_mode = QStringLiteral("dark");
    std::optional<QString> currency_country;
    std::optional<QString> currency_code;
    std::optional<QString> currency_symbol;
    // Barcodes printed by weighing scales (core/sales/scale_barcode.h reads them).
    bool scale_enabled = false;
    QString scale_prefixes = QStringLiteral("20-29");
    int scale_item_digits = 5;
    int scale_value_digits = 5;
    QString scale_value_kind = QStringLiteral("weight");
    int scale_value_decimals = 3;
    bool scale_price_check = false;
    // Automatic backups (core/store/auto_backup_settings.h reads and writes them).
    bool auto_backup_enabled = false;
    std::optional<QString> auto_backup_folder;
    int auto_backup_keep = 14;
    bool auto_backup_at_logout = true;
    bool auto_backup_at_day_start = true;
    std::optional<QDateTime> auto_backup_last_run_at;
    std::optional<QDateTime> auto_backup_last_ok_at;
    std::optional<QDateTime> auto_backup_last_failed_at;
    std::optional<QString> auto_backup_last_failure;
};

// The SQL condition "the row's is_active column counts as active", read as the record readers read it:
// NULL (the column default) is active, numbers by non-zero, text by "1" or "true".
extern const char* const IS_ACTIVE_CONDITION;

// Records from a row of "SELECT * FROM <table>" (columns are looked up by name, so a migrated table
// whose added columns stand last reads the same; a column the result lacks throws DbError).
Category category_from_row(const Query& q);
Unit unit_from_row(const Query& q);
VolumePricingTier tier_from_row(const Query& q);
Product product_from_row(const Query& q);
User user_from_row(const Query& q);
Supplier supplier_from_row(const Query& q);
PurchaseOrder purchase_order_from_row(const Query& q);
PurchaseOrderItem purchase_order_item_from_row(const Query& q);
Shift shift_from_row(const Query& q);
CashMovement cash_movement_from_row(const Query& q);
Customer customer_from_row(const Query& q);
Sale sale_from_row(const Query& q);
SaleItem sale_item_from_row(const Query& q);
Payment payment_from_row(const Query& q);
InventoryLedger ledger_from_row(const Query& q);
Return return_from_row(const Query& q);
HeldSale held_sale_from_row(const Query& q);
HeldSaleItem held_sale_item_from_row(const Query& q);
PurchaseReturn purchase_return_from_row(const Query& q);
ExpenseCategory expense_category_from_row(const Query& q);
Expense expense_from_row(const Query& q);
StoreSettings store_settings_from_row(const Query& q);

} // namespace pos
