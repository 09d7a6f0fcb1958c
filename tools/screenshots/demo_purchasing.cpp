/*
 * Adds suppliers, purchase orders and returns to suppliers on top of the demo shop. Suppliers are
 * inserted directly, but orders, receipts, the cancellation and returns go through the core
 * purchasing functions, under a clock fixed to a moving date in May 2024. seed_demo_data must have
 * run first, as its supplier, products and admin user are used here. The clock is released at the
 * end.
 */
#include "demo_purchasing.h"

#include "core/app/clock.h"
#include "core/db/database.h"
#include "core/purchasing/purchase_orders.h"
#include "core/purchasing/purchase_returns.h"

#include <QTimeZone>

namespace pos::shots {

namespace {

// A null contact, phone or email is stored as NULL rather than as empty text.
qint64 add_supplier(
    Session& s, const char* name, const char* contact, const char* phone, const char* email, bool active)
{
    return s.insert("suppliers",
        { { "name", QString::fromUtf8(name) },
            { "contact_person", contact ? QVariant(QString::fromUtf8(contact)) : QVariant() },
            { "phone", phone ? QVariant(QString::fromUtf8(phone)) : QVariant() },
            { "email", email ? QVariant(QString::fromUtf8(email)) : QVariant() },
            { "is_active", active ? 1 : 0 } });
}

} // namespace

const DemoPurchasing& seed_demo_purchasing(const DemoData& demo)
{
    // Static, so the returned reference stays valid and a second call adds no duplicate rows.
    // Later calls ignore their argument.
    static DemoPurchasing seeded;
    static bool done = false;
    if (done) return seeded;
    done = true;

    // Orders below refer to suppliers by position: 0 is Metro Wholesale, 1 the dairy, 2 the spice
    // trader, 3 the home supplier. The inactive bakery is left out and so gets no orders.
    std::vector<qint64> suppliers;
    {
        Session s = get_session();
        seeded.metro_supplier_id
            = s.scalar(QStringLiteral("SELECT id FROM suppliers WHERE name = 'Metro Wholesale'"))
                  .toLongLong();
        suppliers.push_back(seeded.metro_supplier_id);
        suppliers.push_back(add_supplier(
            s, "Green Valley Dairy", "Sana Javed", "042-35761122", "sales@greenvalley.example", true));
        suppliers.push_back(
            add_supplier(s, "Karachi Spice Traders", "Imran Sheikh", "021-34567890", nullptr, true));
        add_supplier(s, "Old Town Bakery", "Yusuf Ali", nullptr, nullptr, false);
        suppliers.push_back(add_supplier(
            s, "bright Home Supplies", nullptr, "0321-7654321", "hello@brighthome.example", true));
        s.commit();
    }
    const auto& p = demo.product_ids;
    // Wraps round past the end of the list, which must not be empty.
    auto product = [&](size_t i) { return p[i % p.size()]; };

    // Orders a day apart, so their numbers and dates differ.
    QDateTime at(QDate(2024, 5, 20), QTime(9, 15, 0), QTimeZone::utc());
    auto create = [&](qint64 supplier, std::vector<std::pair<size_t, double>> lines, const char* notes) {
        Clock::set_fixed(at);
        // Moves on by a day and 37 minutes: the first order is at 09:15 on 20 May, the second at
        // 09:52 on 21 May. The clock itself stays at the order's time, so a receipt or
        // cancellation that follows falls at that same moment.
        at = at.addDays(1).addSecs(37 * 60);
        NewPurchaseOrder order;
        order.supplier_id = supplier;
        order.notes = QString::fromUtf8(notes);
        order.created_by_id = demo.admin.id;
        // The unit cost depends on the index alone: index 3 costs 40 + 12.5 * 3 = 77.5, and index
        // 9 is back at 40. give_back repeats the formula so that a return costs the same as the
        // ordered item.
        for (const auto& [index, qty] : lines)
            order.lines.push_back({ product(index), QString(), qty, 40.0 + 12.5 * double(index % 9) });
        return create_purchase_order(order).id;
    };
    // Receipts need line ids, but create returns just the order's id. Sorting by id is what lets
    // [0] and [1] stand for the first and second line.
    auto lines_of = [](qint64 po) {
        Session s = get_session();
        std::vector<qint64> ids;
        Query q = s.query(
            QStringLiteral("SELECT id FROM purchase_order_items WHERE po_id = ? ORDER BY id"), { po });
        while (q.next())
            ids.push_back(q.value(0).toLongLong());
        return ids;
    };

    const qint64 received = create(suppliers[0], { { 0, 24 }, { 3, 12 } }, "Monthly restock");
    receive_purchase_order(received, { { lines_of(received)[0], 24 }, { lines_of(received)[1], 12 } });
    const qint64 cancelled = create(suppliers[1], { { 5, 30 } }, "Duplicate of an earlier order");
    cancel_purchase_order(cancelled);
    seeded.partial_po_id = create(suppliers[0], { { 1, 48 }, { 2, 10 }, { 4, 6.5 } }, "Deliver before Eid");
    // 20 of the 48 ordered on the first line arrive and the other two lines get nothing, which
    // leaves the order open.
    receive_purchase_order(seeded.partial_po_id, { { lines_of(seeded.partial_po_id)[0], 20 } });
    create(suppliers[2], { { 6, 5 }, { 7, 5 }, { 8, 2 }, { 9, 1 } }, "");
    create(suppliers[3], { { 10, 100 } }, "Call before delivery");

    auto give_back = [&](qint64 supplier, size_t index, double qty, const char* reason) {
        Clock::set_fixed(at);
        // Returns follow the five orders, 5 hours 11 minutes apart: 12:20, 17:31 and 22:42 on 25
        // May.
        at = at.addSecs(5 * 3600 + 11 * 60);
        NewPurchaseReturn ret;
        ret.supplier_id = supplier;
        ret.product_id = product(index);
        ret.qty = qty;
        ret.unit_cost = 40.0 + 12.5 * double(index % 9);
        ret.reason = QString::fromUtf8(reason);
        ret.created_by_id = demo.admin.id;
        record_purchase_return(ret);
    };
    give_back(suppliers[0], 0, 2, "Damaged in transit");
    give_back(suppliers[1], 5, 1.5, "");
    give_back(suppliers[0], 3, 6, "Past expiry date");
    // Without this, code that asks Clock for the time later in the run would still get May 2024.
    Clock::set_fixed(std::nullopt);
    return seeded;
}

} // namespace pos::shots
