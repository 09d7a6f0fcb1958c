/*
 * Feeds refused writes through run_action and checks which prompt appears and that the tables did
 * not grow. Each data row holds a core call as a std::function, which is stored while the data is
 * built and run later inside the test body. Input errors must come out as a warning with their own
 * title and text; a vanished record must come out as a critical prompt that starts with the
 * caller's prefix. In both cases run_action has to return false.
 */
#include "core/customers/customers.h"
#include "core/error.h"
#include "core/expenses/expenses.h"
#include "core/inventory/inventory.h"
#include "core/purchasing/purchase_returns.h"
#include "core/purchasing/suppliers.h"
#include "core/users/user_admin.h"
#include "support/seed.h"
#include "support/ui_case.h"
#include "ui/common/run_action.h"

#include <QtTest>
#include <functional>
#include <memory>

using namespace pos;

// Makes std::function<void()> known to Qt's meta-type system, which addColumn and QFETCH need to
// carry it as test data.
Q_DECLARE_METATYPE(std::function<void()>)

// Core refuses missing or invalid input with one error carrying the message's title and text, writes
// nothing, and run_action shows it as a warning (not as a failure).
class TestInputErrors : public test::UiCase {
    Q_OBJECT
private Q_SLOTS:
    void refused_input_is_a_warning_data()
    {
        // The column names must match the QFETCH names in the test. The table column names the
        // table whose rows are counted around the action.
        QTest::addColumn<std::function<void()>>("action");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // Captured by copy in the actions below, because they run after this method has returned.
        const auto product = [](QString sku, QString name) {
            ProductData p;
            p.sku = sku;
            p.name = name;
            return p;
        };
        QTest::newRow("product without SKU")
            << std::function<void()>([=] { insert_product(product("  ", "Tea"), {}); }) << "products"
            << "Missing Data"
            << "SKU and Name are required.";
        // The product is seeded inside the action, so products grows by one although the update is
        // refused. T-1 is a valid SKU, which leaves the empty name as the reason.
        QTest::newRow("product edit without name") << std::function<void()>([=] {
            const qint64 id = test::add_product({ .name = QStringLiteral("Tea") });
            update_product(id, product("T-1", ""), {});
        }) << "products"
                                                   << "Missing Data"
                                                   << "SKU and Name are required.";
        QTest::newRow("supplier without name")
            << std::function<void()>([] { add_supplier({ .name = QStringLiteral(" ") }); }) << "suppliers"
            << "Missing Data"
            << "Name is required.";
        QTest::newRow("customer without name")
            << std::function<void()>([] { add_customer({ .name = QString() }); }) << "customers"
            << "Missing Data"
            << "Name is required.";
        // Zero is the edge case: the largest amount that is still not greater than zero.
        QTest::newRow("expense of nothing")
            << std::function<void()>([] { add_expense({ .amount = 0.0, .expense_date = "2024-01-01" }, 1); })
            << "expenses"
            << "Missing Data"
            << "Amount must be greater than zero.";
        // The same id goes in twice, so the user being switched off is also the one acting.
        QTest::newRow("own account") << std::function<void()>([] {
            const User admin = test::get_user_by_name(QStringLiteral("Admin"));
            toggle_user_active(admin.id, admin.id);
        }) << "users"
                                     << "Not Allowed"
                                     << "You cannot deactivate your own account.";
        // The product is real, so the zero quantity is what gets refused. Its seed lands in
        // products while purchase_returns is counted, so no growth is allowed here.
        QTest::newRow("return of nothing") << std::function<void()>([] {
            NewPurchaseReturn r;
            r.product_id = test::add_product({ .name = QStringLiteral("Oil") });
            r.qty = 0;
            record_purchase_return(r);
        }) << "purchase_returns"
                                           << "Invalid Quantity"
                                           << "Quantity must be greater than zero.";
    }
    void refused_input_is_a_warning()
    {
        QFETCH(std::function<void()>, action);
        QFETCH(QString, table);
        QFETCH(QString, title);
        QFETCH(QString, text);
        // Kept in a named variable because count_rows takes a C string, and the pointer from
        // constData() is needed again after the action.
        const QByteArray name = table.toLatin1();
        const qint64 before = test::count_rows(name.constData());
        // The prefix passed here must not reach the prompt: the text is compared below with the
        // bare message.
        QVERIFY(!ui::run_action(nullptr, QStringLiteral("Could not save: "), action));
        QCOMPARE(prompts().calls.size(), size_t(1));
        QCOMPARE(prompts().last().kind, QStringLiteral("warning"));
        QCOMPARE(prompts().last().title, title);
        QCOMPARE(prompts().last().text, text);
        // Seeds made inside the action count; the refused write does not.
        QVERIFY(test::count_rows(name.constData()) - before <= (table == QLatin1String("products") ? 1 : 0));
        // Deactivating changes a row without adding or removing one, so the row count would miss
        // it; the flag is read back instead.
        if (table == QLatin1String("users"))
            QVERIFY(test::get_user_by_name(QStringLiteral("Admin")).is_active);
    }

    // Customers and suppliers share one contract for a record that is gone (removed by another till):
    // the write throws, nothing is written, and the screen's action shows why.
    void a_missing_record_is_a_failure_data()
    {
        QTest::addColumn<std::function<void()>>("action");
        QTest::addColumn<QString>("text");
        // An id with no customer or supplier behind it. As a constexpr value it can be used in the
        // lambdas without a capture.
        constexpr qint64 GONE = 987654;
        // The name is valid, so the missing record is what makes the edit fail.
        QTest::newRow("customer edit")
            << std::function<void()>([] { update_customer(GONE, { .name = QStringLiteral("Ann") }); })
            << "Could not save: the customer no longer exists";
        QTest::newRow("customer deactivation") << std::function<void()>([] { deactivate_customer(GONE); })
                                               << "Could not save: the customer no longer exists";
        QTest::newRow("supplier edit")
            << std::function<void()>([] { update_supplier(GONE, { .name = QStringLiteral("Acme") }); })
            << "Could not save: the supplier no longer exists";
        QTest::newRow("supplier deactivation") << std::function<void()>([] { deactivate_supplier(GONE); })
                                               << "Could not save: the supplier no longer exists";
    }
    void a_missing_record_is_a_failure()
    {
        QFETCH(std::function<void()>, action);
        QFETCH(QString, text);
        // Both tables are counted for every data row, so a write that added the missing record
        // instead of failing would show up in either one.
        const qint64 customers = test::count_rows("customers");
        const qint64 suppliers = test::count_rows("suppliers");
        QVERIFY(!ui::run_action(nullptr, QStringLiteral("Could not save: "), action));
        QCOMPARE(prompts().calls.size(), size_t(1));
        QCOMPARE(prompts().last().kind, QStringLiteral("critical"));
        // Unlike a warning, the critical text includes the prefix: "Could not save: " followed by
        // the reason.
        QCOMPARE(prompts().last().text, text);
        QCOMPARE(test::count_rows("customers"), customers);
        QCOMPARE(test::count_rows("suppliers"), suppliers);
    }
};

QTEST_MAIN(TestInputErrors)
#include "test_input_errors.moc"
