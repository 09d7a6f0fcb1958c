/*
 * Records sales with _write_sale on a fresh temporary database and reads back what reached the
 * sales, sale_items, inventory_ledger, payments and products tables. Each test seeds its products,
 * builds a SaleToRecord by hand, writes it and compares the stored rows. init() sets up the
 * database, the cashier and a fixed clock before each test and data row, so invoice numbers and
 * timestamps are predictable and the sale under test is the only one stored. Tests that move stock
 * end by checking that it still equals the sum of its ledger changes.
 */
#include "core/app/clock.h"
#include "core/db/database.h"
#include "core/db/datetime.h"
#include "core/sales/sale_recording.h"
#include "support/app_fixture.h"
#include "support/seed.h"

#include <QtTest>
#include <memory>

using namespace pos;

namespace {

// The product is read from the database here, so a line must be built before its product is
// deleted.
CartLine line_of(qint64 product_id, double qty)
{
    return CartLine(test::get_product(product_id), qty);
}

qint64 scalar_int(const QString& sql, const QVariantList& binds = {})
{
    Session s = get_session();
    return s.scalar(sql, binds).toLongLong();
}

// Row counts of the four tables a sale adds to. The defaulted comparison covers them all, so one
// stray row in any table makes two snapshots differ.
struct Counts {
    qint64 sales, items, ledger, payments;
    bool operator==(const Counts&) const = default;
};

Counts counts()
{
    return { test::count_rows("sales"), test::count_rows("sale_items"), test::count_rows("inventory_ledger"),
        test::count_rows("payments") };
}

// Every product's stock equals the sum of its ledger changes (the seed writes opening stock to the ledger).
void verify_ledger_matches_stock()
{
    Session s = get_session();
    // The query starts from products, so ledger rows of a deleted product are not looked at.
    // COALESCE turns the NULL sum of a product without ledger rows into 0.
    Query q = s.query(QStringLiteral("SELECT p.id, p.stock_qty,"
                                     " (SELECT COALESCE(SUM(change_qty), 0) FROM inventory_ledger l"
                                     "  WHERE l.product_id = p.id) FROM products p"));
    // A failed QVERIFY2 returns from this helper only: the test is marked as failed, but its
    // method carries on after the call.
    while (q.next())
        QVERIFY2(qAbs(q.value(1).toDouble() - q.value(2).toDouble()) < 1e-9,
            qPrintable(QStringLiteral("product %1: stock %2, ledger %3")
                           .arg(q.value(0).toLongLong())
                           .arg(q.value(1).toDouble())
                           .arg(q.value(2).toDouble())));
}

} // namespace

class TestSaleRecording : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<test::TempApp> app_;
    // Looked up again in init(), since each test gets a new database.
    qint64 cashier_id_ = 0;

