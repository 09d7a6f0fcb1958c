/*
 * Drives a real SaleWindow through its buttons and checks what happens to the cart, the fields on
 * the screen and the held sale tables when lines are removed, edited, cleared, held, resumed or
 * deleted. Every test starts from the users and products loaded by set_up and reads the cart back
 * as text with cart_rows and payable. Message boxes and dialogs are answered by the prompts
 * object, so answers and dialog handlers have to be queued before the click that needs them. Held
 * sales are prepared either through the screen or with hold_cart directly, and exec_sql changes
 * the database behind the screen's back. Several checks count whole tables, so they hold only
 * while each test and each data row starts without held sales of an earlier one.
 */
#include "core/db/database.h"
#include "core/sales/held_sales.h"
#include "support/seed.h"
#include "support/ui_case.h"
#include "ui/sale/amount_sale_dialog.h"
#include "ui/sale/hold_sale_dialog.h"
#include "ui/sale/payment_panel.h"
#include "ui/sale/sale_window.h"
#include "ui/sale/totals_panel.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace pos;
using pos::ui::AmountSaleDialog;
using pos::ui::ResumeSaleDialog;
using pos::ui::SaleWindow;

namespace {

// Scripted prompts that also keep what the number dialog was opened with.
class RecordingPrompts : public test::ScriptedPrompts {
public:
    // The starting value, the range and the decimals of one number prompt, in the order get_double
    // receives them; the braced push_back below relies on that order.
    struct DoubleArgs {
        double value, min, max;
        int decimals;
    };
    // One entry per number prompt, in call order, so index 0 is the first prompt of the test.
    std::vector<DoubleArgs> doubles;

    std::optional<double> get_double(QWidget* parent, const QString& title, const QString& label,
        double value, double min, double max, int decimals) override
    {
        // Recorded before the scripted answer is fetched, so a prompt that is answered with a
        // cancel leaves its arguments here too.
        doubles.push_back({ value, min, max, decimals });
        return ScriptedPrompts::get_double(parent, title, label, value, min, max, decimals);
    }
};

// Product ids of the three seeded products. The tests refer to products through these and not
// through fixed numbers.
struct Shop {
    qint64 tea, rice, soap;
};

// Tea 100 with tiers from 2 (90) and 5 (80); rice sold by the kilogram by amount (270 a kg); soap 40.
Shop seed_shop()
{
    const qint64 kg = test::unit_id(QStringLiteral("Kilogram")); // code "kg"
    // The braces fill Shop in field order: tea, rice, soap. A braced list is evaluated from left
    // to right, so the products are also inserted in that order, which the resume test relies on
    // when it builds a cart in a different order. Swapping entries here without swapping the
    // fields would silently give the ids to the wrong names.
    return {
        test::add_product(
            { .name = QStringLiteral("Tea"), .sale_price = 100, .tiers = { { 2, 90 }, { 5, 80 } } }),
        test::add_product({ .name = QStringLiteral("Rice"),
            .sale_price = 270,
            .stock_qty = 50,
            .unit_id = kg,
            .sell_by_amount = true }),
        test::add_product({ .name = QStringLiteral("Soap"), .sale_price = 40 }),
    };
}

QTableWidget* cart_table(const SaleWindow& w)
{
    // The table belongs to the totals panel; callers select rows in it but must not delete it or
    // keep it longer than the window.
    return w.totals_panel()->cart_table();
}

// The cart as the cashier sees it: "name qty unit total" per row.
QStringList cart_rows(const SaleWindow& w)
{
    // Columns are taken from the table itself, so adding or moving a column changes every expected
    // row text in these tests. Each cell must hold an item, because QTableWidget::item returns
    // null for a cell without one.
    QStringList out;
    const QTableWidget* t = cart_table(w);
    for (int r = 0; r < t->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < t->columnCount(); ++c)
            cells << t->item(r, c)->text();
        out << cells.join(QLatin1Char(' '));
    }
    return out;
}

QString payable(const SaleWindow& w)
{
    // The no-break spaces that keep the amount on one line are turned into plain ones, so expected
    // texts can be written as "Rs. 40.00". Without this the comparison would fail on two strings
    // that look the same.
    return w.totals_panel()->total_payable_value()->text().replace(QChar(0x00A0), QLatin1Char(' '));
}

// Answers the sell-by-amount dialog with an amount of money.
std::function<int(QDialog*)> spend(double amount)
{
    // The amount is captured by value because the handler runs later, inside the click or the add
    // that opens the dialog. Any other kind of dialog is rejected, which leaves the cart unchanged
    // and lets the test's own checks report it. With rice at 270 a kilogram, an amount of 135
    // becomes a quantity of 0.5.
    return [amount](QDialog* d) {
        auto* dialog = qobject_cast<AmountSaleDialog*>(d);
        if (!dialog) return int(QDialog::Rejected);
        dialog->amount_box()->setValue(amount);
        dialog->accept();
        return dialog->result();
    };
}

