/*
 * Tests returning stock to a supplier, first on the dialog alone and then through the window that
 * stores the return. A handler built by fill() is installed before create_return(), fills in the
 * dialog while that call waits, and accepts it. The tests then compare the product's stock, its
 * ledger rows, the stored return and the window's list. Products are chosen by their index in the
 * list, so the names given in set_up and their order matter to the expected values.
 */
#include "core/app/clock.h"
#include "core/db/database.h"
#include "support/seed.h"
#include "support/seed_purchasing.h"
#include "support/ui_case.h"
#include "ui/common/text_table_model.h"
#include "ui/purchasing/product_pick_list.h"
#include "ui/purchasing/purchase_return_dialog.h"
#include "ui/purchasing/purchase_returns_window.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QtTest>
#include <ctime>
#include <memory>

using namespace pos;
using namespace pos::ui;

namespace {

// Builds a handler that fills in the return dialog and accepts it. A negative cost means that the
// cost field is left as the dialog set it from the product.
std::function<int(QDialog*)> fill(int product_index, double qty, double cost, const QString& reason)
{
    return [=](QDialog* d) {
        auto* dialog = dynamic_cast<CreatePurchaseReturnDialog*>(d);
        if (!dialog) return int(QDialog::Rejected);
        // The product comes first because choosing one resets the cost; set in the other order, a
        // typed cost would be lost.
        dialog->product_box()->setCurrentIndex(product_index);
        dialog->qty_box()->setValue(qty);
        if (cost >= 0) dialog->cost_box()->setValue(cost);
        dialog->reason_edit()->setText(reason);
        return int(QDialog::Accepted);
    };
}

} // namespace

class TestPurchaseReturnsWindow : public test::UiCase {
    Q_OBJECT
    void set_up() override
    {
        admin_ = test::get_user_by_name(QStringLiteral("Admin"));
        test::remove_all_suppliers();
        // Added before Acme on purpose: the dialog preselects Acme, which shows that suppliers are
        // ordered by name and not by when they were added.
        supplier_ = test::add_supplier(QStringLiteral("Zed Supplies"));
        acme_ = test::add_supplier(QStringLiteral("Acme"));
        // Oil comes before Tea by name, so it has index 0 in the product list and Tea has index 1.
        oil_ = test::add_product({ .name = QStringLiteral("Oil"), .cost_price = 12.5, .stock_qty = 10 });
        // A stock of 2 is small enough for a test to return more than there is.
        tea_ = test::add_product({ .name = QStringLiteral("Tea"), .cost_price = 4.0, .stock_qty = 2 });
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The list shows local time, so the expected texts need a fixed zone.
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }

    void dialog_lists_and_cost()
    {
        CreatePurchaseReturnDialog d(nullptr);
        QCOMPARE(d.windowTitle(), QStringLiteral("Return Stock to Supplier"));
        QCOMPARE(d.supplier_box()->currentText(), QStringLiteral("Acme"));
        QCOMPARE(d.supplier_box()->count(), 2);
        QCOMPARE(d.product_box()->itemText(1), QStringLiteral("Tea (SKU-TEA)"));
        // Oil is preselected, so its cost is there before anything is chosen.
        QCOMPARE(d.cost_box()->value(), 12.5);
        QCOMPARE(d.qty_box()->value(), 1.0);
        d.product_box()->setCurrentIndex(1);
        QCOMPARE(d.cost_box()->value(), 4.0);
        QCOMPARE(d.cost_box()->prefix(), QStringLiteral("Rs. "));
    }

    // Typing any part of a name or SKU narrows the product list (case aside, every character literal); the
    // chosen product stays chosen while shown, otherwise the first shown one is chosen and the cost follows.
    void typing_narrows_the_product_list()
    {
        // The percent sign in the name and the SKU of its own give the search something to find
        // that a wildcard or a name-only match would get wrong.
        test::add_product(
            { .name = QStringLiteral("Olive 100%"), .sku = QStringLiteral("OL-9"), .cost_price = 7.0 });
        CreatePurchaseReturnDialog d(nullptr);
        QLineEdit* search = d.product_pick_list()->search_edit();
        // Reads the box anew at each call, so it gives the entries left after the latest search
        // text.
        const auto shown = [&] {
            QStringList out;
            for (int i = 0; i < d.product_box()->count(); ++i)
                out << d.product_box()->itemText(i);
            return out;
        };
        QCOMPARE(shown(), QStringList({ "Oil (SKU-OIL)", "Olive 100% (OL-9)", "Tea (SKU-TEA)" }));
        d.product_box()->setCurrentIndex(1);
        // The small letter finds the capital O of Oil and Olive, while Tea has no o in its name or
        // SKU and drops out.
        search->setText(QStringLiteral("o"));
        QCOMPARE(shown(), QStringList({ "Oil (SKU-OIL)", "Olive 100% (OL-9)" }));
        QCOMPARE(d.product_box()->currentText(), QStringLiteral("Olive 100% (OL-9)"));
        // Matches by SKU alone. The chosen Olive is no longer shown, so the choice moves to Tea
        // and the cost goes from 7 to 4.
        search->setText(QStringLiteral("sku-t"));
        QCOMPARE(shown(), QStringList({ "Tea (SKU-TEA)" }));
        QCOMPARE(d.cost_box()->value(), 4.0);
        QCOMPARE(d.get_data().product_id, tea_);
        search->setText(QStringLiteral("0%"));
        QCOMPARE(shown(), QStringList({ "Olive 100% (OL-9)" }));
        // No name or SKU holds an underscore. Treated as a wildcard for one character it would
        // match all three products.
        search->setText(QStringLiteral("_"));
        QCOMPARE(shown(), QStringList());
        // With an empty list there is no chosen product, and the dialog reports the id 0.
        QCOMPARE(d.get_data().product_id, qint64(0));
        search->clear();
        QCOMPARE(shown().size(), 3);
    }

