/*
 * Writes demo rows into the database in stages that depend on one another, and keeps the resulting
 * sale id in a function-local static that also marks the work as done. The sales go through one
 * session that is committed and closed before the chosen sale is loaded back, because the returns
 * need the ids of its stored lines. Expenses come last, since they refer to categories by the ids
 * the database gave them. Dates are counted back from the application clock, so the history stays
 * recent whenever the tool runs.
 */
#include "demo_returns.h"

#include "core/app/clock.h"
#include "core/customers/customers.h"
#include "core/db/database.h"
#include "core/db/datetime.h"
#include "core/expenses/expenses.h"
#include "core/returns/sales_returns.h"

namespace pos::shots {

namespace {

// Inserts a cash sale with its lines and one payment through the caller's session and returns its
// id; the caller must commit. Each pick is an index into demo.product_ids and a quantity, so { 3,
// 1.5 } sells 1.5 of the fourth product.
qint64 add_demo_sale(Session& s, const DemoData& demo, const User& cashier, const QString& customer,
    int minutes_ago, const std::vector<std::pair<size_t, double>>& picks)
{
    // The invoice number is built from this time to the second, so sales need different
    // minutes_ago values to get different numbers.
    const QDateTime at = Clock::now_utc().addSecs(-60LL * minutes_ago);
    double total = 0;
    std::vector<std::tuple<qint64, double, double>> lines;
    for (const auto& [index, qty] : picks) {
        // A pick beyond the seeded products is dropped, which leaves the sale with fewer lines
        // instead of failing.
        if (index >= demo.product_ids.size()) continue;
        const qint64 id = demo.product_ids[index];
        const double price
            = s.scalar(QStringLiteral("SELECT sale_price FROM products WHERE id = ?"), { id }).toDouble();
        lines.emplace_back(id, qty, price);
        total += qty * price;
    }
    // The sale row goes in first because its id links the lines and the payment. With no tax or
    // discount, subtotal, grand total and payment all equal the sum of qty times price.
    const qint64 sale = s.insert("sales",
        { { "invoice_no",
              QString(QStringLiteral("INV-") + at.toLocalTime().toString(QStringLiteral("yyyyMMddHHmmss"))) },
            { "cashier_id", cashier.id }, { "subtotal", total }, { "tax_total", 0.0 },
            { "discount_total", 0.0 }, { "grand_total", total }, { "payment_status", QStringLiteral("paid") },
            { "customer_name", customer }, { "created_at", to_db_datetime(at) } });
    for (const auto& [id, qty, price] : lines)
        s.insert("sale_items",
            { { "sale_id", sale }, { "product_id", id }, { "qty", qty }, { "unit_price", price },
                { "tax_amount", 0.0 }, { "line_total", qty * price } });
    s.insert("payments", { { "sale_id", sale }, { "method", QStringLiteral("cash") }, { "amount", total } });
    return sale;
}

} // namespace

qint64 seed_back_office_demo(const DemoData& demo)
{
    // Zero means nothing has been seeded yet; a later call in the same run gets the stored id and
    // adds no rows.
    static qint64 returned_sale = 0;
    if (returned_sale) return returned_sale;

    for (const CustomerData& c : std::initializer_list<CustomerData> {
             { QStringLiteral("Bilal Ahmed"), QStringLiteral("0321-5550199"),
                 QStringLiteral("bilal.ahmed@mail.example"), QStringLiteral("14 Canal View, Lahore"), true },
             { QStringLiteral("Fatima Noor"), QStringLiteral("0333-4441022"), std::nullopt,
                 QStringLiteral("House 7, Street 3, Model Town"), true },
             { QStringLiteral("Green Leaf Café"), QStringLiteral("042-35761234"),
                 QStringLiteral("orders@greenleaf.example"), QStringLiteral("Shop 2, Main Boulevard"), true },
             { QStringLiteral("Imran Sheikh"), QStringLiteral("0300-9876543"), std::nullopt, std::nullopt,
                 false } })
        add_customer(c);

    Session s = get_session();
    add_demo_sale(s, demo, demo.cashier, QStringLiteral("Walk-in Customer"), 25, { { 2, 1 }, { 4, 2 } });
    returned_sale = add_demo_sale(s, demo, demo.cashier, QStringLiteral("Ayesha Siddiqui"), 95,
        { { 0, 3 }, { 1, 2 }, { 3, 1.5 }, { 5, 1 } });
    // Offsets are in minutes: 60 * 26 puts this sale 26 hours back and 60 * 50 puts the next one
    // 50 hours back.
    add_demo_sale(s, demo, demo.manager, QStringLiteral("Ayesha Siddiqui"), 60 * 26, { { 6, 4 } });
    add_demo_sale(s, demo, demo.admin, QStringLiteral("Green Leaf Café"), 60 * 50, { { 1, 12 }, { 7, 6 } });
    s.commit();
    s.close();

    const std::optional<LoadedSale> sale = load_sale(returned_sale);
    // Both returns below index into the lines, so a sale that is missing or has fewer than two
    // lines gets none. Against the picks above, the first returns 1 of 3 and the second returns 2
    // of 2.
    if (sale && sale->lines.size() >= 2) {
        record_return({ .sale_item_id = sale->lines[0].item.id,
            .qty = 1,
            .reason = QStringLiteral("Damaged box"),
            .restock = false,
            .user_id = demo.admin.id });
        record_return({ .sale_item_id = sale->lines[1].item.id,
            .qty = 2,
            .reason = QString(),
            .restock = true,
            .user_id = demo.admin.id });
    }

    for (const char* name : { "Shop Rent", "Electricity & Gas", "Staff Wages", "Transport", "Cleaning" })
        add_expense_category(QString::fromUtf8(name));
    // Maps each name to its id for the expenses below. Every category used there must be in the
    // list added above, because operator[] would quietly give 0 for an unknown name.
    std::map<QString, qint64> categories;
    for (const ExpenseCategory& c : list_expense_categories())
        categories[c.name] = c.id;
    const QDate today = Clock::now_local().date();
    struct DemoExpense {
        int days_ago;
        const char* category;
        const char* description;
        double amount;
        const char* method;
        const char* notes;
    };
    // A null category means the expense has none, while notes must be a real string, empty when
    // there is nothing to say, because its first character is read.
    const DemoExpense expenses[] = {
        { 0, "Transport", "Delivery van fuel", 3500, "cash", "" },
        { 1, "Cleaning", "Floor cleaner and mops", 1240.5, "cash", "" },
        { 3, "Electricity & Gas", "Electricity bill", 18450, "bank", "Meter 2231-A" },
        { 6, nullptr, "Tea for staff", 650, "cash", "" },
        { 9, "Staff Wages", "Part-time helper, week 2", 9000, "cash", "" },
        { 14, "Electricity & Gas", "Gas bill", 3200, "card", "" },
        { 20, "Transport", "Stock pickup", 1800, "other", "Paid by the supplier's rider" },
        { 28, "Shop Rent", "Shop rent", 85000, "bank", "Receipt filed" },
    };
    for (const DemoExpense& e : expenses) {
        ExpenseData d;
        if (e.category) d.category_id = categories[QString::fromUtf8(e.category)];
        d.description = QString::fromUtf8(e.description);
        d.amount = e.amount;
        d.payment_method = QString::fromUtf8(e.method);
        d.expense_date = qdate_to_dt(today.addDays(-e.days_ago));
        // Empty notes leave the field unset instead of storing an empty text.
        if (*e.notes) d.notes = QString::fromUtf8(e.notes);
        add_expense(d, demo.manager.id);
    }
    return returned_sale;
}

} // namespace pos::shots
