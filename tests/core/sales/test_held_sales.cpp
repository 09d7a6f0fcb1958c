/*
 * Exercises putting a cart aside and taking it back. hold_cart stores one held_sales row and an
 * item row per line; list_held_sales reads them for display; resume_held_sale rebuilds the cart
 * from present product data and removes the rows; delete_held_sale removes them without a cart.
 * Every test starts from a new environment with a fixed clock and three products, and results are
 * checked through these functions as well as by direct SQL.
 */
#include "core/app/clock.h"
#include "core/db/database.h"
#include "core/sales/held_sales.h"
#include "support/app_fixture.h"
#include "support/seed.h"

#include <QtTest>
#include <memory>

using namespace pos;

namespace {

// The product is read from the database at the time of the call, so a line built before a later
// price change still carries the old price.
CartLine line_of(qint64 product_id, double qty)
{
    return CartLine(test::get_product(product_id), qty);
}

// Commits before returning, so the change is in place for the function called next.
void run_sql(const QString& sql, const QVariantList& binds = {})
{
    Session s = get_session();
    s.exec(sql, binds);
    s.commit();
}

// Meant for counts and ids: toLongLong gives 0 for a null value, so NULL and 0 look the same here.
qint64 scalar_int(const QString& sql, const QVariantList& binds = {})
{
    Session s = get_session();
    return s.scalar(sql, binds).toLongLong();
}

} // namespace

class TestHeldSales : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<test::TempApp> app_;
    qint64 cashier_id_ = 0;
    qint64 tea_ = 0, jam_ = 0, soap_ = 0;

    // One whole quantity, one fraction, and 7 soaps, which is above the soap's tier minimum of 5.
    std::vector<CartLine> three_lines()
    {
        return { line_of(tea_, 2), line_of(jam_, 1.5), line_of(soap_, 7) };
    }

