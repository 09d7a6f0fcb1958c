/*
 * Fills a database with a repeatable shop. One generator with a fixed start value makes the random
 * choices, and a row's values depend on how many draws came before it, so adding, removing or
 * moving a draw changes the data that follows. Parent rows are inserted before the rows that refer
 * to them, and their returned ids are kept in vectors from which later tables pick. The inserts
 * share one session, committed once at the end.
 */
#include "support/seed_shop.h"

#include "core/db/database.h"

#include <QDateTime>
#include <algorithm>
#include <functional>
#include <vector>

namespace pos::test {

namespace {

// A small generator of its own, so that every run and every platform draws the same numbers.
class Draw {
public:
    // One step of a linear congruential generator; the unsigned arithmetic wraps modulo 2^64 by
    // definition. The shift drops the low 33 bits, which include the least random ones, and leaves
    // a value from 0 to 2^31 - 1.
    quint32 next()
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return quint32(state_ >> 33);
    }
    // Gives 0 to n - 1. `n` must be at least 1, as 0 would divide by zero.
    int below(int n) { return int(next() % quint32(n)); }
    // A money amount in cents between the bounds.
    double cents(int from_cents, int to_cents)
    {
        // The + 1 lets the upper bound be drawn too: cents(50, 5000) adds 0 to 4950 to 50 and
        // gives 0.50 to 50.00.
        return (from_cents + below(to_cents - from_cents + 1)) / 100.0;
    }

private:
    quint64 state_ = 20260102;
};

QString stamp(const QDateTime& utc)
{
    // The three zeros after zzz are literal text that pads milliseconds to six decimals, as in
    // "2026-01-02 06:00:00.123000". The fixed width makes text order equal to time order.
    return utc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz000"));
}

} // namespace

