/*
 * Fills the demo shop's database with a dated trading history, placed backwards from the
 * application clock's current day so the records look recent whenever it runs. Sales come first,
 * because the customer returns that follow pick up their line ids from the database; purchase
 * orders, supplier returns and expenses then build on the product list read at the start. All
 * steps share one session, which is committed after the last insert. Amounts, dates and statuses
 * follow from loop counters or from a random generator with a fixed seed.
 */
#include "demo_reports.h"

#include "core/app/clock.h"
#include "core/db/database.h"
#include "core/db/datetime.h"

#include <QTimeZone>
#include <cmath>
#include <random>
#include <tuple>

namespace pos::shots {

namespace {

// Steps back whole calendar days from today and then sets the wall-clock time, so 0 means today
// and the hour stays the same across a daylight-saving change.
QString at_local(int days_ago, int hour, int minute)
{
    const QDate day = Clock::now_local().date().addDays(-days_ago);
    return to_db_datetime(QDateTime(day, QTime(hour, minute), QTimeZone::systemTimeZone()));
}

QString expense_day(int days_ago)
{
    return qdate_to_dt(Clock::now_local().date().addDays(-days_ago));
}

} // namespace

DemoReports seed_demo_reports(const DemoData& demo)
{
    // Both statics outlive the call: a second call returns the stored ids at once, inserts nothing
    // and ignores its argument.
    static DemoReports seeded;
    static bool done = false;
    if (done) return seeded;
    done = true;
    // The constant seed repeats the same draws on each run. An extra draw anywhere shifts all the
    // later ones, and with them the products, quantities and times of the sales.
    std::mt19937 rng(11);
    Session s = get_session();
    // Picks below take a position in this id-ordered list modulo its size, so it must not be
    // empty; the return without a sale needs at least three products.
    std::vector<std::pair<qint64, QString>> products;
    {
        Query q
            = s.query(QStringLiteral("SELECT id, name, sale_price, cost_price FROM products ORDER BY id"));
        while (q.next())
            products.push_back({ q.value(0).toLongLong(), q.value(1).toString() });
    }
    auto price_of = [&](qint64 id) {
        return s.scalar(QStringLiteral("SELECT sale_price FROM products WHERE id = ?"), { id }).toDouble();
    };
    // Repeated entries weight the random draw: four of the eight are walk-in customers. The order
    // matters too, since today's sales take positions 2 to 5.
    const QStringList customers { "Walk-in Customer", "Walk-in Customer", "Walk-in Customer", "Amina Yusuf",
        "Rahul Mehta", "Grace Okafor", "Walk-in Customer", "Tom & Jerry's Café" };
    const std::vector<qint64> cashiers { demo.cashier.id, demo.manager.id, demo.admin.id };
    // Shared by all calls of add_sale, so the numbering runs on from the earlier days into today's
    // sales.
    int invoice = 1;
    auto add_sale = [&](int days_ago, int hour, int minute, const QString& customer, qint64 cashier,
                        const QVariant& notes) {
        const int lines = 1 + int(rng() % 4);
        double subtotal = 0, tax = 0;
        struct L {
            qint64 product;
            double qty, price, tax, total;
        };
        // Lines wait here because the sale row needs their totals, while their own rows need the
        // id that the sale's insert returns.
        std::vector<L> picked;
        for (int l = 0; l < lines; ++l) {
            const auto& p = products[rng() % products.size()];
            const double price = price_of(p.first);
            const double qty = 1 + double(rng() % 3);
            // Three or more at the volume tier: a tenth off the base price.
            const double charged = qty >= 3 ? price * 0.9 : price;
            // Products whose id divides by 3 carry 10% tax, worked out on the reduced price. At a
            // price of 100, three pieces are charged 90 each: 270 plus 27 tax makes a line total
            // of 297, while unit_price keeps the 100.
            const double t = (p.first % 3 == 0) ? charged * qty * 0.1 : 0;
            picked.push_back({ p.first, qty, price, t, charged * qty + t });
            subtotal += charged * qty;
            tax += t;
        }
        // Every fifth invoice gets 5% off the taxed sum: 297 loses 14.85 and leaves 282.15. The
        // stored subtotal and tax stay undiscounted.
        const double discount = (invoice % 5 == 0) ? 0.05 * (subtotal + tax) : 0;
        const double grand = subtotal + tax - discount;
        const QString created = at_local(days_ago, hour, minute);
        const qint64 id = s.insert("sales",
            { { "invoice_no",
                  QStringLiteral("INV-%1-%2")
                      .arg(created.left(10).remove('-'))
                      .arg(invoice++, 3, 10, QLatin1Char('0')) },
                { "cashier_id", cashier }, { "subtotal", subtotal }, { "tax_total", tax },
                { "discount_total", discount }, { "grand_total", grand },
                { "payment_status", QStringLiteral("paid") }, { "customer_name", customer },
                { "notes", notes }, { "created_at", created } });
        for (const L& l : picked)
            s.insert("sale_items",
                { { "sale_id", id }, { "product_id", l.product }, { "qty", l.qty }, { "unit_price", l.price },
                    { "tax_amount", l.tax }, { "line_total", l.total } });
        // The insert above has already advanced the counter, so the split payment falls on
        // invoices 003, 007, 011 and so on. Its cash and card parts add up to the grand total.
        if (invoice % 4 == 0) {
            s.insert(
                "payments", { { "sale_id", id }, { "method", QStringLiteral("cash") }, { "amount", 100.0 } });
            s.insert("payments",
                { { "sale_id", id }, { "method", QStringLiteral("card") }, { "amount", grand - 100.0 } });
        } else {
            // Cash is rounded up to full hundreds, as a customer hands over notes: a total of 230
            // is paid with 300, and an exact 300 stays 300.
            s.insert("payments",
                { { "sale_id", id }, { "method", QStringLiteral("cash") },
                    { "amount", std::ceil(grand / 100) * 100 } });
        }
        return id;
    };
    // Oldest day first, so ids and invoice numbers rise with the date. Two sales a day over 29
    // days use up numbers 1 to 58.
    for (int days = 29; days >= 1; --days)
        for (int k = 0; k < 2; ++k)
            add_sale(days, 9 + int(rng() % 9), int(rng() % 60), customers[int(rng() % customers.size())],
                cashiers[rng() % cashiers.size()], QVariant());
    const int hours[] = { 8, 9, 10, 11 };
    // Today's four sales have fixed times, 08:05, 09:16, 10:27 and 11:38. Only the second carries
    // a note, and its id is the one handed back to the caller.
    for (int k = 0; k < 4; ++k) {
        const qint64 id = add_sale(0, hours[k], 5 + 11 * k, customers[k + 2], cashiers[k % 3],
            k == 1 ? QVariant(QStringLiteral("Deliver to the back door after 5 pm; gift wrap the tea."))
                   : QVariant());
        if (k == 1) seeded.sale_id = id;
    }
    // Returns: lines of earlier sales, and one without a sale.
    {
        std::vector<std::tuple<qint64, qint64, qint64>> lines;
        {
            Query q = s.query(QStringLiteral(
                "SELECT si.id, si.sale_id, si.product_id FROM sale_items si ORDER BY si.id LIMIT 40"));
            while (q.next())
                lines.push_back(
                    { q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong() });
        }
        for (int k = 0; k < 4 && k * 9 < int(lines.size()); ++k) {
            const auto& [line, sale, product] = lines[size_t(k * 9)];
            s.insert("returns",
                { { "sale_id", sale }, { "sale_item_id", line }, { "product_id", product }, { "qty", 1.0 },
                    { "reason", QStringLiteral("damaged") }, { "restocked", k % 2 },
                    { "created_by_id", demo.manager.id }, { "created_at", at_local(20 - 4 * k, 15, 10) } });
        }
        s.insert("returns",
            { { "product_id", products[2].first }, { "qty", 2.0 }, { "reason", QStringLiteral("no receipt") },
                { "restocked", 1 }, { "created_by_id", demo.admin.id },
                { "created_at", at_local(2, 12, 40) } });
    }
    // Suppliers, orders, returns to suppliers.
    const qint64 fresh
        = s.insert("suppliers", { { "name", QStringLiteral("Fresh Farms Ltd") }, { "is_active", 1 } });
    const qint64 metro
        = s.insert("suppliers", { { "name", QStringLiteral("Metro Wholesale") }, { "is_active", 1 } });
    // Indexed by the order loop's counter, so the list must hold as many entries as that loop has
    // rounds.
    const char* statuses[]
        = { "received", "partially_received", "ordered", "cancelled", "received", "ordered" };
    // Orders are dated 25, 21, 17, 13, 9 and 5 days ago and alternate between the two suppliers.
    for (int k = 0; k < 6; ++k) {
        const qint64 po = s.insert("purchase_orders",
            { { "po_number",
                  QStringLiteral("PO-%1-%2")
                      .arg(at_local(25 - 4 * k, 10, 0).left(10).remove('-'))
                      .arg(k + 1, 3, 10, QLatin1Char('0')) },
                { "supplier_id", k % 2 ? metro : fresh }, { "status", QString::fromLatin1(statuses[k]) },
                { "order_date", at_local(25 - 4 * k, 10, 0) }, { "created_by_id", demo.manager.id },
                { "notes",
                    k == 1 ? QVariant(QStringLiteral("Second half of the rice arrives next week."))
                           : QVariant() } });
        if (k == 1) seeded.po_id = po;
        // Gives 2, 3, 4, 2, 3 and 4 lines. The partly received order thus has three, ordering 10,
        // 20 and 30 and receiving 5, 10 and 15.
        for (int l = 0; l < 2 + k % 3; ++l) {
            const qint64 product = products[size_t((k * 5 + l * 3) % products.size())].first;
            const double ordered = 10.0 * (1 + l);
            const double received = statuses[k] == QLatin1String("received") ? ordered
                : statuses[k] == QLatin1String("partially_received")         ? ordered / 2
                                                                             : 0;
            s.insert("purchase_order_items",
                { { "po_id", po }, { "product_id", product }, { "qty_ordered", ordered },
                    { "unit_cost", 0.6 * price_of(product) }, { "qty_received", received } });
        }
    }
    for (int k = 0; k < 3; ++k) {
        const qint64 product = products[size_t(k * 4 % products.size())].first;
        s.insert("purchase_returns",
            { { "supplier_id", k % 2 ? metro : fresh }, { "product_id", product }, { "qty", 2.0 + k },
                { "unit_cost", 0.6 * price_of(product) }, { "reason", QStringLiteral("past its date") },
                { "created_by_id", demo.manager.id }, { "created_at", at_local(18 - 6 * k, 14, 20) } });
    }
    // Expenses.
    // The expenses demo may have made these categories already: reuse them.
    const auto category = [&s](const QString& name) -> qint64 {
        // An invalid value is taken to mean that no category has this name, and only then is one
        // inserted.
        const QVariant id
            = s.scalar(QStringLiteral("SELECT id FROM expense_categories WHERE name = ?"), { name });
        return id.isValid() ? id.toLongLong() : s.insert("expense_categories", { { "name", name } });
    };
    const qint64 rent = category(QStringLiteral("Rent"));
    const qint64 power = category(QStringLiteral("Utilities"));
    const qint64 wages = category(QStringLiteral("Wages"));
    struct E {
        qint64 cat;
        const char* what;
        double amount;
        const char* method;
        int days_ago;
        const char* notes;
    };
    // A category of 0 and empty notes are stored as NULL, which gives the list one expense without
    // a category.
    const E expenses[] = { { rent, "Shop rent", 45000, "bank", 28, "" },
        { power, "Electricity bill", 6230.5, "card", 21, "" },
        { wages, "Part-time helper", 12000, "cash", 14, "Two weeks" },
        { power, "Water", 980, "cash", 10, "" }, { 0, "Cleaning supplies", 1450, "cash", 6, "" },
        { wages, "Part-time helper", 12000, "cash", 0, "Two weeks" } };
    for (const E& e : expenses)
        s.insert("expenses",
            { { "category_id", e.cat ? QVariant(e.cat) : QVariant() },
                { "description", QString::fromUtf8(e.what) }, { "amount", e.amount },
                { "payment_method", QString::fromLatin1(e.method) },
                { "expense_date", expense_day(e.days_ago) },
                { "notes", *e.notes ? QVariant(QString::fromUtf8(e.notes)) : QVariant() },
                { "created_by_id", demo.admin.id } });
    s.commit();
    return seeded;
}

} // namespace pos::shots
