#include "core/sales/sale_recording.h"

#include "core/app/clock.h"
#include "core/db/database.h"
#include "core/db/datetime.h"
#include "core/db/numbered_insert.h"
#include "core/db/unit_of_work.h"
#include "core/sales/sale_counter.h"
#include "core/shifts/shifts.h"

namespace pos {

QString invoice_number_for(const QDateTime& local_time)
{
    // In Qt's format "MM" is the month and "mm" the minutes; the case matters.
    return QStringLiteral("INV-") + local_time.toString(QStringLiteral("yyyyMMddHHmmss"));
}

namespace {

// The rows of one sale, in the unit of work's transaction.
QString write_sale_rows(Session& s, const SaleToRecord& sale, const QDateTime& now)
{
    // Every row of the sale carries the one recording time (what the column default would give).
    const QString created_at = to_db_datetime(now);

    double raw_total = 0.0;
    double tax_total = 0.0;
    for (const CartLine& line : sale.lines) {
        raw_total += line.raw_subtotal();
        tax_total += line.line_tax();
    }
    const QString notes = sale.comment.trimmed();

    QString invoice_no;
    // Another till may take this second's number first: the next second's is tried, in this transaction.
    const qint64 sale_id = insert_numbered(
        s, "sales", "invoice_no", now, invoice_number_for,
        [&](const QString& number) {
            return s.insert("sales",
                { { "invoice_no", number }, { "cashier_id", sale.cashier_id }, { "subtotal", raw_total },
                    { "tax_total", tax_total }, { "discount_total", sale.combined_discount },
                    { "grand_total", sale.total_payable }, { "payment_status", QStringLiteral("paid") },
                    { "customer_id", opt(sale.customer_id) }, { "customer_name", sale.customer_name },
                    { "notes", opt_text(notes) }, { "created_at", created_at } });
        },
        &invoice_no);
    // With the write lock held, so the cashier's shift cannot close before this sale is in it.
    attach_to_open_shift(s, "sales", sale_id, sale.cashier_id);

    for (const CartLine& line : sale.lines) {
        const Product& p = line.product;
        s.insert("sale_items",
            { { "sale_id", sale_id }, { "product_id", p.id }, { "qty", line.qty },
                { "unit_price", p.sale_price }, { "tax_amount", line.line_tax() },
                { "line_total", line.line_total() } });
        s.insert("inventory_ledger",
            { { "product_id", p.id }, { "change_qty", -line.qty }, { "reason", QStringLiteral("sale") },
                { "reference_id", sale_id }, { "created_at", created_at } });
        // The stock is read and lowered by the one statement, inside this transaction; no stock check.
        const int changed = s.exec(
            QStringLiteral("UPDATE products SET stock_qty = COALESCE(stock_qty, 0) - ? WHERE id = ?"),
            { line.qty, p.id });
        if (changed == 0)
            throw DbError(QStringLiteral("product \"%1\" (id %2) no longer exists")
                              .arg(p.name)
                              .arg(p.id)
                              .toStdString());
    }

    for (const PaymentPair& pay : sale.payments)
        s.insert("payments",
            { { "sale_id", sale_id }, { "method", pay.method.toLower() }, { "amount", pay.amount } });
    return invoice_no;
}

} // namespace

QString _write_sale(const SaleToRecord& sale)
{
    const QDateTime now = Clock::now_utc();
    // Two tills selling the same products in another order can meet in a deadlock on the server: the
    // sale is then written once more, with the same moment.
    const QString invoice_no = run_unit_of_work([&](Session& s) { return write_sale_rows(s, sale, now); });
    note_sale_committed();
    return invoice_no;
}

qint64 count_sales()
{
    Session s = get_session();
    return s.scalar(QStringLiteral("SELECT COUNT(*) FROM sales")).toLongLong();
}

} // namespace pos