// Picks the held sale with this id in the held sales dialog and resumes it.
std::function<int(QDialog*)> pick(qint64 held_id)
{
    // The held sale's id sits in the first column's UserRole data, so the row is found by id and
    // does not depend on how the list is sorted. If the id is not listed, the current row stays as
    // it was. The dialog's own result is returned, so a resume that does not close it with success
    // is passed on as such.
    return [held_id](QDialog* d) {
        auto* dialog = qobject_cast<ResumeSaleDialog*>(d);
        if (!dialog) return int(QDialog::Rejected);
        QTableWidget* t = dialog->table();
        for (int r = 0; r < t->rowCount(); ++r)
            if (t->item(r, 0)->data(Qt::UserRole).toLongLong() == held_id) t->setCurrentCell(r, 0);
        dialog->resume_selected();
        return dialog->result();
    };
}

qint64 count_where(const char* sql, const QVariantList& binds)
{
    // Binds are matched to the question marks by position. A null result would read as 0, but
    // COUNT(*) yields a number even when no row matches.
    Session s = get_session();
    return s.scalar(QString::fromLatin1(sql), binds).toLongLong();
}

void exec_sql(const QString& sql, const QVariantList& binds = {})
{
    // Changes are committed here, before the screen acts, so the window's own database work runs
    // against the changed products or with the trigger in place.
    Session s = get_session();
    s.exec(sql, binds);
    s.commit();
}

} // namespace

// Tests of the cart buttons and of the held sales list. Naming RecordingPrompts as the base's
// parameter is what makes prompts().doubles reachable from the tests. Each private slot is run by
// Qt Test as a test, and a slot whose name ends in _data supplies the rows for the slot of the
// same name.
class TestSaleCartActions : public test::UiCaseWith<RecordingPrompts> {
    Q_OBJECT
    void set_up() override
    {
        // Both users are looked up by name and must already be in the test database. Admin may
        // give discounts; Cashier may not, which the restart test depends on.
        admin_ = test::get_user_by_name(QStringLiteral("Admin"));
        cashier_ = test::get_user_by_name(QStringLiteral("Cashier"));
        shop_ = seed_shop();
    }

private Q_SLOTS:
    // Walks through the cases with nothing to remove first, then removes the two lines one after
    // the other until the cart is empty.
    void remove_takes_out_the_current_line()
    {
        SaleWindow w(admin_);
        w.totals_panel()->remove_button()->click(); // empty cart, no row: nothing
        w.add_product_id_to_cart(shop_.tea);
        w.add_product_id_to_cart(shop_.soap);
        // A cell of -1, -1 leaves the table without a current row. It is set explicitly because
        // adding the products may have made one of the lines current.
        cart_table(w)->setCurrentCell(-1, -1);
        w.totals_panel()->remove_button()->click(); // no current row: nothing
        QCOMPARE(w.cart().size(), size_t(2));

        // Column 1 and not 0: the button goes by the current row, whichever cell in it is
        // selected.
        cart_table(w)->setCurrentCell(0, 1);
        w.totals_panel()->remove_button()->click();
        // The tea line is gone and soap has moved up to row 0, with the total reduced from 140 to
        // 40.
        QCOMPARE(cart_rows(w), QStringList { "Soap 1 Rs. 40.00 Rs. 40.00" });
        QCOMPARE(payable(w), QStringLiteral("Rs. 40.00"));

        // Row 0 again, which is now the soap line.
        cart_table(w)->setCurrentCell(0, 0);
        w.totals_panel()->remove_button()->click();
        QVERIFY(w.cart().empty());
        QCOMPARE(cart_table(w)->rowCount(), 0);
        QCOMPARE(payable(w), QStringLiteral("Rs. 0.00"));
        QCOMPARE(w.totals_panel()->item_types_label()->text(), QStringLiteral("Total Item Types: 0"));
        QVERIFY(prompts().calls.empty()); // no confirmation
    }

    // Expected rows for the seeded tea tiers, where a tier applies from its minimum quantity
    // upwards: 2.5 lies between 2 and 5 and costs 2.5 x 90 = 225, 0.5 is below the first tier and
    // costs 0.5 x 100 = 50, and 6 is past 5 and costs 6 x 80 = 480.
    void edit_qty_follows_the_tiers_data()
    {
        QTest::addColumn<double>("qty");
        QTest::addColumn<QString>("row");
        QTest::newRow("2.5 in the first tier") << 2.5 << "Tea 2.5 Rs. 90.00 Rs. 225.00";
        QTest::newRow("below every tier") << 0.5 << "Tea 0.5 Rs. 100.00 Rs. 50.00";
        QTest::newRow("second tier") << 6.0 << "Tea 6 Rs. 80.00 Rs. 480.00";
    }
    // Changes the quantity of the second line through the number prompt and checks both how the
    // prompt was opened and how the line was priced again afterwards.
    void edit_qty_follows_the_tiers()
    {
        QFETCH(double, qty);
        QFETCH(QString, row);
        SaleWindow w(admin_);
        // Soap goes in first so that tea is on row 1; an edit that hit the first row by mistake
        // would show up in the soap line.
        w.add_product_id_to_cart(shop_.soap);
        w.add_product_id_to_cart(shop_.tea);
        cart_table(w)->setCurrentCell(1, 0);
        // The click below runs the whole edit, prompt included, before it returns, so the answer
        // must be waiting already.
        prompts().answer(qty);
        w.totals_panel()->edit_qty_button()->click();

        QCOMPARE(prompts().last().kind, QStringLiteral("get_double"));
        QCOMPARE(prompts().last().title, QStringLiteral("Edit Quantity"));
        QCOMPARE(prompts().last().text, QStringLiteral("Quantity for Tea:"));
        QCOMPARE(prompts().doubles.size(), size_t(1));
        const auto& args = prompts().doubles[0];
        // The prompt starts from the line's present quantity, 1. Three decimals make 0.001 the
        // smallest step, and as it is also the minimum, zero cannot be entered here to remove a
        // line.
        QCOMPARE(args.value, 1.0);
        QCOMPARE(args.min, 0.001);
        QCOMPARE(args.max, 100000.0);
        QCOMPARE(args.decimals, 3);
        // The quantity is replaced, not added to, and only on the chosen line.
        QCOMPARE(cart_rows(w), (QStringList { "Soap 1 Rs. 40.00 Rs. 40.00", row }));
        // Checked on the cart itself as well, since the row only shows a formatted quantity.
        QCOMPARE(w.cart()[1].qty, qty);
    }