    void records_returns_data()
    {
        QTest::addColumn<int>("product");
        QTest::addColumn<double>("qty");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<double>("stock_after");
        QTest::addColumn<QString>("ledger_notes");
        QTest::addColumn<QString>("total");
        // 10 in stock less 3 leaves 7, and 3 times 12.50 is 37.50. The spaces around the reason
        // must be gone in the ledger.
        QTest::newRow("3 of 10") << 0 << 3.0 << "  damaged  " << 7.0 << "damaged"
                                 << "Rs. 37.50";
        // Returning 5 of 2 is allowed and takes the stock to -3; the total is 5 times 4.00.
        QTest::newRow("more than in stock") << 1 << 5.0 << "wrong item" << -3.0 << "wrong item"
                                            << "Rs. 20.00";
        // A reason of blanks counts as none, so the ledger falls back to a fixed note. 1.5 times
        // 12.50 is 18.75.
        QTest::newRow("empty reason") << 0 << 1.5 << "   " << 8.5 << "purchase return"
                                      << "Rs. 18.75";
    }
    void records_returns()
    {
        QFETCH(int, product);
        QFETCH(double, qty);
        QFETCH(QString, reason);
        QFETCH(double, stock_after);
        QFETCH(QString, ledger_notes);
        QFETCH(QString, total);
        const qint64 id = product == 0 ? oil_ : tea_;
        PurchaseReturnsWindow w(admin_);
        // With -1 the cost stays at the product's own, which the expected totals are based on.
        prompts().on_dialog(fill(product, qty, -1, reason));
        w.create_return();
        QCOMPARE(prompts().last().kind, QStringLiteral("information"));
        QCOMPARE(prompts().last().title, QStringLiteral("Return Recorded"));
        QCOMPARE(prompts().last().text, QStringLiteral("Purchase return recorded and stock updated."));
        QCOMPARE(test::get_product(id).stock_qty, stock_after);
        const auto rows = test::ledger_rows(id, QStringLiteral("purchase_return"));
        QCOMPARE(rows.size(), size_t(1));
        // The ledger holds the change to the stock, so goods going out are negative, while the
        // return itself stores the quantity as a positive number.
        QCOMPARE(rows[0].change_qty, -qty);
        QCOMPARE(rows[0].notes.value_or(QString()), ledger_notes);
        QVERIFY(!rows[0].reference_id.has_value());

        Session s = get_session();
        Query q = s.query(QStringLiteral("SELECT * FROM purchase_returns"));
        QVERIFY(q.next());
        const PurchaseReturn r = purchase_return_from_row(q);
        QCOMPARE(r.supplier_id, acme_); // the first by name is preselected
        QCOMPARE(r.product_id, id);
        QCOMPARE(r.qty, qty);
        // A blank reason is stored as no value, not as an empty text and not as the note used in
        // the ledger.
        QCOMPARE(r.reason,
            reason.trimmed().isEmpty() ? std::optional<QString>() : std::optional(reason.trimmed()));
        QVERIFY(!r.po_id.has_value());
        QCOMPARE(r.created_by_id.value_or(0), admin_.id);
        // Unlike a receipt against an order, a return leaves the product's cost price as it was.
        QCOMPARE(test::get_product(id).cost_price, product == 0 ? 12.5 : 4.0);
        QCOMPARE(w.model()->rowCount(), 1);
        QCOMPARE(w.model()->text(0, 0), QStringLiteral("Acme"));
        QCOMPARE(w.model()->text(0, 2), QString::number(qty));
        QCOMPARE(w.model()->text(0, 4), total);
    }

