#include "core/app/clock.h"
#include "core/db/database.h"
#include "core/db/numbered_insert.h"
#include "core/purchasing/purchase_orders.h"
#include "core/sales/sale_recording.h"
#include "support/app_fixture.h"
#include "support/seed.h"
#include "support/seed_purchasing.h"

#include <QtTest>
#include <memory>

using namespace pos;

namespace {

const QDateTime MOMENT(QDate(2024, 3, 5), QTime(8, 9, 7), Qt::LocalTime);

QString stamp(int seconds_later)
{
    return MOMENT.addSecs(seconds_later).toString(QStringLiteral("yyyyMMddHHmmss"));
}

struct Counts {
    qint64 sales, items, ledger, payments, orders, order_lines;
    bool operator==(const Counts&) const = default;
};

Counts counts()
{
    return { test::count_rows("sales"), test::count_rows("sale_items"), test::count_rows("inventory_ledger"),
        test::count_rows("payments"), test::count_rows("purchase_orders"),
        test::count_rows("purchase_order_items") };
}

} // namespace

// Invoice and PO numbers are the clock to the second; several tills recording in one second must each get
// a number of their own, or a clear refusal with nothing stored.
class TestNumberedInsert : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<test::TempApp> app_;
    qint64 product_ = 0;
    qint64 supplier_ = 0;

private Q_SLOTS:
    void init()
    {
        app_ = std::make_unique<test::TempApp>();
        Clock::set_fixed(MOMENT);
        product_
            = test::add_product({ .name = QStringLiteral("Milk"), .sale_price = 2.0, .stock_qty = 10.0 });
        supplier_ = test::add_supplier(QStringLiteral("Dairy"));
    }
    void cleanup()
    {
        app_.reset();
        Clock::set_fixed(std::nullopt);
    }

    void taken_numbers_move_on_by_a_second_data()
    {
        QTest::addColumn<bool>("po");
        QTest::addColumn<int>("taken"); // numbers of this second and the next ones already stored
        QTest::addColumn<int>("expected"); // seconds later of the number used; -1: refused
        for (const bool po : { false, true }) {
            const char* kind = po ? "po" : "sale";
            QTest::addRow("%s, free", kind) << po << 0 << 0;
            QTest::addRow("%s, same second taken", kind) << po << 1 << 1;
            QTest::addRow("%s, five taken: the last retry", kind) << po << 5 << 5;
            QTest::addRow("%s, six taken: refused", kind) << po << 6 << -1;
        }
    }
    void taken_numbers_move_on_by_a_second()
    {
        QFETCH(bool, po);
        QFETCH(int, taken);
        QFETCH(int, expected);
        for (int i = 0; i < taken; ++i) {
            if (po) {
                Session s = get_session();
                s.insert("purchase_orders",
                    { { "po_number", QString(QStringLiteral("PO-") + stamp(i)) },
                        { "supplier_id", supplier_ }, { "status", QStringLiteral("ordered") } });
                s.commit();
            } else {
                test::add_sale(QStringLiteral("INV-") + stamp(i), { { product_, 1 } });
            }
        }
        const double stock = test::get_product(product_).stock_qty;
        const Counts before = counts();

        QString number;
        QString error;
        try {
            if (po) {
                NewPurchaseOrder order;
                order.supplier_id = supplier_;
                order.lines.push_back({ product_, QString(), 4, 1.5 });
                number = create_purchase_order(order).po_number;
            } else {
                SaleToRecord sale;
                sale.cashier_id = test::get_user_by_name(QStringLiteral("Cashier")).id;
                sale.lines = { CartLine(test::get_product(product_), 3) };
                sale.total_payable = 6.0;
                sale.payments = { { QStringLiteral("Cash"), 6.0 } };
                number = _write_sale(sale);
            }
        } catch (const DbError& e) {
            error = e.message();
        }

        Counts after = before;
        if (expected < 0) {
            QCOMPARE(error,
                po ? QStringLiteral("UNIQUE constraint failed: purchase_orders.po_number")
                   : QStringLiteral("UNIQUE constraint failed: sales.invoice_no"));
            QCOMPARE(test::get_product(product_).stock_qty, stock);
        } else {
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QCOMPARE(number, (po ? QStringLiteral("PO-") : QStringLiteral("INV-")) + stamp(expected));
            if (po) {
                ++after.orders;
                ++after.order_lines;
            } else {
                ++after.sales;
                ++after.items;
                ++after.ledger;
                ++after.payments;
                QCOMPARE(test::get_product(product_).stock_qty, stock - 3);
            }
        }
        // The refused tries left nothing behind, and nothing was written twice.
        QVERIFY(counts() == after);
        const char* sql = po ? "SELECT COUNT(*) FROM purchase_orders WHERE po_number = ?"
                             : "SELECT COUNT(*) FROM sales WHERE invoice_no = ?";
        if (!number.isEmpty()) {
            Session s = get_session();
            QCOMPARE(s.scalar(QLatin1String(sql), { number }).toLongLong(), 1LL);
        }
    }

    void later_clock_is_used_when_it_has_moved_on()
    {
        // The clock has run on past the next second while the first try was refused: its own second wins.
        test::add_sale(QStringLiteral("INV-") + stamp(0), { { product_, 1 } });
        Session s = get_session();
        QString number;
        insert_numbered(
            s, "sales", "invoice_no", MOMENT.toUTC(), invoice_number_for,
            [&](const QString& candidate) {
                Clock::set_fixed(MOMENT.addSecs(9));
                return s.insert("sales",
                    { { "invoice_no", candidate }, { "cashier_id", 1 }, { "subtotal", 0.0 },
                        { "tax_total", 0.0 }, { "discount_total", 0.0 }, { "grand_total", 0.0 },
                        { "payment_status", QStringLiteral("paid") } });
            },
            &number);
        s.commit();
        QCOMPARE(number, QStringLiteral("INV-") + stamp(9));
    }

    void other_failures_are_not_retried()
    {
        Session s = get_session();
        int tries = 0;
        try {
            insert_numbered(
                s, "sales", "invoice_no", MOMENT.toUTC(), invoice_number_for,
                [&](const QString&) -> qint64 {
                    ++tries;
                    throw DbError("NOT NULL constraint failed: sales.cashier_id");
                },
                nullptr);
            QFAIL("the failure was swallowed");
        } catch (const DbError& e) {
            QCOMPARE(e.message(), QStringLiteral("NOT NULL constraint failed: sales.cashier_id"));
        }
        QCOMPARE(tries, 1);
    }
};

QTEST_GUILESS_MAIN(TestNumberedInsert)
#include "test_numbered_insert.moc"