    // Two ways in which an edit must leave the cart alone: no current row, where no prompt opens,
    // and a prompt that is cancelled.
    void edit_qty_cancelled_or_without_row_changes_nothing()
    {
        SaleWindow w(admin_);
        w.add_product_id_to_cart(shop_.tea);
        cart_table(w)->setCurrentCell(-1, -1);
        w.totals_panel()->edit_qty_button()->click();
        QVERIFY(prompts().calls.empty());

        cart_table(w)->setCurrentCell(0, 0);
        // An empty QVariant is the script's way of cancelling a prompt. The prompt is still
        // logged, which is why one call is expected below while the quantity stays at 1.
        prompts().answer(QVariant()); // cancel
        w.totals_panel()->edit_qty_button()->click();
        QCOMPARE(prompts().calls.size(), size_t(1));
        QCOMPARE(w.cart()[0].qty, 1.0);
    }

    // A product sold by amount is edited in the same dialog that opens when it is added, not in
    // the plain number prompt. The test adds rice for 200, changes it to 540 and then cancels a
    // third dialog.
    void edit_qty_of_a_loose_product_uses_the_amount_dialog()
    {
        SaleWindow w(admin_);
        // Must be queued before the add: adding a product that is sold by amount opens the dialog
        // at once.
        prompts().on_dialog(spend(200));
        w.add_product_id_to_cart(shop_.rice);
        // 200 / 270 = 0.7407, shown as 0.741. The line total is the 200.00 asked for, not 0.741 x
        // 270 = 200.07.
        QCOMPARE(cart_rows(w), QStringList { "Rice 0.741 Rs. 270.00 Rs. 200.00" });

        // The dialog opens on the line's product and quantity; a new amount replaces the quantity.
        double shown_qty = 0, shown_amount = 0;
        // Captures by reference are fine because the handler runs inside the click below, while
        // the local variables still exist.
        prompts().on_dialog([&](QDialog* d) {
            auto* dialog = qobject_cast<AmountSaleDialog*>(d);
            if (!dialog) return int(QDialog::Rejected);
            // Both boxes are read before the new amount is set, since they would otherwise show
            // the new values and not what the dialog opened with.
            shown_qty = dialog->qty_box()->value();
            shown_amount = dialog->amount_box()->value();
            dialog->amount_box()->setValue(540);
            dialog->accept();
            return dialog->result();
        });
        cart_table(w)->setCurrentCell(0, 0);
        w.totals_panel()->edit_qty_button()->click();
        QCOMPARE(shown_qty, 0.741);
        QCOMPARE(shown_amount, 200.0);
        // 540 / 270 = 2 kilograms. The earlier 0.741 is replaced; adding to it would have given
        // 2.741.
        QCOMPARE(cart_rows(w), QStringList { "Rice 2 Rs. 270.00 Rs. 540.00" });
        QVERIFY(prompts().of_kind(QStringLiteral("get_double")).empty());

        // Cancelled: the line keeps its quantity.
        prompts().on_dialog([](QDialog*) { return int(QDialog::Rejected); });
        w.totals_panel()->edit_qty_button()->click();
        QCOMPARE(w.cart()[0].qty, 2.0);
    }