// `size.products` may be 0 only if sales, purchase orders and purchase returns are 0 as well,
// since those loops pick an item with below(items.size()).
void seed_generated_shop(const ShopSize& size, const QDate& last_day)
{
    Draw d;
    const QDateTime start(last_day.addDays(-59), QTime(6, 0), Qt::UTC);
    // 60 days less 8 hours: the stamps run from 06:00 on the first day to just before 22:00 UTC on
    // `last_day`. The product is widened from its first factor on, because 5,184,000,000 ms does
    // not fit a 32-bit int.
    const qint64 span_ms = qint64(60) * 24 * 3600 * 1000 - 8 * 3600 * 1000;
    // Rows are written in time order, as a shop writes them: ids ascend with their time stamps.
    auto moments = [&](int n) {
        std::vector<qint64> at;
        at.reserve(size_t(n));
        // Both draws are below 2^31, so their product stays below 2^62 and cannot overflow. A
        // single draw reaches only about 2.1 billion and would leave the later part of the 5.2
        // billion ms span empty.
        for (int i = 0; i < n; ++i)
            at.push_back(qint64(d.next()) * d.next() % span_ms);
        std::sort(at.begin(), at.end());
        std::vector<QString> out;
        for (const qint64 ms : at)
            out.push_back(stamp(start.addMSecs(ms)));
        return out;
    };

    Session s = get_session();
    std::vector<qint64> categories;
    for (int i = 0; i < 10; ++i)
        categories.push_back(s.insert("categories", { { "name", QStringLiteral("Category %1").arg(i) } }));
    std::vector<qint64> cashiers;
    for (int i = 0; i < 5; ++i)
        cashiers.push_back(s.insert("users",
            { { "name", QStringLiteral("Cashier %1").arg(QChar(u'A' + i)) },
                { "role", QStringLiteral("cashier") },
                { "pin_hash", QStringLiteral("%1").arg(i, 64, 10, QLatin1Char('0')) }, { "is_active", 1 } }));
    std::vector<qint64> suppliers;
    for (int i = 0; i < 20; ++i)
        suppliers.push_back(
            s.insert("suppliers", { { "name", QStringLiteral("Supplier %1").arg(i) }, { "is_active", 1 } }));

    struct Item {
        qint64 id;
        double price;
        double cost;
        double tax;
    };
    std::vector<Item> items;
    // Mixed case, a letter outside ASCII and a leading underscore (a wildcard in SQL LIKE) give
    // names on which sorting and searching can differ. One word is spelled in UTF-8 bytes, so the
    // list must be read with fromUtf8.
    static const char* const WORDS[]
        = { "tea", "Tea", "rice", "Soap", "\xc3\x84pfel", "bread", "Milk", "_oil" };
    for (int i = 0; i < size.products; ++i) {
        const double price = d.cents(50, 5000);
        // About one product in ten has no cost; the others cost 40 to 89 percent of the price, so
        // a price of 10.00 with a draw of 20 costs 6.00. The result is not rounded to cents.
        const double cost = d.below(10) == 0 ? 0.0 : price * (40 + d.below(50)) / 100.0;
        static const double TAX_RATES[] = { 0.0, 7.0, 19.0 };
        const double tax = TAX_RATES[d.below(3)];
        // Stock runs from -20 to 179.5, so negative and fractional quantities occur. It is set
        // directly, with no ledger row inserted here.
        const qint64 id = s.insert("products",
            { { "sku", QStringLiteral("G-%1").arg(i, 5, 10, QLatin1Char('0')) },
                { "barcode",
                    d.below(5) == 0 ? QVariant()
                                    : QVariant(QStringLiteral("400%1").arg(i, 9, 10, QLatin1Char('0'))) },
                { "name",
                    QString(QString::fromUtf8(WORDS[d.below(8)]) + QStringLiteral(" %1").arg(d.below(400))) },
                { "category_id", d.below(20) == 0 ? QVariant() : QVariant(categories[size_t(d.below(10))]) },
                { "cost_price", cost }, { "sale_price", price }, { "tax_rate", tax },
                { "stock_qty", double(d.below(200)) - 20 + (d.below(4) == 0 ? 0.5 : 0.0) },
                { "reorder_level", double(d.below(30)) }, { "is_active", d.below(50) == 0 ? 0 : 1 } });
        items.push_back({ id, price, cost, tax });
    }

    struct Line {
        qint64 sale_id;
        qint64 item_id;
        qint64 product_id;
        double qty;
        QString at;
    };
    std::vector<Line> lines;
    const std::vector<QString> sale_times = moments(size.sales);
    for (int i = 0; i < size.sales; ++i) {
        const QString at = sale_times[size_t(i)];
        const int count = 1 + d.below(7);
        // The lines are drawn before the sale is inserted because its row needs their totals,
        // while the line rows need the sale's id. The pointers stay valid since `items` no longer
        // grows after the product loop.
        std::vector<std::pair<const Item*, double>> picked;
        double subtotal = 0, tax_total = 0;
        for (int k = 0; k < count; ++k) {
            const Item& it = items[size_t(d.below(int(items.size())))];
            // About one line in six has a quantity in quarters, from 0.25 to 2.0; the others have
            // 1 to 3 whole pieces.
            const double qty = d.below(6) == 0 ? (1 + d.below(8)) * 0.25 : double(1 + d.below(3));
            picked.push_back({ &it, qty });
            subtotal += it.price * qty;
            tax_total += it.price * qty * it.tax / 100.0;
        }
        // About one sale in eight gets 5 percent off the total with tax. Two pieces at 10.00 with
        // 19 percent tax give 20.00 + 3.80, a discount of 1.19 and a grand total of 22.61.
        const double discount = d.below(8) == 0 ? (subtotal + tax_total) * 0.05 : 0.0;
        const double grand = subtotal + tax_total - discount;
        const qint64 sale = s.insert("sales",
            { { "invoice_no", QStringLiteral("INV-%1").arg(i, 6, 10, QLatin1Char('0')) },
                { "cashier_id", cashiers[size_t(d.below(5))] }, { "subtotal", subtotal },
                { "tax_total", tax_total }, { "discount_total", discount }, { "grand_total", grand },
                { "customer_name",
                    d.below(5) == 0 ? QVariant(QStringLiteral("Customer %1").arg(d.below(300)))
                                    : QVariant(QStringLiteral("Walk-in Customer")) },
                { "created_at", at } });
        for (const auto& [it, qty] : picked) {
            // The sale's discount is not spread over its lines: in the discounted example above
            // the line total stays 23.80.
            const qint64 line = s.insert("sale_items",
                { { "sale_id", sale }, { "product_id", it->id }, { "qty", qty }, { "unit_price", it->price },
                    { "tax_amount", it->price * qty * it->tax / 100.0 },
                    { "line_total", it->price * qty * (1 + it->tax / 100.0) } });
            lines.push_back({ sale, line, it->id, qty, at });
        }
        s.insert("payments",
            { { "sale_id", sale },
                { "method", d.below(3) == 0 ? QStringLiteral("card") : QStringLiteral("cash") },
                { "amount", grand } });
    }

    const std::vector<QString> return_times = moments(size.returns);
    // Without sale lines there is nothing to return, and below(0) would divide by zero.
    for (int i = 0; i < size.returns && !lines.empty(); ++i) {
        const Line& l = lines[size_t(d.below(int(lines.size())))];
        // Takes back the whole line or half of it; about one return in three is not restocked.
        s.insert("returns",
            { { "sale_id", l.sale_id }, { "sale_item_id", l.item_id }, { "product_id", l.product_id },
                { "qty", l.qty / (1 + d.below(2)) }, { "reason", QStringLiteral("damaged") },
                { "restocked", d.below(3) == 0 ? 0 : 1 }, { "created_by_id", cashiers[0] },
                { "created_at", return_times[size_t(i)] } });
    }

    static const char* const STATUSES[]
        = { "ordered", "partially_received", "received", "cancelled", "draft" };
    const std::vector<QString> po_times = moments(size.purchase_orders);
    for (int i = 0; i < size.purchase_orders; ++i) {
        const QString status = QString::fromLatin1(STATUSES[d.below(5)]);
        const qint64 po = s.insert("purchase_orders",
            { { "po_number", QStringLiteral("PO-%1").arg(i, 5, 10, QLatin1Char('0')) },
                { "supplier_id", suppliers[size_t(d.below(20))] }, { "status", status },
                { "order_date", po_times[size_t(i)] }, { "created_at", po_times[size_t(i)] } });
        const int count = 1 + d.below(9);
        for (int k = 0; k < count; ++k) {
            const Item& it = items[size_t(d.below(int(items.size())))];
            const double ordered = double(1 + d.below(40));
            // A partial receipt stays below the ordered quantity: 12 ordered gives 0 to 11
            // received. The statuses other than these two leave it at 0.
            const double received = status == QLatin1String("received") ? ordered
                : status == QLatin1String("partially_received")         ? double(d.below(int(ordered)))
                                                                        : 0.0;
            s.insert("purchase_order_items",
                { { "po_id", po }, { "product_id", it.id }, { "qty_ordered", ordered },
                    { "unit_cost", it.cost }, { "qty_received", received } });
        }
    }
    const std::vector<QString> purchase_return_times = moments(size.purchase_returns);
    for (int i = 0; i < size.purchase_returns; ++i) {
        const Item& it = items[size_t(d.below(int(items.size())))];
        s.insert("purchase_returns",
            { { "supplier_id", suppliers[size_t(d.below(20))] }, { "product_id", it.id },
                { "qty", double(1 + d.below(5)) }, { "unit_cost", it.cost },
                { "reason", QStringLiteral("broken") }, { "created_at", purchase_return_times[size_t(i)] } });
    }

    std::vector<qint64> expense_categories;
    for (const char* name : { "Rent", "Power", "Water", "Wages", "Cleaning", "Repairs", "Fees", "Other" })
        expense_categories.push_back(
            s.insert("expense_categories", { { "name", QString::fromLatin1(name) } }));
    std::vector<int> expense_days;
    for (int i = 0; i < size.expenses; ++i)
        expense_days.push_back(d.below(60));
    // The values count days back from `last_day`, so descending order puts the oldest expense
    // first and ids ascend with the dates.
    std::sort(expense_days.begin(), expense_days.end(), std::greater<int>());
    for (int i = 0; i < size.expenses; ++i) {
        const QDate day = last_day.addDays(-expense_days[size_t(i)]);
        s.insert("expenses",
            { { "category_id",
                  d.below(10) == 0 ? QVariant() : QVariant(expense_categories[size_t(d.below(8))]) },
                { "description", QStringLiteral("Expense %1").arg(i) }, { "amount", d.cents(100, 90000) },
                { "payment_method", QStringLiteral("cash") }, { "expense_date", day } });
    }
    s.commit();
}

} // namespace pos::test
