// One rule for "active": every list that offers only active rows counts a row as the record reader does
// (NULL, the column's default on rows written without it, is active; numbers by non-zero; text by "1" or
// "true").
// POS_SQLITE_ONLY: the odd stored values (text in a flag column) are what an SQLite file written by
// other programs can hold; a server column holds numbers only.
#include "core/customers/customers.h"
#include "core/inventory/product_query.h"
#include "core/purchasing/suppliers.h"
#include "core/reports/reports.h"
#include "core/stickers/sticker_products.h"
#include "support/app_fixture.h"
#include "support/seed.h"
#include "support/seed_purchasing.h"
#include "support/seed_returns.h"

#include <QtTest>
#include <algorithm>

using namespace pos;

namespace {

template <typename Rows, typename Pred> bool has(const Rows& rows, Pred pred)
{
    return std::any_of(rows.begin(), rows.end(), pred);
}

} // namespace

class TestActiveRule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { app_ = std::make_unique<test::TempApp>(); }
    void cleanup() { app_.reset(); }

    void every_list_counts_active_as_the_reader_does_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("active");
        QTest::newRow("NULL") << QVariant() << true;
        QTest::newRow("1") << QVariant(1) << true;
        QTest::newRow("0") << QVariant(0) << false;
        QTest::newRow("2") << QVariant(2) << true;
        QTest::newRow("text true") << QVariant("True ") << true;
        QTest::newRow("text false") << QVariant("false") << false;
    }
    void every_list_counts_active_as_the_reader_does()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, active);
        const qint64 supplier = test::add_supplier(QStringLiteral("Odd Supplier"));
        const qint64 product
            = test::add_product({ .name = QStringLiteral("Odd Product"), .sku = QStringLiteral("ODD-1") });
        const qint64 customer = test::add_customer(QStringLiteral("Odd Customer"));
        for (const char* table : { "suppliers", "products", "customers" })
            test::run_sql(
                QStringLiteral("UPDATE %1 SET is_active = ?").arg(QLatin1String(table)), { stored });

        // What the record reader (the lists showing "Yes"/"No") says.
        QCOMPARE(load_supplier(supplier)->is_active, active);
        QCOMPARE(test::get_product(product).is_active, active);
        QCOMPARE(load_customer(customer)->is_active, active);
        // Every pick list agrees.
        const auto is_supplier = [&](const Supplier& s) { return s.id == supplier; };
        QCOMPARE(has(list_active_suppliers_by_name(), is_supplier), active);
        QCOMPARE(has(list_active_suppliers_by_id(), is_supplier), active);
        {
            Session picks = get_session();
            QCOMPARE(has(query_product_list(
                             picks, ProductListFilter { .active_only = true }, {}, std::nullopt, 100),
                         [&](const ProductListRow& p) { return p.id == product; }),
                active);
        }
        QCOMPARE(
            has(load_sticker_products(), [&](const StickerProduct& p) { return p.id == product; }), active);
        QCOMPARE(
            has(run_inventory_report().rows, [](const InventoryRow& r) { return r.sku == "ODD-1"; }), active);
        QCOMPARE(has(list_active_customers(), [&](const Customer& c) { return c.id == customer; }), active);
    }

private:
    std::unique_ptr<test::TempApp> app_;
};

QTEST_GUILESS_MAIN(TestActiveRule)
#include "test_active_rule.moc"