    // Clearing resets the cart, the discount and the paid amount but keeps the comment and the
    // payment method, and it stores nothing. The question is answered with no first and with yes
    // afterwards, on the same cart.
    void clear_asks_and_empties_the_cart()
    {
        SaleWindow w(admin_);
        ui::PaymentPanel* pay = w.payment_panel();
        // Clicked before anything is queued, so an unexpected question would be logged and fail
        // the check below.
        w.payment_panel()->clear_button()->click(); // empty cart: not even the question
        QVERIFY(prompts().calls.empty());

        w.add_product_id_to_cart(shop_.tea);
        w.add_product_id_to_cart(shop_.soap);
        pay->discount_box()->setValue(10);
        w.set_paid_text(QStringLiteral("500"));
        pay->comment_field()->setText(QStringLiteral("gift wrap"));
        // A choice other than the first entry, so that a reset to the first one would be noticed.
        // Its text is remembered for the comparison after clearing.
        pay->pay_by_box()->setCurrentIndex(1);
        const QString pay_by = pay->pay_by_box()->currentText();

        prompts().answer(false);
        pay->clear_button()->click();
        QCOMPARE(prompts().last().kind, QStringLiteral("question"));
        QCOMPARE(prompts().last().title, QStringLiteral("Clear Cart"));
        QCOMPARE(prompts().last().text, QStringLiteral("Clear the entire cart?"));
        QVERIFY(prompts().last().default_no); // Return keeps the cart
        // After a no, the lines, the discount and the paid text are all still there.
        QCOMPARE(w.cart().size(), size_t(2));
        QCOMPARE(w.overall_discount_pct(), 10.0);
        QCOMPARE(pay->paid_field()->text(), QStringLiteral("500"));

        prompts().answer(true);
        pay->clear_button()->click();
        QVERIFY(w.cart().empty());
        QCOMPARE(cart_table(w)->rowCount(), 0);
        QCOMPARE(w.overall_discount_pct(), 0.0);
        QCOMPARE(pay->discount_box()->value(), 0.0);
        // The field goes back to the text "0", not to an empty text.
        QCOMPARE(pay->paid_field()->text(), QStringLiteral("0"));
        QCOMPARE(payable(w), QStringLiteral("Rs. 0.00"));
        QCOMPARE(pay->comment_field()->text(), QStringLiteral("gift wrap"));
        QCOMPARE(pay->pay_by_box()->currentText(), pay_by);
        // Clearing neither holds the cart nor records a sale.
        QCOMPARE(test::count_rows("held_sales"), 0);
        QCOMPARE(test::count_rows("sales"), 0);
    }

    // Holds a cart of three lines with a label and a discount, then reads the stored rows directly
    // from the tables and checks what remains on the screen.
    void hold_stores_the_cart_and_keeps_the_paid_text()
    {
        SaleWindow w(admin_);
        ui::PaymentPanel* pay = w.payment_panel();
        w.add_product_id_to_cart(shop_.soap);
        w.add_product_id_to_cart(shop_.tea);
        // The second tea raises the quantity of the existing line to 2 and adds no new line, so
        // four adds end up as three stored items.
        w.add_product_id_to_cart(shop_.tea);
        // 135 / 270 = 0.5 kilogram, the fraction expected in the last stored item.
        prompts().on_dialog(spend(135));
        w.add_product_id_to_cart(shop_.rice);
        pay->discount_box()->setValue(5);
        w.set_paid_text(QStringLiteral("750"));

        // The blanks around the name are there to be trimmed; the label is stored as "Mrs. Khan".
        prompts().answer(QStringLiteral("  Mrs. Khan  "));
        pay->save_button()->click();
        QCOMPARE(prompts().of_kind(QStringLiteral("get_text")).size(), size_t(1));
        QCOMPARE(
            prompts().of_kind(QStringLiteral("get_text"))[0].title, QStringLiteral("Hold Sale (Only Save)"));
        QCOMPARE(prompts().of_kind(QStringLiteral("get_text"))[0].text,
            QStringLiteral("Label this held sale (e.g. customer name) — optional:"));
        QCOMPARE(prompts().last().kind, QStringLiteral("information"));
        QCOMPARE(prompts().last().title, QStringLiteral("Sale Held"));
        QCOMPARE(prompts().last().text, QStringLiteral("Saved. Use 'Held Sales' to bring it back."));

        QCOMPARE(test::count_rows("held_sales"), 1);
        {
            // Read in a block of its own, so the session and its queries are finished before the
            // checks on the screen continue.
            Session s = get_session();
            Query h = s.query(QStringLiteral("SELECT id, cashier_id, label, discount_total FROM held_sales"));
            QVERIFY(h.next());
            QCOMPARE(h.value("cashier_id").toLongLong(), admin_.id);
            QCOMPARE(h.value("label").toString(), QStringLiteral("Mrs. Khan"));
            // This column holds the discount as the percentage typed, 5, and not as an amount of
            // money.
            QCOMPARE(h.value("discount_total").toDouble(), 5.0);
            // The outer query stays on its row while its id is used here. Ordering by id gives the
            // order of insertion, which has to be the order of the cart: soap, tea, rice.
            Query i = s.query(
                QStringLiteral(
                    "SELECT product_id, qty FROM held_sale_items WHERE held_sale_id = ? ORDER BY id"),
                { h.value("id") });
            QList<QPair<qint64, double>> items;
            while (i.next())
                items.append({ i.value(0).toLongLong(), i.value(1).toDouble() });
            QCOMPARE(items.size(), 3);
            QCOMPARE(items[0], (QPair<qint64, double>(shop_.soap, 1.0)));
            QCOMPARE(items[1], (QPair<qint64, double>(shop_.tea, 2.0)));
            QCOMPARE(items[2].first, shop_.rice);
            QCOMPARE(items[2].second, 0.5);
        }
        // Holding empties the cart and sets the discount back to 0, ready for the next sale.
        QVERIFY(w.cart().empty());
        QCOMPARE(cart_table(w)->rowCount(), 0);
        QCOMPARE(pay->discount_box()->value(), 0.0);
        QCOMPARE(w.overall_discount_pct(), 0.0);
        QCOMPARE(payable(w), QStringLiteral("Rs. 0.00"));
        // Unlike clearing the cart, holding keeps the paid text.
        QCOMPARE(pay->paid_field()->text(), QStringLiteral("750"));
        QCOMPARE(test::count_rows("sales"), 0);
    }