    void zero_quantity_is_refused()
    {
        PurchaseReturnsWindow w(admin_);
        // The quantity box accepts 0, so the refusal has to come after the dialog has been
        // accepted.
        prompts().on_dialog(fill(0, 0, -1, QStringLiteral("x")));
        w.create_return();
        QCOMPARE(prompts().last().kind, QStringLiteral("warning"));
        QCOMPARE(prompts().last().title, QStringLiteral("Invalid Quantity"));
        QCOMPARE(prompts().last().text, QStringLiteral("Quantity must be greater than zero."));
        QCOMPARE(test::count_rows("purchase_returns"), 0);
        QCOMPARE(test::get_product(oil_).stock_qty, 10.0);
        QCOMPARE(test::ledger_rows(oil_, QStringLiteral("purchase_return")).size(), size_t(0));
    }

    void needs_active_supplier_then_product()
    {
        {
            Session s = get_session();
            s.exec(QStringLiteral("UPDATE suppliers SET is_active = 0"));
            s.commit();
        }
        PurchaseReturnsWindow w(admin_);
        // Products are still active at this point, so the message shows that suppliers are checked
        // first.
        w.create_return();
        QCOMPARE(prompts().calls.size(), size_t(1));
        QCOMPARE(prompts().last().title, QStringLiteral("No Suppliers"));
        QCOMPARE(prompts().last().text, QStringLiteral("Add a supplier first."));
        // An active supplier gets the same window past the first check and on to the one for
        // products.
        test::add_supplier(QStringLiteral("New"));
        {
            Session s = get_session();
            s.exec(QStringLiteral("UPDATE products SET is_active = 0"));
            s.commit();
        }
        w.create_return();
        // The calls were not cleared, so this is one message per attempt and no dialog in either.
        QCOMPARE(prompts().calls.size(), size_t(2));
        QCOMPARE(prompts().last().title, QStringLiteral("No Products"));
        QCOMPARE(prompts().last().text, QStringLiteral("No active products available."));
    }

    void a_failed_write_stores_nothing()
    {
        PurchaseReturnsWindow w(admin_);
        prompts().on_dialog([this](QDialog* d) {
            // The product disappears while the dialog is open.
            Session s = get_session();
            s.exec(QStringLiteral("DELETE FROM products WHERE id = ?"), { oil_ });
            s.commit();
            // The dialog still lists the deleted product, so it can be chosen and accepted, and
            // the failure comes when the return is stored.
            return fill(0, 1, -1, QString())(d);
        });
        w.create_return();
        QCOMPARE(prompts().last().kind, QStringLiteral("critical"));
        QCOMPARE(prompts().last().title, QStringLiteral("Error"));
        QVERIFY(prompts().last().text.startsWith(QStringLiteral("Could not record return: ")));
        QCOMPARE(test::count_rows("purchase_returns"), 0);
        QCOMPARE(test::ledger_rows(oil_, QStringLiteral("purchase_return")).size(), size_t(0));
    }

    void lists_newest_first_in_local_time()
    {
        // 23:30 UTC is 00:30 on the next day in Berlin, so a list in UTC would show the wrong day.
        Clock::set_fixed(QDateTime(QDate(2024, 1, 31), QTime(23, 30, 0), QTimeZone::utc()));
        PurchaseReturnsWindow w(admin_);
        // The typed cost of 2.00 must win over the product's 12.50 in both the cost and the total.
        prompts().on_dialog(fill(0, 1, 2.0, QString()));
        w.create_return();
        // One hour in milliseconds, which puts the second return at 01:30 and therefore above the
        // first.
        Clock::advance_ms(3600 * 1000);
        prompts().on_dialog(fill(1, 2, 3.0, QString()));
        w.create_return();
        QCOMPARE(w.model()->all_texts(),
            (std::vector<QStringList> { { QStringLiteral("Acme"), QStringLiteral("Tea"), QStringLiteral("2"),
                                            QStringLiteral("Rs. 3.00"), QStringLiteral("Rs. 6.00"),
                                            QStringLiteral("2024-02-01 01:30") },
                { QStringLiteral("Acme"), QStringLiteral("Oil"), QStringLiteral("1"),
                    QStringLiteral("Rs. 2.00"), QStringLiteral("Rs. 2.00"),
                    QStringLiteral("2024-02-01 00:30") } }));
    }

private:
    // Shared by the tests and filled by set_up(). The window gets this user, whose id is stored
    // with the return.
    User admin_;
    qint64 supplier_ = 0;
    qint64 acme_ = 0;
    qint64 oil_ = 0;
    qint64 tea_ = 0;
};

QTEST_MAIN(TestPurchaseReturnsWindow)
#include "test_purchase_returns_window.moc"