private Q_SLOTS:
    void init()
    {
        app_ = std::make_unique<test::TempApp>();
        cashier_id_ = test::get_user_by_name(QStringLiteral("Cashier")).id;
        // A single-digit month, day, hour, minute and second show the zero padding.
        Clock::set_fixed(QDateTime(QDate(2024, 3, 5), QTime(8, 9, 7), Qt::LocalTime));
    }
    // Destroys the fixture before the next init() runs. Without this, the assignment there would
    // construct the new TempApp while the old one still exists.
    void cleanup() { app_.reset(); }

    void writes_sale_items_ledger_and_stock()
    {
        // Tier-priced, taxed line and a discounted line.
        const qint64 tea = test::add_product({ .name = QStringLiteral("Tea"),
            .sale_price = 100.0,
            .tax_rate = 10.0,
            .stock_qty = 20.0,
            .tiers = { { 5, 95 } } });
        const qint64 jam = test::add_product({ .name = QStringLiteral("Jam"),
            .sale_price = 20.0,
            .discount_percent = 10.0,
            .stock_qty = 5.0 });
        const qint64 customer = test::add_customer(QStringLiteral("Anna Berg"));

        // Tea reaches its tier at 5, so 6 x 95 = 570, plus 10 % tax = 627. Jam gives 2 x 20 = 40,
        // less 10 % = 36.
        SaleToRecord sale;
        sale.cashier_id = cashier_id_;
        sale.lines = { line_of(tea, 6), line_of(jam, 2) };
        // The caller supplies the payable total and the discount; the checks on grand_total and
        // discount_total below expect them back unchanged.
        const Totals t = _compute_totals(sale.lines, 5.0);
        sale.total_payable = t.total_payable;
        sale.combined_discount = t.combined_discount;
        sale.payments = { { QStringLiteral("Cash"), 700.0 } };
        sale.customer_id = customer;
        sale.customer_name = QStringLiteral("Anna Berg");
        // The blanks and the line break around the text must be gone from the stored notes.
        sale.comment = QStringLiteral("  deliver Friday \n");

        const QString invoice = _write_sale(sale);
        QCOMPARE(invoice, QStringLiteral("INV-20240305080907"));

        Session s = get_session();
        Query q = s.query(QStringLiteral("SELECT * FROM sales"));
        QVERIFY(q.next());
        const Sale row = sale_from_row(q);
        QCOMPARE(row.invoice_no, invoice);
        QCOMPARE(row.cashier_id, std::optional<qint64>(cashier_id_));
        // 570 + 40 = 610: the tier price counts here, jam's 10 % discount does not.
        QCOMPARE(row.subtotal, 6 * 95.0 + 2 * 20.0); // tier-aware, before any discount
        QCOMPARE(row.tax_total, 57.0);
        QCOMPARE(row.discount_total, t.combined_discount);
        QCOMPARE(row.grand_total, t.total_payable);
        QCOMPARE(row.payment_status, QStringLiteral("paid"));
        QCOMPARE(row.customer_id, std::optional<qint64>(customer));
        QCOMPARE(row.customer_name, std::optional<QString>(QStringLiteral("Anna Berg")));
        QCOMPARE(row.notes, std::optional<QString>(QStringLiteral("deliver Friday")));
        QVERIFY(!row.shift_id);
        // The invoice carries local time, created_at UTC (Berlin is one hour ahead in March).
        QCOMPARE(q.value("created_at").toString(), QStringLiteral("2024-03-05 07:09:07.000000"));
        QVERIFY(!q.next());

        Query items = s.query(QStringLiteral("SELECT * FROM sale_items ORDER BY id"));
        QVERIFY(items.next());
        SaleItem it = sale_item_from_row(items);
        QCOMPARE(it.sale_id, std::optional<qint64>(row.id));
        QCOMPARE(it.product_id, std::optional<qint64>(tea));
        QCOMPARE(it.qty, 6.0);
        QCOMPARE(it.unit_price, 100.0); // the base price, not the tier price
        QCOMPARE(it.tax_amount, 57.0);
        // unit_price holds the base price, so quantity times unit_price (600) does not lead to
        // this total; code that reads sale lines must not recompute it that way.
        QCOMPARE(it.line_total, 627.0); // 6 * 95 + 10 % tax
        QVERIFY(items.next());
        it = sale_item_from_row(items);
        QCOMPARE(it.product_id, std::optional<qint64>(jam));
        QCOMPARE(it.unit_price, 20.0);
        QCOMPARE(it.tax_amount, 0.0);
        // The 5.0 given to _compute_totals leaves the lines alone: jam keeps only its own 10 %
        // discount.
        QCOMPARE(it.line_total, 36.0);
        QVERIFY(!items.next());

        // The reason filter leaves out the opening stock rows that the seed wrote.
        Query ledger
            = s.query(QStringLiteral("SELECT * FROM inventory_ledger WHERE reason = 'sale' ORDER BY id"));
        // One row for each cart line, in cart order, with the quantity negated because stock
        // leaves.
        for (const auto& [pid, qty] : { std::pair { tea, 6.0 }, std::pair { jam, 2.0 } }) {
            QVERIFY(ledger.next());
            const InventoryLedger l = ledger_from_row(ledger);
            QCOMPARE(l.product_id, std::optional<qint64>(pid));
            QCOMPARE(l.change_qty, -qty);
            QCOMPARE(l.reference_id, std::optional<qint64>(row.id));
            QVERIFY(!l.notes);
        }
        QVERIFY(!ledger.next());

        QCOMPARE(test::get_product(tea).stock_qty, 14.0);
        QCOMPARE(test::get_product(jam).stock_qty, 3.0);
        verify_ledger_matches_stock();
    }

    void walk_in_sale_without_comment_stores_nulls()
    {
        const qint64 tea = test::add_product({ .name = QStringLiteral("Tea"), .sale_price = 5.0 });
        SaleToRecord sale;
        sale.cashier_id = cashier_id_;
        sale.lines = { line_of(tea, 1) };
        sale.total_payable = 5.0;
        sale.payments = { { QStringLiteral("Cash"), 5.0 } };
        // A comment of blanks only counts as no comment: notes must be NULL, not an empty string.
        sale.comment = QStringLiteral("   ");
        _write_sale(sale);
        Session s = get_session();
        Query q = s.query(QStringLiteral("SELECT * FROM sales"));
        QVERIFY(q.next());
        // The id stays NULL while the name gets a fallback text, so customer_id is what tells a
        // walk-in sale from a named customer.
        QVERIFY(q.value("customer_id").isNull());
        QCOMPARE(q.value("customer_name").toString(), QStringLiteral("Walk-in Customer"));
        QVERIFY(q.value("notes").isNull());
    }

    void payments_are_stored_as_tendered_data()
    {
        QTest::addColumn<QStringList>("methods");
        QTest::addColumn<QList<double>>("amounts");
        // Kept apart from methods because the write turns the names into lower case.
        QTest::addColumn<QStringList>("stored_methods");
        QTest::addColumn<double>("total_payable");
        // Over-tender by card stores the money tendered; change is never stored.
        QTest::newRow("card over-tender")
            << QStringList { "Card" } << QList<double> { 300.0 } << QStringList { "card" } << 284.31;
        // A tender of 0.0 still gets its payment row, whereas the next case, without tenders,
        // stores none.
        QTest::newRow("total zero, single tender")
            << QStringList { "Cash" } << QList<double> { 0.0 } << QStringList { "cash" } << 0.0;
        QTest::newRow("total zero, no tender rows")
            << QStringList {} << QList<double> {} << QStringList {} << 0.0;
        // 100 + 50 + 134.31 = 284.31. The two cash tenders stay separate rows in the order given.
        QTest::newRow("split, same method twice")
            << QStringList { "cash", "Other", "cash" } << QList<double> { 100.0, 50.0, 134.31 }
            << QStringList { "cash", "other", "cash" } << 284.31;
    }
    void payments_are_stored_as_tendered()
    {
        QFETCH(QStringList, methods);
        QFETCH(QList<double>, amounts);
        QFETCH(QStringList, stored_methods);
        QFETCH(double, total_payable);
        const qint64 p = test::add_product({ .name = QStringLiteral("Oil"), .sale_price = 284.31 });
        SaleToRecord sale;
        sale.cashier_id = cashier_id_;
        sale.lines = { line_of(p, 1) };
        sale.total_payable = total_payable;
        // Makes up the difference to the price: 284.31 for the rows with a total of zero, 0 for
        // the others.
        sale.combined_discount = 284.31 - total_payable;
        for (int i = 0; i < methods.size(); ++i)
            sale.payments.push_back({ methods[i], amounts[i] });
        _write_sale(sale);

        Session s = get_session();
        const qint64 sale_id = s.scalar(QStringLiteral("SELECT id FROM sales")).toLongLong();
        QCOMPARE(s.scalar(QStringLiteral("SELECT grand_total FROM sales")).toDouble(), total_payable);
        Query q = s.query(QStringLiteral("SELECT * FROM payments ORDER BY id"));
        for (int i = 0; i < stored_methods.size(); ++i) {
            QVERIFY(q.next());
            const Payment pay = payment_from_row(q);
            QCOMPARE(pay.sale_id, std::optional<qint64>(sale_id));
            QCOMPARE(pay.method, stored_methods[i]);
            QCOMPARE(pay.amount, amounts[i]);
        }
        // A further row would mean that change or a merged amount was stored as well.
        QVERIFY(!q.next());
    }

    void stock_may_fall_below_zero()
    {
        const qint64 p = test::add_product({ .name = QStringLiteral("Bread"), .stock_qty = 1.0 });
        SaleToRecord sale;
        sale.cashier_id = cashier_id_;
        sale.lines = { line_of(p, 3) };
        sale.total_payable = 30.0;
        sale.payments = { { QStringLiteral("Cash"), 30.0 } };
        _write_sale(sale);
        // 1 - 3 = -2: the sale goes through although only one piece was in stock.
        QCOMPARE(test::get_product(p).stock_qty, -2.0);
        // The ledger takes the full -3, not just the one piece on hand; otherwise its sum would no
        // longer match the stock.
        QCOMPARE(scalar_int(QStringLiteral("SELECT COUNT(*) FROM inventory_ledger WHERE product_id = ? AND "
                                           "reason = 'sale' AND change_qty = -3"),
                     { p }),
            1);
        verify_ledger_matches_stock();
    }

    void deleted_product_rolls_back_everything()
    {
        const qint64 tea = test::add_product({ .name = QStringLiteral("Tea"), .stock_qty = 10.0 });
        const qint64 gone = test::add_product({ .name = QStringLiteral("Old Stock Soap") });
        SaleToRecord sale;
        sale.cashier_id = cashier_id_;
        // The missing product comes last, after the first line's rows were written.
        sale.lines = { line_of(tea, 2), line_of(gone, 1) };
        sale.total_payable = 30.0;
        sale.payments = { { QStringLiteral("Cash"), 30.0 } };
        {
            // The delete is committed and its session ends before the counts are taken and the
            // sale is written.
            Session s = get_session();
            s.exec(QStringLiteral("DELETE FROM products WHERE id = ?"), { gone });
            s.commit();
        }
        const Counts before = counts();
        try {
            _write_sale(sale);
            QFAIL("a sale of a deleted product was recorded");
        } catch (const DbError& e) {
            // The product's row is gone by now, so its name has to come from the cart line built
            // earlier.
            QVERIFY2(e.message().contains(QStringLiteral("Old Stock Soap")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QStringLiteral("no longer exists")), qPrintable(e.message()));
        }
        // Tea's line came first and could be written; its rows, the sale itself and the stock
        // change must all be undone.
        QVERIFY(counts() == before);
        QCOMPARE(test::get_product(tea).stock_qty, 10.0);
        verify_ledger_matches_stock();
    }
};

QTEST_GUILESS_MAIN(TestSaleRecording)
#include "test_sale_recording.moc"