    // A null QVariant in the stored column stands for NULL in the database. A label of blanks and
    // an empty one are both stored as NULL and listed as "(no label)"; inner blanks survive, so "
    // Table 4" with a trailing tab becomes "Table 4".
    void hold_label_is_trimmed_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("listed");
        QTest::newRow("blanks") << "    " << QVariant() << "(no label)";
        QTest::newRow("empty") << "" << QVariant() << "(no label)";
        QTest::newRow("padded") << " Table 4\t" << QVariant(QStringLiteral("Table 4")) << "Table 4";
    }
    // Follows one label from the prompt into the table and back out through list_held_sales.
    void hold_label_is_trimmed()
    {
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        QFETCH(QString, listed);
        SaleWindow w(admin_);
        w.add_product_id_to_cart(shop_.tea);
        prompts().answer(typed);
        w.payment_panel()->save_button()->click();
        Session s = get_session();
        const QVariant label = s.scalar(QStringLiteral("SELECT label FROM held_sales"));
        // Null is compared separately, because a null QVariant turns into an empty string and
        // could not be told apart from a stored empty label.
        QCOMPARE(label.isNull(), stored.isNull());
        if (!stored.isNull()) QCOMPARE(label.toString(), stored.toString());
        const auto held = list_held_sales();
        QCOMPARE(held.size(), size_t(1));
        QCOMPARE(held[0].label, listed);
    }

    // Neither an empty cart nor a cancelled label prompt may write a held sale. With an empty cart
    // the label is not even asked for; after a cancel the cart and its discount stay as they were.
    void hold_with_empty_cart_or_cancelled_stores_nothing()
    {
        SaleWindow w(admin_);
        w.payment_panel()->save_button()->click();
        QCOMPARE(prompts().calls.size(), size_t(1));
        QCOMPARE(prompts().last().kind, QStringLiteral("information"));
        QCOMPARE(prompts().last().title, QStringLiteral("Empty Cart"));
        QCOMPARE(prompts().last().text, QStringLiteral("Nothing to hold."));

        w.add_product_id_to_cart(shop_.tea);
        w.payment_panel()->discount_box()->setValue(5);
        prompts().answer(QVariant()); // label dialog cancelled
        w.payment_panel()->save_button()->click();
        QCOMPARE(prompts().last().kind, QStringLiteral("get_text"));
        QCOMPARE(test::count_rows("held_sales"), 0);
        QCOMPARE(w.cart().size(), size_t(1));
        QCOMPARE(w.overall_discount_pct(), 5.0);
    }

    // A held sale stores products and quantities, and on resuming the lines are priced with the
    // products as they are now. Products that are inactive or deleted by then are left out, and
    // the rest keep the order in which they were held.
    void resume_prices_at_current_data_in_held_order()
    {
        // Cart order differs from id order: soap, rice, tea; a fourth line's product is deleted later.
        const qint64 gone = test::add_product({ .name = QStringLiteral("Candle"), .sale_price = 5 });
        // The lambda is called on the spot, so the lines are built from the products as they are
        // before the changes further down.
        const auto lines = [&] {
            std::vector<CartLine> l;
            for (auto [id, qty] :
                { std::pair { shop_.soap, 2.0 }, { gone, 1.0 }, { shop_.rice, 0.5 }, { shop_.tea, 3.0 } })
                l.emplace_back(test::get_product(id), qty);
            return l;
        }();
        // Held by the cashier and later resumed by Admin, so the list is not limited to a user's
        // own held sales. The 10 is the discount in percent.
        const qint64 held = hold_cart(cashier_.id, QStringLiteral("Mr. Osei"), 10, lines);
        const qint64 other
            = hold_cart(cashier_.id, QString(), 0, { CartLine(test::get_product(shop_.soap)) });
        // After holding: soap's price rises, tea gets a cheaper tier, rice is deactivated, the candle
        // deleted.
        exec_sql(QStringLiteral("UPDATE products SET sale_price = 45 WHERE id = ?"), { shop_.soap });
        // With the new tier the tea prices are 90 from 2, 85 from 3 and 80 from 5. The held
        // quantity of 3 therefore costs 85 each, where it would have cost 90 when it was held.
        exec_sql(QStringLiteral(
                     "INSERT INTO volume_pricing_tiers (product_id, min_qty, unit_price) VALUES (?, 3, 85)"),
            { shop_.tea });
        exec_sql(QStringLiteral("UPDATE products SET is_active = 0 WHERE id = ?"), { shop_.rice });
        exec_sql(QStringLiteral("DELETE FROM products WHERE id = ?"), { gone });

        SaleWindow w(admin_);
        // Typed before resuming, to check below that a resume leaves the paid amount alone.
        w.set_paid_text(QStringLiteral("300"));
        prompts().on_dialog(pick(held));
        w.held_sales_button()->click();
        QCOMPARE(prompts().calls.size(), size_t(1)); // empty cart: no question, just the dialog
        QCOMPARE(prompts().last().kind, QStringLiteral("dialog"));
        QCOMPARE(prompts().last().title, QStringLiteral("Held Sales"));

        // Soap 2 x 45 = 90 and tea 3 x 85 = 255 make 345; less 10 percent, 34.50, that leaves the
        // 310.50 checked below. Rice and the candle are missing, and soap still comes before tea.
        QCOMPARE(cart_rows(w), (QStringList { "Soap 2 Rs. 45.00 Rs. 90.00", "Tea 3 Rs. 85.00 Rs. 255.00" }));
        QCOMPARE(w.overall_discount_pct(), 10.0);
        QCOMPARE(w.payment_panel()->discount_box()->value(), 10.0);
        QCOMPARE(payable(w), QStringLiteral("Rs. 310.50"));
        QCOMPARE(w.payment_panel()->paid_field()->text(), QStringLiteral("300"));
        // Consumed with all its items, dropped lines included; the other held sale stays.
        QCOMPARE(count_where("SELECT COUNT(*) FROM held_sales WHERE id = ?", { held }), 0);
        // The item rows must go together with their held sale, including those of products that
        // could not be resumed.
        QCOMPARE(count_where("SELECT COUNT(*) FROM held_sale_items WHERE held_sale_id = ?", { held }), 0);
        QCOMPARE(count_where("SELECT COUNT(*) FROM held_sales WHERE id = ?", { other }), 1);
    }

    // Goes through the three outcomes on one window: a no to the question, a yes followed by a
    // cancelled list, and a yes followed by a pick. Only the last may change the cart or the held
    // sale.
    void resume_over_a_cart_asks_first()
    {
        const qint64 held
            = hold_cart(admin_.id, QString(), 5, { CartLine(test::get_product(shop_.soap), 4) });
        SaleWindow w(admin_);
        w.add_product_id_to_cart(shop_.tea);
        w.payment_panel()->discount_box()->setValue(2);

        prompts().answer(false);
        w.held_sales_button()->click();
        // One call means that the list was not opened after the no.
        QCOMPARE(prompts().calls.size(), size_t(1));
        QCOMPARE(prompts().last().kind, QStringLiteral("question"));
        QCOMPARE(prompts().last().title, QStringLiteral("Cart Not Empty"));
        QCOMPARE(prompts().last().text,
            QStringLiteral("Resuming a held sale will replace your current cart. Continue?"));
        QVERIFY(prompts().last().default_no);
        QCOMPARE(cart_rows(w), QStringList { "Tea 1 Rs. 100.00 Rs. 100.00" });
        QCOMPARE(w.overall_discount_pct(), 2.0);
        QCOMPARE(test::count_rows("held_sales"), 1);

        // "Yes", then the dialog cancelled: still nothing changes.
        prompts().answer(true);
        // No dialog handler is queued for this click, so the list counts as cancelled.
        w.held_sales_button()->click();
        QCOMPARE(prompts().last().kind, QStringLiteral("dialog"));
        QCOMPARE(cart_rows(w), QStringList { "Tea 1 Rs. 100.00 Rs. 100.00" });
        QCOMPARE(test::count_rows("held_sales"), 1);

        // "Yes" and a pick: the cart is replaced, not merged, and the current one is not held.
        prompts().answer(true);
        prompts().on_dialog(pick(held));
        w.held_sales_button()->click();
        // 4 x 40 = 160, with the held discount of 5 in place of the 2 typed before. The tea line
        // is gone.
        QCOMPARE(cart_rows(w), QStringList { "Soap 4 Rs. 40.00 Rs. 160.00" });
        QCOMPARE(w.overall_discount_pct(), 5.0);
        // Zero covers both halves: the resumed sale is used up, and the replaced tea cart was not
        // stored in its place.
        QCOMPARE(test::count_rows("held_sales"), 0);
    }

    // A held sale is used up by resuming it even when none of its products can be sold any more.
    void resume_with_every_product_gone_gives_an_empty_cart()
    {
        const qint64 held = hold_cart(admin_.id, QString(), 0, { CartLine(test::get_product(shop_.soap)) });
        // Without a WHERE clause this deactivates all products, so the one held line has nothing
        // left to resume.
        exec_sql(QStringLiteral("UPDATE products SET is_active = 0"));
        SaleWindow w(admin_);
        prompts().on_dialog(pick(held));
        w.held_sales_button()->click();
        QVERIFY(w.cart().empty());
        QCOMPARE(payable(w), QStringLiteral("Rs. 0.00"));
        QCOMPARE(test::count_rows("held_sales"), 0);
        QCOMPARE(test::count_rows("held_sale_items"), 0);
        QCOMPARE(prompts().calls.size(), size_t(1)); // dropped without a message
    }

    // The list shows what was held when it opened, so a row can be picked that another till has
    // already resumed. The window must then report it and keep the current cart, although the
    // cashier agreed to replace it.
    void held_sale_taken_meanwhile_keeps_the_cart()
    {
        const qint64 held = hold_cart(admin_.id, QString(), 0, { CartLine(test::get_product(shop_.tea)) });
        SaleWindow w(admin_);
        w.add_product_id_to_cart(shop_.soap);
        prompts().answer(true); // "Cart Not Empty"
        bool taken = false;
        // The first resume happens inside the handler, after the list was filled, and the pick
        // then goes for the same id from the stale list. The outer variable taken confirms that
        // the first resume really got the sale; without that check, the message could have come
        // from a sale that was not there in the first place.
        prompts().on_dialog([held, &taken](QDialog* d) {
            // Another till on this database resumes it while the list is open.
            taken = resume_held_sale(held).has_value();
            return pick(held)(d);
        });
        w.held_sales_button()->click();
        QVERIFY(taken);
        QCOMPARE(prompts().last().kind, QStringLiteral("information"));
        QCOMPARE(prompts().last().title, QStringLiteral("Held Sale Gone"));
        QCOMPARE(cart_rows(w), QStringList { "Soap 1 Rs. 40.00 Rs. 40.00" });
        QCOMPARE(w.cart().size(), size_t(1));
    }

    // Deletes one of two held sales from within the list and then closes the list without
    // resuming, so the current cart must survive and the other held sale must keep its items.
    void delete_in_the_dialog_removes_its_items()
    {
        const qint64 keep = hold_cart(admin_.id, QStringLiteral("keep"), 0,
            { CartLine(test::get_product(shop_.tea)), CartLine(test::get_product(shop_.soap)) });
        const qint64 drop = hold_cart(admin_.id, QStringLiteral("drop"), 0,
            { CartLine(test::get_product(shop_.tea)), CartLine(test::get_product(shop_.soap), 3) });
        SaleWindow w(admin_);
        w.add_product_id_to_cart(shop_.soap);
        int rows_after = -1;
        // Answers are used in the order they are queued: the first for the question asked before
        // the list opens, the second for the one that delete_selected asks.
        prompts().answer(true); // "Cart Not Empty"
        prompts().answer(true); // "Delete Held Sale"
        prompts().on_dialog([&](QDialog* d) {
            auto* dialog = qobject_cast<ResumeSaleDialog*>(d);
            if (!dialog) return int(QDialog::Rejected);
            QTableWidget* t = dialog->table();
            for (int r = 0; r < t->rowCount(); ++r)
                if (t->item(r, 0)->data(Qt::UserRole).toLongLong() == drop) t->setCurrentCell(r, 0);
            dialog->delete_selected();
            // Counted while the dialog is still open, so it shows that the list itself was
            // refreshed after the deletion and not just the table in the database.
            rows_after = t->rowCount();
            return int(QDialog::Rejected);
        });
        w.held_sales_button()->click();
        QCOMPARE(prompts().of_kind(QStringLiteral("question")).size(), size_t(2));
        QCOMPARE(prompts().of_kind(QStringLiteral("question"))[1].title, QStringLiteral("Delete Held Sale"));
        QCOMPARE(rows_after, 1);
        QCOMPARE(count_where("SELECT COUNT(*) FROM held_sale_items WHERE held_sale_id = ?", { drop }), 0);
        QCOMPARE(count_where("SELECT COUNT(*) FROM held_sales WHERE id = ?", { drop }), 0);
        // The other sale shares both products with the deleted one, so a deletion by product and
        // not by held sale would be caught here.
        QCOMPARE(count_where("SELECT COUNT(*) FROM held_sale_items WHERE held_sale_id = ?", { keep }), 2);
        QCOMPARE(cart_rows(w), QStringList { "Soap 1 Rs. 40.00 Rs. 40.00" });
    }

    // Holds a sale as Admin, drops the window and the database connections, and resumes it as the
    // cashier in a new window.
    void held_sale_survives_logout_and_restart()
    {
        {
            // The inner block destroys this window before the connections are closed below.
            SaleWindow w(admin_);
            w.add_product_id_to_cart(shop_.tea);
            w.add_product_id_to_cart(shop_.soap);
            w.payment_panel()->discount_box()->setValue(5);
            prompts().answer(QStringLiteral("Table 7"));
            w.payment_panel()->save_button()->click();
        }
        // Everything the program held in memory is gone; only pos.db remains.
        close_all_connections();

        // Another user, without "sales.discount", resumes it in a new screen.
        SaleWindow w(cashier_);
        // The cashier cannot type a discount, yet the held 5 percent is applied further down: the
        // restriction is on the box, not on the discount that comes with a held sale.
        QVERIFY(!w.payment_panel()->discount_box()->isEnabled());
        QStringList listed;
        prompts().on_dialog([&](QDialog* d) {
            auto* dialog = qobject_cast<ResumeSaleDialog*>(d);
            // The handler expects exactly one row, as it reads and selects row 0 without searching
            // for an id.
            if (!dialog || dialog->table()->rowCount() != 1) return int(QDialog::Rejected);
            for (int c = 0; c < dialog->table()->columnCount(); ++c)
                if (c != 2) listed << dialog->table()->item(0, c)->text();
            dialog->table()->setCurrentCell(0, 0);
            dialog->resume_selected();
            return dialog->result();
        });
        w.held_sales_button()->click();
        QCOMPARE(listed, (QStringList { "Table 7", "Admin", "2" }));
        QCOMPARE(cart_rows(w), (QStringList { "Tea 1 Rs. 100.00 Rs. 100.00", "Soap 1 Rs. 40.00 Rs. 40.00" }));
        QCOMPARE(w.payment_panel()->discount_box()->value(), 5.0);
        QCOMPARE(w.overall_discount_pct(), 5.0);
        // 100 + 40 = 140, less 5 percent, 7, gives 133.
        QCOMPARE(payable(w), QStringLiteral("Rs. 133.00"));
        QCOMPARE(test::count_rows("held_sales"), 0);
    }

    // Each row names the action, the event at which a trigger makes SQLite fail, and the message
    // expected. For a hold the failure comes at the first item row, and for a delete at the held
    // sale row itself.
    void database_failures_change_nothing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("message");
        QTest::newRow("hold") << "hold"
                              << "BEFORE INSERT ON held_sale_items"
                              << "Could not hold sale: the disk is tired";
        QTest::newRow("resume") << "resume"
                                << "BEFORE DELETE ON held_sale_items"
                                << "Could not resume held sale: the disk is tired";
        QTest::newRow("delete") << "delete"
                                << "BEFORE DELETE ON held_sales"
                                << "Could not delete held sale: the disk is tired";
    }
    // Runs the chosen action against a database that fails halfway and checks that the database
    // and the screen are both as they were before.
    void database_failures_change_nothing()
    {
        QFETCH(QString, action);
        QFETCH(QString, trigger);
        QFETCH(QString, message);
        // Must be held before the trigger exists; in the hold row the trigger would otherwise
        // already stop this insert.
        const qint64 held = hold_cart(admin_.id, QStringLiteral("earlier"), 0,
            { CartLine(test::get_product(shop_.tea)), CartLine(test::get_product(shop_.soap)) });
        // The trigger fails the second write of each unit of work, after the first has run.
        exec_sql(QStringLiteral("CREATE TRIGGER tired %1 BEGIN SELECT RAISE(ABORT, 'the disk is tired'); END")
                     .arg(trigger));

        SaleWindow w(admin_);
        w.add_product_id_to_cart(shop_.soap);
        w.add_product_id_to_cart(shop_.tea);
        w.payment_panel()->discount_box()->setValue(5);
        w.set_paid_text(QStringLiteral("200"));
        // The rows and the total are remembered as text and compared after the failed action.
        const QStringList before = cart_rows(w);
        const QString payable_before = payable(w);

        // Holding asks for a label and nothing else, while the other two actions go through the
        // question about the current cart and then the list.
        if (action == QLatin1String("hold")) {
            prompts().answer(QStringLiteral("new"));
            w.payment_panel()->save_button()->click();
        } else {
            prompts().answer(true); // "Cart Not Empty"
            if (action == QLatin1String("resume")) {
                prompts().on_dialog(pick(held));
            } else {
                prompts().answer(true); // "Delete Held Sale"
                prompts().on_dialog([held](QDialog* d) {
                    auto* dialog = qobject_cast<ResumeSaleDialog*>(d);
                    if (!dialog) return int(QDialog::Rejected);
                    // Row 0 is the right one because just one held sale exists here.
                    dialog->table()->setCurrentCell(0, 0);
                    dialog->delete_selected();
                    return int(QDialog::Rejected);
                });
            }
            w.held_sales_button()->click();
        }

        const auto criticals = prompts().of_kind(QStringLiteral("critical"));
        QCOMPARE(criticals.size(), size_t(1));
        QCOMPARE(criticals[0].title, QStringLiteral("Error"));
        QCOMPARE(criticals[0].text, message);
        QVERIFY(prompts().of_kind(QStringLiteral("information")).empty()); // no "Sale Held"
        // Nothing half-written: only the earlier held sale, whole.
        QCOMPARE(test::count_rows("held_sales"), 1);
        QCOMPARE(count_where("SELECT COUNT(*) FROM held_sale_items WHERE held_sale_id = ?", { held }), 2);
        // Equal to the count for the earlier sale alone, so no item rows of a failed hold are left
        // behind.
        QCOMPARE(test::count_rows("held_sale_items"), 2);
        // The cart on the screen is as it was.
        QCOMPARE(w.cart().size(), size_t(2));
        QCOMPARE(cart_rows(w), before);
        QCOMPARE(w.overall_discount_pct(), 5.0);
        QCOMPARE(w.payment_panel()->discount_box()->value(), 5.0);
        QCOMPARE(payable(w), payable_before);
        QCOMPARE(w.payment_panel()->paid_field()->text(), QStringLiteral("200"));
    }

private:
    // Fetched again by set_up for each test.
    User admin_;
    User cashier_;
    // The braces set the ids to 0 until set_up stores the real ones.
    Shop shop_ {};
};

QTEST_MAIN(TestSaleCartActions)
#include "test_sale_cart_actions.moc"
