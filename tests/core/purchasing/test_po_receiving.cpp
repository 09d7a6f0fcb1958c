// Receiving and cancelling as units of work, below the screen.
#include "core/db/database.h"
#include "core/purchasing/purchase_orders.h"
#include "support/app_fixture.h"
#include "support/seed.h"
#include "support/seed_purchasing.h"

#include <QtTest>

using namespace pos;

class TestPoReceiving : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        app_ = std::make_unique<test::TempApp>();
        supplier_ = test::add_supplier(QStringLiteral("S"));
        product_ = test::add_product({ .name = QStringLiteral("P"), .cost_price = 1.0 });
    }
    void cleanup() { app_.reset(); }

    // Two lines of one product in one receipt: both raise stock, the later line's cost stays.
    void later_line_cost_wins()
    {
        const qint64 po = test::add_po(supplier_, { { product_, 2, 7.0 }, { product_, 3, 9.0 } });
        const auto items = test::po_items(po);
        QCOMPARE(receive_purchase_order(po, { { items[0].id, 2 }, { items[1].id, 3 } }),
            QStringLiteral("received"));
        const Product p = test::get_product(product_);
        QCOMPARE(p.stock_qty, 5.0);
        QCOMPARE(p.cost_price, 9.0);
    }

    // A failure part-way leaves nothing: the second line's product is gone, so the first line's stock,
    // cost, quantity and ledger row are not stored either.
    void failure_stores_nothing()
    {
        const qint64 other = test::add_product({ .name = QStringLiteral("Q") });
        const qint64 po = test::add_po(supplier_, { { product_, 2, 7.0 }, { other, 3, 9.0 } });
        {
            Session s = get_session();
            s.exec(QStringLiteral("DELETE FROM products WHERE id = ?"), { other });
            s.commit();
        }
        const auto items = test::po_items(po);
        QVERIFY_THROWS_EXCEPTION(
            DbError, receive_purchase_order(po, { { items[0].id, 2 }, { items[1].id, 3 } }));
        QCOMPARE(test::get_product(product_).stock_qty, 0.0);
        QCOMPARE(test::get_product(product_).cost_price, 1.0);
        QCOMPARE(test::po_items(po)[0].qty_received, 0.0);
        QCOMPARE(test::po_status(po), QStringLiteral("ordered"));
        QCOMPARE(test::count_rows("inventory_ledger"), 0);
    }

    // 0.8 received as 0.7 and then 0.1 is stored as 0.7999999999999999: still received in full, and the
    // order can then be neither received again nor cancelled.
    void two_part_receipt_of_a_fraction_completes()
    {
        const qint64 po = test::add_po(supplier_, { { product_, 0.8, 7.0 } });
        const qint64 item = test::po_items(po)[0].id;
        QCOMPARE(receive_purchase_order(po, { { item, 0.7 } }), QStringLiteral("partially_received"));
        QCOMPARE(receive_purchase_order(po, { { item, 0.1 } }), QStringLiteral("received"));
        QVERIFY(test::po_items(po)[0].qty_received != 0.8); // the sum as stored
        QCOMPARE(test::po_status(po), QStringLiteral("received"));
    }

    // A line of another order is not received through this one.
    void foreign_line_is_refused()
    {
        const qint64 po = test::add_po(supplier_, { { product_, 2, 7.0 } });
        const qint64 other = test::add_po(supplier_, { { product_, 2, 7.0 } });
        QVERIFY_THROWS_EXCEPTION(DbError, receive_purchase_order(po, { { test::po_items(other)[0].id, 2 } }));
        QCOMPARE(test::get_product(product_).stock_qty, 0.0);
    }

    void refusals_write_nothing()
    {
        const qint64 po = test::add_po(supplier_, { { product_, 2, 7.0 } });
        cancel_purchase_order(po);
        cancel_purchase_order(po); // cancelling a cancelled order stores "cancelled" again
        QCOMPARE(test::po_status(po), QStringLiteral("cancelled"));
        try {
            receive_purchase_order(po, { { test::po_items(po)[0].id, 2 } });
            QFAIL("received a cancelled order");
        } catch (const PoRefusedError& e) {
            QCOMPARE(e.message(), QStringLiteral("This PO is already cancelled."));
        }
        QCOMPARE(test::count_rows("inventory_ledger"), 0);

        const qint64 done = test::add_po(supplier_, { { product_, 2, 7.0 } });
        receive_purchase_order(done, { { test::po_items(done)[0].id, 1 } });
        QVERIFY_THROWS_EXCEPTION(PoRefusedError, cancel_purchase_order(done));
        QCOMPARE(test::po_status(done), QStringLiteral("partially_received"));
        QVERIFY_THROWS_EXCEPTION(DbError, cancel_purchase_order(9999));
    }

    // The receive dialog showed what each line had received; another till received a line since. Nothing
    // is taken in (not even the untouched line), and a receipt made from a fresh read goes through.
    void receipt_over_a_line_received_meanwhile_is_refused()
    {
        const qint64 po = test::add_po(supplier_, { { product_, 4, 7.0 }, { product_, 0.8, 9.0 } });
        const auto shown = test::po_items(po);
        receive_purchase_order(po, { { shown[1].id, 0.7, 0.0 } }); // the other till
        try {
            receive_purchase_order(po,
                { { shown[0].id, 4, shown[0].qty_received }, { shown[1].id, 0.8, shown[1].qty_received } });
            QFAIL("received the same delivery twice");
        } catch (const InputError& e) {
            QCOMPARE(e.title(), PO_CHANGED_TITLE);
            QCOMPARE(e.message(), PO_CHANGED_TEXT);
        }
        QCOMPARE(test::po_items(po)[0].qty_received, 0.0);
        QCOMPARE(test::get_product(product_).stock_qty, 0.7);
        QCOMPARE(test::count_rows("inventory_ledger"), 1);

        const auto fresh = test::po_items(po);
        QCOMPARE(
            receive_purchase_order(po,
                { { fresh[0].id, 4, fresh[0].qty_received }, { fresh[1].id, 0.1, fresh[1].qty_received } }),
            QStringLiteral("received"));
        QCOMPARE(test::get_product(product_).stock_qty, 4.8);
    }

private:
    std::unique_ptr<test::TempApp> app_;
    qint64 supplier_ = 0;
    qint64 product_ = 0;
};

QTEST_GUILESS_MAIN(TestPoReceiving)
#include "test_po_receiving.moc"