private Q_SLOTS:
    void init()
    {
        app_ = std::make_unique<test::TempApp>();
        cashier_id_ = test::get_user_by_name(QStringLiteral("Cashier")).id;
        // The tests expect this moment as 07:30 in UTC, so they depend on a local time zone two
        // hours ahead of UTC on that date.
        Clock::set_fixed(QDateTime(QDate(2024, 5, 2), QTime(9, 30, 0), Qt::LocalTime));
        tea_ = test::add_product({ .name = QStringLiteral("Tea"), .sale_price = 4.0 });
        jam_ = test::add_product({ .name = QStringLiteral("Jam"), .sale_price = 3.0 });
        soap_ = test::add_product(
            { .name = QStringLiteral("Soap"), .sale_price = 1.0, .tiers = { { 5, 0.8 } } });
    }
    void cleanup() { app_.reset(); }

    void hold_stores_products_quantities_and_discount_percent()
    {
        // The spaces around the label are expected to be gone when it is read back.
        const qint64 id = hold_cart(cashier_id_, QStringLiteral("  Anna  "), 5.0, three_lines());
        Session s = get_session();
        Query h = s.query(QStringLiteral("SELECT * FROM held_sales"));
        QVERIFY(h.next());
        const HeldSale held = held_sale_from_row(h);
        QCOMPARE(held.id, id);
        QCOMPARE(held.cashier_id, std::optional<qint64>(cashier_id_));
        QCOMPARE(held.label, std::optional<QString>(QStringLiteral("Anna")));
        QCOMPARE(held.discount_total, 5.0); // a percentage, not an amount
        // Time stamps are stored as UTC text with six decimals of a second, not in the local time
        // of the clock.
        QCOMPARE(h.value("created_at").toString(), QStringLiteral("2024-05-02 07:30:00.000000"));
        QVERIFY(!h.next());

        Query q = s.query(QStringLiteral("SELECT * FROM held_sale_items ORDER BY id"));
        // Item ids rise in cart order, which is what lets a resumed cart show its lines in their
        // old sequence.
        for (const auto& [pid, qty] :
            { std::pair { tea_, 2.0 }, std::pair { jam_, 1.5 }, std::pair { soap_, 7.0 } }) {
            QVERIFY(q.next());
            const HeldSaleItem item = held_sale_item_from_row(q);
            QCOMPARE(item.held_sale_id, std::optional<qint64>(id));
            QCOMPARE(item.product_id, std::optional<qint64>(pid));
            QCOMPARE(item.qty, qty);
        }
        QVERIFY(!q.next());
    }

    // Labels that hold nothing but white space, tabs and line breaks included, end up as NULL.
    void blank_label_is_stored_as_none_data()
    {
        QTest::addColumn<QString>("label");
        QTest::newRow("empty") << QString();
        QTest::newRow("spaces") << QStringLiteral("   ");
        QTest::newRow("tab and newline") << QStringLiteral("\t\n");
    }
    void blank_label_is_stored_as_none()
    {
        QFETCH(QString, label);
        hold_cart(cashier_id_, label, 0.0, three_lines());
        QCOMPARE(scalar_int(QStringLiteral("SELECT COUNT(*) FROM held_sales WHERE label IS NULL")), 1);
        const auto list = list_held_sales();
        QCOMPARE(list.size(), size_t(1));
        // The placeholder belongs to the list; the stored label is still NULL, as the count above
        // shows.
        QCOMPARE(list[0].label, QStringLiteral("(no label)"));
    }

    void list_is_newest_first_with_cashier_and_item_count()
    {
        // This user holds a sale and is deleted afterwards, so one list entry has no cashier left.
        const User gone
            = test::add_user(QStringLiteral("Temp"), QStringLiteral("cashier"), QStringLiteral("1111"));
        const qint64 oldest = hold_cart(cashier_id_, QStringLiteral("first"), 0.0, three_lines());
        // Puts the next two sales a minute after the first. The clock then stands still, so those
        // two share one time stamp.
        Clock::advance_ms(60'000);
        const qint64 by_gone = hold_cart(gone.id, QStringLiteral("second"), 0.0, { line_of(tea_, 1) });
        const qint64 same_time
            = hold_cart(cashier_id_, QString(), 0.0, { line_of(tea_, 1), line_of(jam_, 1) });
        // The held sale has to outlive its cashier: it stays in the list with an empty name, which
        // a strict join with users would prevent.
        run_sql(QStringLiteral("DELETE FROM users WHERE id = ?"), { gone.id });

        const auto list = list_held_sales();
        QCOMPARE(list.size(), size_t(3));
        // Same time stamp: the later id first.
        QCOMPARE(list[0].id, same_time);
        QCOMPARE(list[0].label, QStringLiteral("(no label)"));
        QCOMPARE(list[0].cashier_name, QStringLiteral("Cashier"));
        QCOMPARE(list[0].item_count, 2);
        QCOMPARE(list[1].id, by_gone);
        QCOMPARE(list[1].cashier_name, QString());
        QCOMPARE(list[1].item_count, 1);
        QCOMPARE(list[2].id, oldest);
        QCOMPARE(list[2].label, QStringLiteral("first"));
        // Counts item lines, not quantities, which add up to 10.5 here.
        QCOMPARE(list[2].item_count, 3);
        QCOMPARE(list[2].created_at,
            std::optional<QDateTime>(QDateTime(QDate(2024, 5, 2), QTime(7, 30), Qt::UTC)));
    }

    void resume_prices_at_current_data_and_consumes_the_held_sale()
    {
        // A second held sale with a product in common, to show that resuming removes no rows but
        // its own.
        const qint64 other = hold_cart(cashier_id_, QStringLiteral("keep"), 0.0, { line_of(jam_, 1) });
        const qint64 id = hold_cart(cashier_id_, QString(), 5.0, three_lines());
        // After holding: tea gets dearer, jam gains a tier.
        run_sql(QStringLiteral("UPDATE products SET sale_price = 4.5 WHERE id = ?"), { tea_ });
        // The new tier starts at 1, so the held 1.5 jams reach it and cost 2.50 each.
        run_sql(QStringLiteral(
                    "INSERT INTO volume_pricing_tiers (product_id, min_qty, unit_price) VALUES (?, 1, 2.5)"),
            { jam_ });

        const auto resumed = resume_held_sale(id);
        // QVERIFY leaves the test when nothing was found, so the result is not dereferenced while
        // empty.
        QVERIFY(resumed);
        QCOMPARE(resumed->overall_discount_pct, 5.0);
        QCOMPARE(resumed->lines.size(), size_t(3));
        QCOMPARE(resumed->lines[0].product.id, tea_);
        QCOMPARE(resumed->lines[0].qty, 2.0);
        // The price after the change, not the 4.0 in force when the cart was held.
        QCOMPARE(resumed->lines[0].unit_price(), 4.5);
        QCOMPARE(resumed->lines[1].product.id, jam_);
        QCOMPARE(resumed->lines[1].unit_price(), 2.5);
        QCOMPARE(resumed->lines[2].product.id, soap_);
        // 7 is at least 5, so the tier price is worked out again from the stored quantity.
        QCOMPARE(resumed->lines[2].unit_price(), 0.8);

        QCOMPARE(scalar_int(QStringLiteral("SELECT COUNT(*) FROM held_sales WHERE id = ?"), { id }), 0);
        QCOMPARE(
            scalar_int(QStringLiteral("SELECT COUNT(*) FROM held_sale_items WHERE held_sale_id = ?"), { id }),
            0);
        QCOMPARE(scalar_int(QStringLiteral("SELECT COUNT(*) FROM held_sale_items WHERE held_sale_id = ?"),
                     { other }),
            1);
        // Consumed: resuming it again finds nothing.
        QVERIFY(!resume_held_sale(id));
    }

    void resume_drops_deactivated_and_deleted_products()
    {
        const qint64 id = hold_cart(cashier_id_, QString(), 0.0, three_lines());
        // Tea remains in the table but inactive, while soap loses its row; both lines are dropped
        // in the same way.
        run_sql(QStringLiteral("UPDATE products SET is_active = 0 WHERE id = ?"), { tea_ });
        run_sql(QStringLiteral("DELETE FROM products WHERE id = ?"), { soap_ });
        const auto resumed = resume_held_sale(id);
        QVERIFY(resumed);
        QCOMPARE(resumed->lines.size(), size_t(1));
        QCOMPARE(resumed->lines[0].product.id, jam_);
        QCOMPARE(resumed->lines[0].qty, 1.5);
        QCOMPARE(test::count_rows("held_sales"), 0);
        // The items of dropped products are removed too, not just those that returned to the cart.
        QCOMPARE(test::count_rows("held_sale_items"), 0);

        // Nothing left to sell: an empty cart, and the held sale is still consumed.
        const qint64 all_gone = hold_cart(cashier_id_, QString(), 3.0, { line_of(tea_, 1) });
        const auto empty = resume_held_sale(all_gone);
        // A result without lines differs from no result: the first means that nothing was left to
        // sell, the second that no such held sale exists.
        QVERIFY(empty);
        QVERIFY(empty->lines.empty());
        QCOMPARE(test::count_rows("held_sales"), 0);
    }

    void missing_discount_resumes_as_zero()
    {
        const qint64 id = hold_cart(cashier_id_, QString(), 7.0, three_lines());
        // hold_cart takes a plain number, so the NULL has to be written by SQL.
        run_sql(QStringLiteral("UPDATE held_sales SET discount_total = NULL WHERE id = ?"), { id });
        const auto resumed = resume_held_sale(id);
        QVERIFY(resumed);
        QCOMPARE(resumed->overall_discount_pct, 0.0);
    }

    void delete_removes_the_held_sale_and_its_items()
    {
        const qint64 keep = hold_cart(cashier_id_, QStringLiteral("keep"), 0.0, { line_of(jam_, 1) });
        const qint64 id = hold_cart(cashier_id_, QStringLiteral("drop"), 0.0, three_lines());
        QVERIFY(delete_held_sale(id));
        QCOMPARE(test::count_rows("held_sales"), 1);
        QCOMPARE(test::count_rows("held_sale_items"), 1);
        // The count above leaves a single item row, so this query has one possible answer: the
        // sale that was kept.
        QCOMPARE(scalar_int(QStringLiteral("SELECT held_sale_id FROM held_sale_items")), keep);
        // The return value tells whether a held sale was there to delete.
        QVERIFY(!delete_held_sale(id));
    }

    void held_sale_survives_reopening_the_database()
    {
        const qint64 id = hold_cart(cashier_id_, QStringLiteral("overnight"), 2.5, three_lines());
        // With the connections closed, the list has to be read through a new one and cannot rest
        // on state kept in the old.
        close_all_connections();
        const auto list = list_held_sales();
        QCOMPARE(list.size(), size_t(1));
        QCOMPARE(list[0].label, QStringLiteral("overnight"));
        close_all_connections();
        const auto resumed = resume_held_sale(id);
        QVERIFY(resumed);
        QCOMPARE(resumed->lines.size(), size_t(3));
        QCOMPARE(resumed->overall_discount_pct, 2.5);
    }

    void failures_leave_nothing_half_written()
    {
        const qint64 id = hold_cart(cashier_id_, QStringLiteral("safe"), 0.0, three_lines());

        // Holding fails on the items: the held sale row goes too.
        run_sql(QStringLiteral("ALTER TABLE held_sale_items RENAME TO held_sale_items_away"));
        // The table for the items is away while held_sales is still there, so the new sale's own
        // row can be written before the failure. Both belong to one transaction, and the count
        // below must still be 1.
        QVERIFY_THROWS_EXCEPTION(DbError, hold_cart(cashier_id_, QStringLiteral("lost"), 0.0, three_lines()));
        run_sql(QStringLiteral("ALTER TABLE held_sale_items_away RENAME TO held_sale_items"));
        QCOMPARE(test::count_rows("held_sales"), 1);

        // Resuming fails while reading the products: the held sale stays whole.
        run_sql(QStringLiteral("ALTER TABLE products RENAME TO products_away"));
        // Products are read while the sale is being consumed; an error there must leave its row
        // and all three items undeleted.
        QVERIFY_THROWS_EXCEPTION(DbError, resume_held_sale(id));
        run_sql(QStringLiteral("ALTER TABLE products_away RENAME TO products"));
        QCOMPARE(test::count_rows("held_sales"), 1);
        QCOMPARE(test::count_rows("held_sale_items"), 3);
        // After both failures the sale can still be resumed in full, which shows more than the row
        // counts do.
        const auto resumed = resume_held_sale(id);
        QVERIFY(resumed);
        QCOMPARE(resumed->lines.size(), size_t(3));
    }
};

QTEST_GUILESS_MAIN(TestHeldSales)
#include "test_held_sales.moc"
