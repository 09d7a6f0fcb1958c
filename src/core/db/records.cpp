/*
 * Turns the current row of a query into the program's record structs. Each function wraps the
 * query in a Row, which looks columns up by name and settles what NULL becomes: an empty optional,
 * or a fallback value. The functions never step the query, so the caller must have had true from
 * next() first. The SELECT has to include every column the function names, even those the caller
 * does not need.
 */
#include "core/db/records.h"

#include "core/db/database.h"
#include "core/db/datetime.h"

namespace pos {

namespace {

// Reads one column by name through the query's name table (resolved once per statement); a column the
// result lacks throws, as Query::value does.
class Row {
public:
    explicit Row(const Query& q)
        : q_(q)
    {
    }
    QVariant v(const char* name) const { return q_.value(q_.column(name)); }
    // Makes no NULL check, so it is meant for columns that must hold a value; references that may
    // be missing go through opt_id.
    qint64 id(const char* name = "id") const { return q_.int64(q_.column(name)); }
    std::optional<qint64> opt_id(const char* name) const
    {
        // Looked up once and kept: Query::column starts its next search after the match, so asking
        // for the same name again would go round the entire row.
        const int c = q_.column(name);
        if (q_.is_null(c)) return std::nullopt;
        return q_.int64(c);
    }
    QString text(const char* name) const { return q_.text(q_.column(name)); }
    std::optional<QString> opt_text(const char* name) const
    {
        const int c = q_.column(name);
        if (q_.is_null(c)) return std::nullopt;
        return q_.text(c);
    }
    // The text, or the fallback when the column is NULL.
    QString text_or(const char* name, const QString& fallback) const
    {
        const int c = q_.column(name);
        return q_.is_null(c) ? fallback : q_.text(c);
    }
    // Accepts numbers stored as text, since SQLite does not force a column's declared type: the
    // text "12.5" reads as 12.5, while "abc" gives the fallback, as NULL does.
    double num(const char* name, double fallback = 0.0) const
    {
        const int c = q_.column(name);
        switch (q_.type(c)) {
        case COLUMN_INTEGER:
        case COLUMN_FLOAT:
            return q_.real(c);
        case COLUMN_NULL:
            return fallback;
        default: {
            bool ok = false;
            const double d = q_.text(c).toDouble(&ok);
            return ok ? d : fallback;
        }
        }
    }
    // Has no fallback, so a caller can tell a missing amount from a recorded 0.0.
    std::optional<double> opt_num(const char* name) const
    {
        const int c = q_.column(name);
        if (q_.is_null(c)) return std::nullopt;
        return q_.value(c).toDouble();
    }
    // The fallback applies to NULL alone. Text counts as true just for "1" and "true", ignoring
    // case and surrounding blanks, so " True " is true while "yes" and an empty text are false.
    bool flag(const char* name, bool fallback) const
    {
        const int c = q_.column(name);
        switch (q_.type(c)) {
        case COLUMN_NULL:
            return fallback;
        case COLUMN_INTEGER:
            return q_.int64(c) != 0;
        case COLUMN_FLOAT:
            return q_.real(c) != 0.0;
        default: {
            const QString s = q_.text(c).trimmed().toLower();
            return s == QLatin1String("1") || s == QLatin1String("true");
        }
        }
    }
    // Parsing is left to from_db_datetime, which gets the raw value; a NULL reaches it as an
    // invalid QVariant.
    std::optional<QDateTime> when(const char* name) const { return from_db_datetime(v(name)); }

private:
    // Held by reference, so a Row must not outlive the query it reads.
    const Query& q_;
};

} // namespace

// The SQL counterpart of flag("is_active", true): NULL counts as active, text is active when it is
// '1' or 'true', and a number when it is not zero. Change the two together, or a list filtered in
// SQL will disagree with the is_active of the records read from it.
const char* const IS_ACTIVE_CONDITION
    = "(is_active IS NULL OR CASE typeof(is_active) WHEN 'text' THEN lower(trim(is_active)) IN ('1', 'true') "
      "ELSE is_active <> 0 END)";

Category category_from_row(const Query& q)
{
    Row r(q);
    return { r.id(), r.text("name") };
}

Unit unit_from_row(const Query& q)
{
    Row r(q);
    return { r.id(), r.text("name"), r.opt_text("code") };
}

// The braces fill the struct by position, here and in the other readers that return a braced list.
// Reordering the struct's members without reordering these values would put numbers in the wrong
// fields, often without a compile error.
VolumePricingTier tier_from_row(const Query& q)
{
    Row r(q);
    return { r.id(), r.id("product_id"), r.num("min_qty"), r.num("unit_price") };
}

// Reads the product's own columns only; the volume tiers and the unit come from separate queries
// such as attach_tiers. A NULL price, rate or quantity becomes 0.0.
Product product_from_row(const Query& q)
{
    Row r(q);
    Product p;
    p.id = r.id();
    p.sku = r.text("sku");
    p.barcode = r.opt_text("barcode");
    p.name = r.text("name");
    p.category_id = r.opt_id("category_id");
    p.preferred_supplier_id = r.opt_id("preferred_supplier_id");
    p.unit_id = r.opt_id("unit_id");
    p.cost_price = r.num("cost_price");
    p.sale_price = r.num("sale_price");
    p.tax_rate = r.num("tax_rate");
    p.discount_percent = r.num("discount_percent");
    p.stock_qty = r.num("stock_qty");
    p.reorder_level = r.num("reorder_level");
    p.image_path = r.opt_text("image_path");
    // The two flags differ in their fallback: with NULL in both columns the product is active and
    // is not sold by amount.
    p.is_active = r.flag("is_active", true);
    p.sell_by_amount = r.flag("sell_by_amount", false);
    return p;
}

User user_from_row(const Query& q)
{
    Row r(q);
    User u;
    u.id = r.id();
    u.name = r.text("name");
    u.role = r.text("role");
    u.pin_hash = r.text("pin_hash");
    u.is_active = r.flag("is_active", true);
    return u;
}

Supplier supplier_from_row(const Query& q)
{
    Row r(q);
    Supplier s;
    s.id = r.id();
    s.name = r.text("name");
    s.contact_person = r.opt_text("contact_person");
    s.phone = r.opt_text("phone");
    s.email = r.opt_text("email");
    s.address = r.opt_text("address");
    s.is_active = r.flag("is_active", true);
    return s;
}

PurchaseOrder purchase_order_from_row(const Query& q)
{
    Row r(q);
    PurchaseOrder o;
    o.id = r.id();
    o.po_number = r.text("po_number");
    o.supplier_id = r.id("supplier_id");
    // Only NULL becomes "draft"; an empty text stays empty.
    o.status = r.text_or("status", QStringLiteral("draft"));
    o.order_date = r.when("order_date");
    o.expected_date = r.when("expected_date");
    o.notes = r.opt_text("notes");
    o.created_by_id = r.opt_id("created_by_id");
    o.created_at = r.when("created_at");
    return o;
}

// The order and product references are optional, so a line that has lost either can still be read.
PurchaseOrderItem purchase_order_item_from_row(const Query& q)
{
    Row r(q);
    return { r.id(), r.opt_id("po_id"), r.opt_id("product_id"), r.num("qty_ordered"), r.num("unit_cost"),
        r.num("qty_received") };
}

Customer customer_from_row(const Query& q)
{
    Row r(q);
    Customer c;
    c.id = r.id();
    c.name = r.text("name");
    c.phone = r.opt_text("phone");
    c.email = r.opt_text("email");
    c.address = r.opt_text("address");
    c.is_active = r.flag("is_active", true);
    return c;
}

// The totals are taken as stored, not worked out again from the sale's items.
Sale sale_from_row(const Query& q)
{
    Row r(q);
    Sale s;
    s.id = r.id();
    s.invoice_no = r.text("invoice_no");
    s.cashier_id = r.opt_id("cashier_id");
    s.shift_id = r.opt_id("shift_id");
    s.subtotal = r.num("subtotal");
    s.tax_total = r.num("tax_total");
    s.discount_total = r.num("discount_total");
    s.grand_total = r.num("grand_total");
    // A sale with no recorded status counts as paid.
    s.payment_status = r.text_or("payment_status", QStringLiteral("paid"));
    s.customer_id = r.opt_id("customer_id");
    // Read independently of customer_id, so a sale may carry a name without a customer record, or
    // the reverse. Both columns can be added by the migration without a default, so sales from
    // before it have neither.
    s.customer_name = r.opt_text("customer_name");
    s.notes = r.opt_text("notes");
    s.created_at = r.when("created_at");
    return s;
}

SaleItem sale_item_from_row(const Query& q)
{
    Row r(q);
    return { r.id(), r.opt_id("sale_id"), r.opt_id("product_id"), r.num("qty"), r.num("unit_price"),
        r.num("tax_amount"), r.num("line_total") };
}

Payment payment_from_row(const Query& q)
{
    Row r(q);
    return { r.id(), r.opt_id("sale_id"), r.text("method"), r.num("amount") };
}

InventoryLedger ledger_from_row(const Query& q)
{
    Row r(q);
    return { r.id(), r.opt_id("product_id"), r.num("change_qty"), r.text("reason"), r.opt_id("reference_id"),
        r.opt_text("notes"), r.when("created_at") };
}

// A NULL in restocked reads as true. refund_amount stays empty when NULL, because the migration
// adds that column without a default: an older return then shows that no amount was recorded,
// rather than a refund of 0.0.
Return return_from_row(const Query& q)
{
    Row r(q);
    return { r.id(), r.opt_id("sale_id"), r.opt_id("sale_item_id"), r.opt_id("product_id"), r.num("qty"),
        r.opt_text("reason"), r.flag("restocked", true), r.opt_id("created_by_id"), r.when("created_at"),
        r.opt_num("refund_amount"), r.opt_id("shift_id") };
}

// closing_cash and expected_cash keep NULL apart from a counted 0.0, whereas a NULL opening_cash
// simply becomes 0.0.
Shift shift_from_row(const Query& q)
{
    Row r(q);
    return { r.id(), r.opt_id("cashier_id"), r.num("opening_cash"), r.opt_num("closing_cash"),
        r.when("opened_at"), r.when("closed_at"), r.opt_num("expected_cash") };
}

CashMovement cash_movement_from_row(const Query& q)
{
    Row r(q);
    return { r.id(), r.opt_id("shift_id"), r.num("amount"), r.opt_text("reason"), r.opt_id("created_by_id"),
        r.when("created_at") };
}

// Gives the held sale's own row only; its lines are separate rows, read by
// held_sale_item_from_row.
HeldSale held_sale_from_row(const Query& q)
{
    Row r(q);
    return { r.id(), r.opt_id("cashier_id"), r.opt_text("label"), r.num("discount_total"),
        r.when("created_at") };
}

HeldSaleItem held_sale_item_from_row(const Query& q)
{
    Row r(q);
    return { r.id(), r.opt_id("held_sale_id"), r.opt_id("product_id"), r.num("qty") };
}

// Supplier and product are read as required values, and only the purchase order may be missing,
// unlike purchase_order_item_from_row, where the product is optional too.
PurchaseReturn purchase_return_from_row(const Query& q)
{
    Row r(q);
    return { r.id(), r.id("supplier_id"), r.id("product_id"), r.opt_id("po_id"), r.num("qty"),
        r.num("unit_cost"), r.opt_text("reason"), r.opt_id("created_by_id"), r.when("created_at") };
}

ExpenseCategory expense_category_from_row(const Query& q)
{
    Row r(q);
    return { r.id(), r.text("name") };
}

Expense expense_from_row(const Query& q)
{
    Row r(q);
    Expense e;
    e.id = r.id();
    e.category_id = r.opt_id("category_id");
    e.description = r.opt_text("description");
    e.amount = r.num("amount");
    // A NULL method reads as "cash", so totals by method count such an expense there.
    e.payment_method = r.text_or("payment_method", QStringLiteral("cash"));
    e.expense_date = r.when("expense_date");
    e.notes = r.opt_text("notes");
    e.created_by_id = r.opt_id("created_by_id");
    e.created_at = r.when("created_at");
    return e;
}

StoreSettings store_settings_from_row(const Query& q)
{
    Row r(q);
    StoreSettings s;
    s.id = r.id();
    s.address = r.opt_text("address");
    s.city = r.opt_text("city");
    s.country = r.opt_text("country");
    s.phone = r.opt_text("phone");
    s.email = r.opt_text("email");
    s.website = r.opt_text("website");
    s.receipt_printer_name = r.opt_text("receipt_printer_name");
    // NULL becomes an empty text here, not the struct's own default as for the scale and backup
    // settings below.
    s.theme_mode = r.text_or("theme_mode", QString());
    s.currency_country = r.opt_text("currency_country");
    s.currency_code = r.opt_text("currency_code");
    s.currency_symbol = r.opt_text("currency_symbol");
    // A fresh StoreSettings supplies the fallbacks, so the default values are kept in the struct
    // alone.
    const StoreSettings defaults;
    // A count of digits; anything else (a hand-edited row) reads as the default.
    const auto count = [&r](const char* column, int fallback) {
        // Checked as a double before the conversion, because converting a double that does not fit
        // an int is undefined. 5.7 is cut to 5; -1, 120 and NaN fail the range test and give the
        // fallback.
        const double v = r.num(column, fallback);
        return v >= 0.0 && v <= 99.0 ? int(v) : fallback;
    };
    s.scale_enabled = r.flag("scale_enabled", defaults.scale_enabled);
    s.scale_prefixes = r.text_or("scale_prefixes", defaults.scale_prefixes);
    s.scale_item_digits = count("scale_item_digits", defaults.scale_item_digits);
    s.scale_value_digits = count("scale_value_digits", defaults.scale_value_digits);
    s.scale_value_kind = r.text_or("scale_value_kind", defaults.scale_value_kind);
    s.scale_value_decimals = count("scale_value_decimals", defaults.scale_value_decimals);
    s.scale_price_check = r.flag("scale_price_check", defaults.scale_price_check);
    s.auto_backup_enabled = r.flag("auto_backup_enabled", defaults.auto_backup_enabled);
    s.auto_backup_folder = r.opt_text("auto_backup_folder");
    // Same approach as count, with a range of 1 to 100000: a stored 0 or 100001 gives the default,
    // while 1 and 100000 are kept.
    const double keep = r.num("auto_backup_keep", defaults.auto_backup_keep);
    s.auto_backup_keep = keep >= 1.0 && keep <= 100000.0 ? int(keep) : defaults.auto_backup_keep;
    s.auto_backup_at_logout = r.flag("auto_backup_at_logout", defaults.auto_backup_at_logout);
    s.auto_backup_at_day_start = r.flag("auto_backup_at_day_start", defaults.auto_backup_at_day_start);
    s.auto_backup_last_run_at = r.when("auto_backup_last_run_at");
    s.auto_backup_last_ok_at = r.when("auto_backup_last_ok_at");
    s.auto_backup_last_failed_at = r.when("auto_backup_last_failed_at");
    s.auto_backup_last_failure = r.opt_text("auto_backup_last_failure");
    return s;
}

} // namespace pos
