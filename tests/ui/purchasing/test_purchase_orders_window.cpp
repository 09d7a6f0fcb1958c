/*
 * Drives the purchase order screen through scripted dialogs and checks what ends up in the
 * database and in the window's list. A test seeds its orders, builds the window, which lists the
 * orders present at that moment, and installs a handler with prompts().on_dialog before it calls
 * receive_po or create_po. The handler runs inside that call while the dialog is open, so it can
 * type values, record what the dialog showed, or change the database behind the window's back. Its
 * return value serves as the dialog's result, and the checks follow once the call is back.
 * Expected stock and costs start from the products that set_up creates.
 */
#include "core/app/clock.h"
#include "core/db/database.h"
#include "core/purchasing/purchase_orders.h"
#include "services/theme.h"
#include "support/seed.h"
#include "support/seed_purchasing.h"
#include "support/ui_case.h"
#include "ui/common/table_view.h"
#include "ui/common/text_table_model.h"
#include "ui/purchasing/add_po_item_dialog.h"
#include "ui/purchasing/create_po_dialog.h"
#include "ui/purchasing/purchase_orders_window.h"
#include "ui/purchasing/receive_po_dialog.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>
#include <ctime>
#include <memory>

using namespace pos;
using namespace pos::ui;

namespace {

// A receive dialog handler that types the quantities into the "Receive Now" boxes and presses OK.
std::function<int(QDialog*)> receive(std::vector<double> quantities)
{
    // The quantities are captured by copy because the handler runs after receive() has returned
    // and its parameter is gone.
    return [quantities](QDialog* d) {
        auto* dialog = dynamic_cast<ReceivePODialog*>(d);
        if (!dialog) return int(QDialog::Rejected);
        // Rows past the end of the vector keep the value the dialog opened with, so a test that
        // wants nothing received on a line has to pass a 0 for it.
        for (int row = 0; row < int(quantities.size()); ++row)
            dialog->receive_box(row)->setValue(quantities[size_t(row)]);
        return int(QDialog::Accepted);
    };
}

// Fetches the product again on each call, so a test sees what the action wrote and not a copy
// taken earlier.
double stock_of(qint64 product)
{
    return test::get_product(product).stock_qty;
}

} // namespace

class TestPurchaseOrdersWindow : public test::UiCase {
    Q_OBJECT
    void set_up() override
    {
        admin_ = test::get_user_by_name(QStringLiteral("Admin"));
        // The supplier lists are compared as a whole, so suppliers that were there before would
        // break those checks.
        test::remove_all_suppliers();
        supplier_ = test::add_supplier(QStringLiteral("Fresh Farms"));
        // Flour has no stock at the start and a cost of 50, which differs from the costs used in
        // the orders, so a changed cost price shows.
        flour_ = test::add_product({ .name = QStringLiteral("Flour"), .cost_price = 50.0 });
        // Sugar starts at 3 so that adding to the stock can be told from overwriting it: receiving
        // 1 must give 4.
        sugar_ = test::add_product({ .name = QStringLiteral("Sugar"), .cost_price = 20.0, .stock_qty = 3.0 });
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Order numbers and listed dates are in local time, so the zone is pinned; otherwise the
        // expected texts would depend on the machine. tzset() makes the C library take over the
        // new value.
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }

    // Received as 4 and then 6 of 10: statuses, stock, one ledger row per receipt, and the line's cost price
    // taken already on the partial receipt.
    void receives_in_parts()
    {
        const qint64 po = test::add_po(supplier_, { { flour_, 10, 95.0 } });
        PurchaseOrdersWindow w(admin_);
        QVERIFY(w.select_po(po));
        // The handler has to be in place before receive_po(), which does not come back until the
        // dialog is done.
        prompts().on_dialog(receive({ 4 }));
        w.receive_po();
        QCOMPARE(prompts().last().title, QStringLiteral("Stock Received"));
        QCOMPARE(prompts().last().text, QStringLiteral("Inventory updated successfully."));
        QCOMPARE(test::po_status(po), QStringLiteral("partially_received"));
        QCOMPARE(stock_of(flour_), 4.0);
        QCOMPARE(test::get_product(flour_).cost_price, 95.0);
        // The list shows the new status without a call to load_pos(), so the window reloads itself
        // after a receipt.
        QCOMPARE(w.model()->text(0, 2), QStringLiteral("partially_received"));

        // The order stays selected after the reload; the second receipt starts at what is still due.
        QCOMPARE(current_row_id(w.table()), po);
        prompts().on_dialog([](QDialog* d) {
            auto* dialog = dynamic_cast<ReceivePODialog*>(d);
            // 10 ordered less 4 received leaves 6 in the box, and column 2 shows the 4. A mismatch
            // rejects the dialog, so the test then fails at the status check below.
            if (!dialog || dialog->receive_box(0)->value() != 6.0) return int(QDialog::Rejected);
            if (dialog->table()->item(0, 2)->text() != QStringLiteral("4")) return int(QDialog::Rejected);
            // Accepting without typing takes in the 6 the box started with.
            return int(QDialog::Accepted);
        });
        w.receive_po();
        QCOMPARE(test::po_status(po), QStringLiteral("received"));
        QCOMPARE(stock_of(flour_), 10.0);
        const auto rows = test::ledger_rows(flour_, QStringLiteral("purchase"));
        QCOMPARE(rows.size(), size_t(2));
        const QString po_number = load_purchase_order(po)->po_number;
        // The rows are expected in the order of the receipts, 4 and then 6. A missing reference or
        // note turns into 0 or an empty text and fails the comparison.
        for (const auto& [row, qty] : { std::pair { rows[0], 4.0 }, std::pair { rows[1], 6.0 } }) {
            QCOMPARE(row.change_qty, qty);
            QCOMPARE(row.reference_id.value_or(0), po);
            QCOMPARE(row.notes.value_or(QString()), QStringLiteral("Received against ") + po_number);
        }
    }

    void receive_outcomes_data()
    {
        QTest::addColumn<QList<double>>("ordered");
        QTest::addColumn<QList<double>>("received");
        QTest::addColumn<QString>("status");
        // The surplus is not cut off: 12 received on a line of 10 puts 12 into stock and into the
        // line.
        QTest::newRow("more than ordered completes")
            << QList<double> { 10 } << QList<double> { 12 } << "received";
        // The order is complete once no line is short, so 5 of 5 beside 0 of 5 stays partial.
        QTest::newRow("one line done, one untouched")
            << QList<double> { 5, 5 } << QList<double> { 5, 0 } << "partially_received";
        QTest::newRow("a 0-quantity line counts as complete")
            << QList<double> { 0, 5 } << QList<double> { 0, 5 } << "received";
    }
    // Runs once for each row of receive_outcomes_data() and checks status, stock, lines and ledger
    // against the quantities of that row.
    void receive_outcomes()
    {
        QFETCH(QList<double>, ordered);
        QFETCH(QList<double>, received);
        QFETCH(QString, status);
        std::vector<test::PoLineSpec> lines;
        // Lines alternate between the products, flour at even and sugar at odd positions; the sums
        // further down use the same rule.
        for (int i = 0; i < ordered.size(); ++i)
            lines.push_back({ i % 2 ? sugar_ : flour_, ordered[i], 10.0 });
        const qint64 po = test::add_po(supplier_, lines);
        // Taken before the receipt because sugar does not start at 0.
        const double flour_before = stock_of(flour_);
        const double sugar_before = stock_of(sugar_);
        PurchaseOrdersWindow w(admin_);
        QVERIFY(w.select_po(po));
        // Start values are collected here and compared after the call: QCOMPARE leaves its
        // function with a plain return on failure, which a handler that must return an int cannot
        // do.
        std::vector<double> starts;
        prompts().on_dialog([&](QDialog* d) {
            auto* dialog = dynamic_cast<ReceivePODialog*>(d);
            for (int row = 0; row < received.size(); ++row) {
                // Has to be read before the next line overwrites it.
                starts.push_back(dialog->receive_box(row)->value());
                dialog->receive_box(row)->setValue(received[row]);
            }
            return int(QDialog::Accepted);
        });
        w.receive_po();
        QCOMPARE(test::po_status(po), status);
        // Nothing has been received yet, so each box starts at the full ordered quantity, which is
        // 0 for the 0-quantity line.
        for (int i = 0; i < ordered.size(); ++i)
            QCOMPARE(starts[size_t(i)], ordered[i]);
        // Adds up the receipts by product. For 5 and 0 that is 5 flour and 0 sugar, so flour goes
        // from 0 to 5 and sugar stays at 3.
        double flour_in = 0, sugar_in = 0;
        for (int i = 0; i < received.size(); ++i)
            (i % 2 ? sugar_in : flour_in) += received[i];
        QCOMPARE(stock_of(flour_), flour_before + flour_in);
        QCOMPARE(stock_of(sugar_), sugar_before + sugar_in);
        // Only lines with a quantity write a ledger row.
        const auto items = test::po_items(po);
        for (int i = 0; i < received.size(); ++i)
            QCOMPARE(items[size_t(i)].qty_received, received[i]);
        qint64 rows = 0;
        // The comparison adds 1 or 0 per line, so receipts of 5 and 0 give one expected row.
        for (double r : received)
            rows += r > 0;
        Session s = get_session();
        QCOMPARE(
            s.scalar(QStringLiteral("SELECT COUNT(*) FROM inventory_ledger WHERE reference_id = ?"), { po })
                .toLongLong(),
            rows);
    }

    void partly_received_cannot_be_cancelled()
    {
        const qint64 po = test::add_po(supplier_, { { flour_, 5, 1.0 }, { sugar_, 5, 1.0 } });
        // Books the first line in full without going through the window, which leaves the second
        // line open and the order partly received.
        receive_purchase_order(po, { { test::po_items(po)[0].id, 5 } });
        PurchaseOrdersWindow w(admin_);
        QVERIFY(w.select_po(po));
        w.cancel_po();
        QCOMPARE(prompts().last().kind, QStringLiteral("warning"));
        QCOMPARE(prompts().last().title, QStringLiteral("Cannot Cancel"));
        QCOMPARE(prompts().last().text,
            QStringLiteral("This PO already has received stock and cannot be cancelled."));
        QCOMPARE(test::po_status(po), QStringLiteral("partially_received"));
    }

    void all_zero_receipt_changes_nothing()
    {
        const qint64 po = test::add_po(supplier_, { { flour_, 10, 95.0 }, { sugar_, 2, 1.0 } });
        PurchaseOrdersWindow w(admin_);
        QVERIFY(w.select_po(po));
        // The zeros must be typed. The boxes start at the quantity still due, so accepting them
        // untouched would receive the whole order.
        prompts().on_dialog(receive({ 0, 0 }));
        w.receive_po();
        QCOMPARE(prompts().calls.size(), size_t(1)); // the dialog, and no message
        QCOMPARE(test::po_status(po), QStringLiteral("ordered"));
        QCOMPARE(stock_of(flour_), 0.0);
        // The line's cost of 95 is not taken over when nothing comes in.
        QCOMPARE(test::get_product(flour_).cost_price, 50.0);
        QCOMPARE(test::ledger_rows(flour_, QStringLiteral("purchase")).size(), size_t(0));
    }

    // Cancelling an ordered PO, then trying to receive it: refused before the dialog opens.
    void cancelled_is_not_receivable()
    {
        const qint64 po = test::add_po(supplier_, { { flour_, 10, 95.0 } });
        PurchaseOrdersWindow w(admin_);
        QVERIFY(w.select_po(po));
        w.cancel_po();
        // A successful cancel shows no message, so the single call counted below comes from
        // receive_po().
        QVERIFY(prompts().calls.empty());
        QCOMPARE(test::po_status(po), QStringLiteral("cancelled"));
        // With the row selected, the refusal that follows is due to the status and not to a
        // missing selection.
        QVERIFY(w.select_po(po));
        w.receive_po();
        // An opened dialog is recorded as a call too, so a count of one means the message came
        // without it.
        QCOMPARE(prompts().calls.size(), size_t(1));
        QCOMPARE(prompts().last().kind, QStringLiteral("information"));
        QCOMPARE(prompts().last().title, QStringLiteral("Not Receivable"));
        QCOMPARE(prompts().last().text, QStringLiteral("This PO is already cancelled."));
    }

    // Another copy of the program cancels or completes the order while the receive dialog is open: the
    // receipt is refused under the write lock and nothing is written.
    void changed_meanwhile_is_refused()
    {
        const qint64 po = test::add_po(supplier_, { { flour_, 10, 95.0 } });
        // Both orders exist before the window is built, so select_po() finds them without a
        // reload.
        const qint64 other = test::add_po(supplier_, { { sugar_, 1, 1.0 } });
        PurchaseOrdersWindow w(admin_);
        QVERIFY(w.select_po(po));
        prompts().on_dialog([po](QDialog* d) {
            // The window has already let the order through to the dialog when this cancel happens,
            // so its earlier look at the status cannot catch it; the check made while storing
            // must.
            cancel_purchase_order(po);
            return receive({ 4 })(d);
        });
        w.receive_po();
        QCOMPARE(prompts().last().title, QStringLiteral("Not Receivable"));
        QCOMPARE(prompts().last().text, QStringLiteral("This PO is already cancelled."));
        QCOMPARE(stock_of(flour_), 0.0);
        QCOMPARE(test::get_product(flour_).cost_price, 50.0);
        QCOMPARE(test::ledger_rows(flour_, QStringLiteral("purchase")).size(), size_t(0));
        QCOMPARE(test::po_items(po)[0].qty_received, 0.0);

        QVERIFY(w.select_po(other));
        prompts().on_dialog([other](QDialog* d) {
            receive_purchase_order(other, { { test::po_items(other)[0].id, 1 } });
            return receive({ 1 })(d);
        });
        w.receive_po();
        QCOMPARE(prompts().last().text, QStringLiteral("This PO is already received."));
        // The stock is 3 plus the 1 booked inside the handler. Counting the dialog's receipt as
        // well would give 5.
        QCOMPARE(stock_of(sugar_), 4.0);
        QCOMPARE(test::po_items(other)[0].qty_received, 1.0);

        // Another till takes in part of the order while the dialog shows nothing received: the same
        // delivery is not counted twice.
        const qint64 part = test::add_po(supplier_, { { flour_, 10, 95.0 } });
        // This order was added after the window had filled its list, so it must be reloaded before
        // the order can be selected.
        w.load_pos();
        QVERIFY(w.select_po(part));
        prompts().on_dialog([part](QDialog* d) {
            // The dialog opened with 10 due and knows nothing of these 6. The 4 typed next would
            // bring the line to exactly 10, so comparing the total with the ordered quantity would
            // not reveal the change.
            receive_purchase_order(part, { { test::po_items(part)[0].id, 6, 0.0 } });
            return receive({ 4 })(d);
        });
        w.receive_po();
        QCOMPARE(prompts().last().kind, QStringLiteral("warning"));
        QCOMPARE(prompts().last().title, PO_CHANGED_TITLE);
        QCOMPARE(test::po_items(part)[0].qty_received, 6.0);
        // Just the 6 booked in the handler count, because the first flour order was cancelled and
        // brought nothing in.
        QCOMPARE(stock_of(flour_), 6.0);
    }

    // Failures other than a refusal: a critical "Error" box with the action's prefix, nothing stored, and
    // the screen still usable.
    void failures_are_reported()
    {
        const qint64 po = test::add_po(supplier_, { { flour_, 2, 9.0 }, { sugar_, 2, 9.0 } });
        PurchaseOrdersWindow w(admin_);
        QVERIFY(w.select_po(po));
        prompts().on_dialog([this](QDialog* d) {
            Session s = get_session();
            // Removing the product of the second line while the dialog is open makes the storing
            // fail.
            s.exec(QStringLiteral("DELETE FROM products WHERE id = ?"), { sugar_ });
            s.commit();
            return receive({ 2, 2 })(d);
        });
        w.receive_po();
        QCOMPARE(prompts().last().kind, QStringLiteral("critical"));
        QCOMPARE(prompts().last().title, QStringLiteral("Error"));
        QVERIFY(prompts().last().text.startsWith(QStringLiteral("Could not receive stock: ")));
        QCOMPARE(prompts().of_kind(QStringLiteral("information")).size(), size_t(0));
        // Flour still exists and 2 were typed for it, so a stock of 0 shows that one failing line
        // keeps the other from being booked as well.
        QCOMPARE(stock_of(flour_), 0.0);
        QCOMPARE(test::po_status(po), QStringLiteral("ordered"));

        QVERIFY(w.select_po(po));
        {
            // The inner block ends this session before the window does its own work on the
            // database.
            Session s = get_session();
            s.exec(QStringLiteral("DELETE FROM purchase_orders WHERE id = ?"), { po });
            s.commit();
        }
        w.cancel_po();
        QCOMPARE(prompts().last().kind, QStringLiteral("critical"));
        QVERIFY(prompts().last().text.startsWith(QStringLiteral("Could not cancel purchase order: ")));
        // The list is reloaded after the failed cancel too, so the deleted order is no longer
        // shown.
        QCOMPARE(w.model()->rowCount(), 0);
    }

    void needs_a_selection()
    {
        test::add_po(supplier_, { { flour_, 1, 1.0 } });
        PurchaseOrdersWindow w(admin_);
        // A new window has no row selected, even when the list holds an order.
        w.receive_po();
        QCOMPARE(prompts().last().title, QStringLiteral("Select PO"));
        QCOMPARE(prompts().last().text, QStringLiteral("Select a purchase order first."));
        // Without this the message from receive_po() would still be there, and the check for no
        // calls would fail.
        prompts().clear();
        // Cancelling without a selection does nothing and stays silent, unlike receiving.
        w.cancel_po();
        QVERIFY(prompts().calls.empty());
    }

    // The whole create path on the screen: supplier list, a save without lines kept open, the line
    // dialog's cost following the product, a 0-quantity line, notes trimmed.
    void creates_an_order()
    {
        // Passed as inactive, so it must be missing from the supplier list compared below.
        test::add_supplier(QStringLiteral("Gone Ltd"), false);
        const qint64 second = test::add_supplier(QStringLiteral("Alpha Traders"));
        PurchaseOrdersWindow w(admin_);
        QStringList suppliers;
        bool kept_open = false;
        QStringList products;
        // Starts at a value the product cannot supply, so a handler that never ran shows up as a
        // failure.
        double cost_followed = -1;
        prompts().on_dialog([&](QDialog* d) {
            auto* dialog = dynamic_cast<CreatePODialog*>(d);
            if (!dialog) return int(QDialog::Rejected);
            for (int i = 0; i < dialog->supplier_box()->count(); ++i)
                suppliers << dialog->supplier_box()->itemText(i);
            // Alpha Traders is at index 1, after Fresh Farms, so this list is not in order of
            // name.
            dialog->supplier_box()->setCurrentIndex(1);
            dialog->notes_edit()->setText(QStringLiteral("  urgent  "));
            // There are no lines yet, so this click must warn and leave the dialog open; the
            // result is read right after it to prove that.
            dialog->save_button()->click();
            kept_open = dialog->result() != QDialog::Accepted;
            // The handler for the line dialog is installed while the order dialog is still
            // running, because the button clicked further down opens a second dialog inside the
            // first.
            prompts().on_dialog([&](QDialog* line) {
                auto* item = dynamic_cast<AddPOItemDialog*>(line);
                for (int i = 0; i < item->product_box()->count(); ++i)
                    products << item->product_box()->itemText(i);
                item->product_box()->setCurrentIndex(1); // Sugar
                // Read before the cost is typed over; it must be sugar's 20 and no longer flour's
                // 50.
                cost_followed = item->cost_box()->value();
                item->qty_box()->setValue(0);
                item->cost_box()->setValue(21.5);
                return int(QDialog::Accepted);
            });
            dialog->add_line_button()->click();
            // If the line is not shown as expected, the dialog is rejected, no order is stored and
            // the row count below fails.
            if (dialog->lines_model()->all_texts()
                != std::vector<QStringList> {
                    { QStringLiteral("Sugar"), QStringLiteral("0"), QStringLiteral("Rs. 21.50") } })
                return int(QDialog::Rejected);
            dialog->save_button()->click();
            // Passes on the dialog's own result, so the order counts as accepted only if the save
            // button really accepted it.
            return dialog->result();
        });
        w.create_po();
        QCOMPARE(suppliers, (QStringList { QStringLiteral("Fresh Farms"), QStringLiteral("Alpha Traders") }));
        QVERIFY(kept_open);
        // Exactly one warning means that the second save, with a line present, went through
        // without complaint.
        QCOMPARE(prompts().of_kind(QStringLiteral("warning")).size(), size_t(1));
        QCOMPARE(prompts().of_kind(QStringLiteral("warning"))[0].title, QStringLiteral("No Items"));
        QCOMPARE(prompts().of_kind(QStringLiteral("warning"))[0].text,
            QStringLiteral("Add at least one line item."));
        QCOMPARE(products,
            (QStringList { QStringLiteral("Flour (SKU-FLOUR)"), QStringLiteral("Sugar (SKU-SUGAR)") }));
        QCOMPARE(cost_followed, 20.0);

        QCOMPARE(w.model()->rowCount(), 1);
        const qint64 po = w.model()->row_id(0);
        const PurchaseOrder order = *load_purchase_order(po);
        QCOMPARE(order.supplier_id, second);
        QCOMPARE(order.status, QStringLiteral("ordered"));
        QCOMPARE(order.notes.value_or(QString()), QStringLiteral("urgent"));
        QCOMPARE(order.created_by_id.value_or(0), admin_.id);
        const auto items = test::po_items(po);
        QCOMPARE(items.size(), size_t(1));
        QCOMPARE(items[0].product_id.value_or(0), sugar_);
        QCOMPARE(items[0].qty_ordered, 0.0);
        QCOMPARE(items[0].unit_cost, 21.5);
        QCOMPARE(items[0].qty_received, 0.0);
        QCOMPARE(w.model()->text(0, 1), QStringLiteral("Alpha Traders"));
        // This column counts lines, not pieces: one line with quantity 0 still shows 1.
        QCOMPARE(w.model()->text(0, 4), QStringLiteral("1"));
        QCOMPARE(w.model()->text(0, 5), QStringLiteral("urgent"));
        QCOMPARE(stock_of(sugar_), 3.0); // creating changes no stock
    }

    void create_needs_suppliers_and_products()
    {
        {
            Session s = get_session();
            // The products are still active here, so the message must come from the supplier
            // check.
            s.exec(QStringLiteral("UPDATE suppliers SET is_active = 0"));
            s.commit();
        }
        PurchaseOrdersWindow w(admin_);
        w.create_po();
        // The message is the sole call, so the create dialog was not opened.
        QCOMPARE(prompts().calls.size(), size_t(1));
        QCOMPARE(prompts().last().title, QStringLiteral("No Suppliers"));
        QCOMPARE(prompts().last().text, QStringLiteral("Add a supplier first."));

        test::add_supplier(QStringLiteral("Back Again"));
        {
            Session s = get_session();
            s.exec(QStringLiteral("UPDATE products SET is_active = 0"));
            s.commit();
        }
        prompts().clear();
        prompts().on_dialog([](QDialog* d) {
            static_cast<CreatePODialog*>(d)->add_line_button()->click();
            return int(QDialog::Rejected);
        });
        w.create_po();
        // The calls are the create dialog and the message. The products are missed only when a
        // line is added, not when the dialog opens.
        QCOMPARE(prompts().calls.size(), size_t(2));
        QCOMPARE(prompts().last().title, QStringLiteral("No Products"));
        QCOMPARE(prompts().last().text, QStringLiteral("No active products available."));
        QCOMPARE(test::count_rows("purchase_orders"), 0);
    }

    // The number carries local time, order_date UTC: 23:30 UTC on 31 January is 00:30 on 1 February in
    // Berlin. The list shows the order date as the local day, the day of the number.
    void number_in_local_time_date_in_utc()
    {
        // One moment that falls on different days and in different months in the two zones, so
        // mixing them up changes the texts.
        Clock::set_fixed(QDateTime(QDate(2024, 1, 31), QTime(23, 30, 5), QTimeZone::utc()));
        const qint64 po = test::add_po(supplier_, { { flour_, 1, 1.0 } });
        const PurchaseOrder order = *load_purchase_order(po);
        QCOMPARE(order.po_number, QStringLiteral("PO-20240201003005"));
        Session s = get_session();
        // Read with plain SQL to compare the stored text itself, including the six digits of the
        // fraction, before it is turned into a date.
        QCOMPARE(s.scalar(QStringLiteral("SELECT order_date FROM purchase_orders WHERE id = ?"), { po })
                     .toString(),
            QStringLiteral("2024-01-31 23:30:05.000000"));
        QCOMPARE(s.scalar(QStringLiteral("SELECT created_at FROM purchase_orders WHERE id = ?"), { po })
                     .toString(),
            QStringLiteral("2024-01-31 23:30:05.000000"));
        s.close();
        PurchaseOrdersWindow w(admin_);
        QCOMPARE(w.model()->text(0, 0), QStringLiteral("PO-20240201003005"));
        QCOMPARE(w.model()->text(0, 3), QStringLiteral("2024-02-01"));
    }

    // Orders in one second take the next free second's number (another till may have taken this one).
    void same_second_clash()
    {
        // Berlin is two hours ahead of UTC in June, so 10:00:00 becomes 120000 in the number.
        Clock::set_fixed(QDateTime(QDate(2024, 6, 1), QTime(10, 0, 0), QTimeZone::utc()));
        // Takes the number ending in 120000; the clock stands still, so the orders below start
        // from the same second.
        test::add_po(supplier_, { { flour_, 1, 1.0 } });
        // Just installs the handlers. The order is made by the w.create_po() that follows, and the
        // pair is needed again for every further order.
        auto create_one = [&] {
            prompts().on_dialog([&](QDialog* d) {
                auto* dialog = static_cast<CreatePODialog*>(d);
                // The line dialog is accepted as it opens, with its preselected product.
                prompts().on_dialog([](QDialog*) { return int(QDialog::Accepted); });
                dialog->add_line_button()->click();
                dialog->save_button()->click();
                return dialog->result();
            });
        };
        PurchaseOrdersWindow w(admin_);
        create_one();
        w.create_po();
        QCOMPARE(prompts().of_kind(QStringLiteral("critical")).size(), size_t(0));
        QCOMPARE(w.model()->rowCount(), 2);
        QStringList numbers { w.model()->text(0, 0), w.model()->text(1, 0) };
        // Both orders carry the same time, so the test does not rely on which one is listed first.
        numbers.sort();
        QCOMPARE(numbers,
            (QStringList { QStringLiteral("PO-20240601120000"), QStringLiteral("PO-20240601120001") }));

        // A third in the same second moves on once more.
        create_one();
        w.create_po();
        QCOMPARE(prompts().of_kind(QStringLiteral("critical")).size(), size_t(0));
        QCOMPARE(w.model()->text(0, 0).left(17), QStringLiteral("PO-20240601120002"));

        // With every number up to five seconds on taken, the fourth is refused and stores nothing.
        for (const char* number : { "PO-20240601120003", "PO-20240601120004", "PO-20240601120005" }) {
            Session s = get_session();
            // These rows are written directly and have no items, which matters for the counts at
            // the end.
            s.insert("purchase_orders",
                { { "po_number", QString::fromLatin1(number) }, { "supplier_id", supplier_ },
                    { "status", QStringLiteral("ordered") } });
            s.commit();
        }
        create_one();
        w.create_po();
        QCOMPARE(prompts().last().kind, QStringLiteral("critical"));
        QCOMPARE(prompts().last().title, QStringLiteral("Error"));
        QCOMPARE(prompts().last().text,
            QStringLiteral(
                "Could not create purchase order: UNIQUE constraint failed: purchase_orders.po_number"));
        // One seeded order, two made on the screen and three inserted make 6. The items are 3, as
        // the inserted orders have none and the refused one left none behind.
        QCOMPARE(test::count_rows("purchase_orders"), 6);
        QCOMPARE(test::count_rows("purchase_order_items"), 3);
    }

    void receive_boxes_keep_their_dark_look()
    {
        const qint64 po = test::add_po(supplier_, { { flour_, 10, 1.0 } });
        for (const char* mode : { "light", "dark" }) {
            // The style sheet belongs to the whole application and is set before the dialog is
            // built, so the dialog starts out under the mode being tested.
            qApp->setStyleSheet(get_stylesheet(QString::fromLatin1(mode)));
            ReceivePODialog dialog(nullptr, po);
            QDoubleSpinBox* box = dialog.receive_box(0);
            // The dialog is never shown, and Qt applies style sheet colours when a widget is
            // polished, so this has to happen before the palette is read.
            box->ensurePolished();
            const QPalette p = box->palette();
            QCOMPARE(p.color(QPalette::Base), QColor(0x1a, 0x21, 0x30));
            QCOMPARE(p.color(QPalette::Text), QColor(0xf1, 0xf5, 0xf9));
            // A selected number stays light on a strong blue, whatever the look's own selection colours.
            QCOMPARE(p.color(QPalette::Highlight), QColor(0x3b, 0x82, 0xf6));
            QCOMPARE(p.color(QPalette::HighlightedText), QColor(Qt::white));
        }
        // Later tests share the application object and should not inherit the last style.
        qApp->setStyleSheet(QString());
    }

    void lists_newest_first()
    {
        Clock::set_fixed(QDateTime(QDate(2024, 6, 1), QTime(10, 0, 0), QTimeZone::utc()));
        const qint64 first
            = test::add_po(supplier_, { { flour_, 1, 1.0 }, { sugar_, 2, 1.0 } }, QStringLiteral("a"));
        // A minute between the orders gives them different times, which makes the expected order
        // definite and the second number end in 120100.
        Clock::advance_ms(60000);
        const qint64 second
            = test::add_po(test::add_supplier(QStringLiteral("Later")), { { flour_, 1, 1.0 } });
        {
            Session s = get_session();
            // The order outlives its supplier: it must stay in the list with an empty supplier
            // name.
            s.exec(QStringLiteral("DELETE FROM suppliers WHERE name = 'Later'"));
            s.commit();
        }
        PurchaseOrdersWindow w(admin_);
        QCOMPARE(w.model()->row_id(0), second);
        QCOMPARE(w.model()->row_id(1), first);
        QCOMPARE(w.model()->all_texts()[0],
            (QStringList { QStringLiteral("PO-20240601120100"), QString(), QStringLiteral("ordered"),
                QStringLiteral("2024-06-01"), QStringLiteral("1"), QString() }));
        QCOMPARE(w.model()->all_texts()[1][4], QStringLiteral("2"));
        QCOMPARE(w.model()->all_texts()[1][1], QStringLiteral("Fresh Farms"));
    }

private:
    // The user the window works for; a created order must carry this id as its creator.
    User admin_;
    // Ids of the rows made in set_up(), which assigns them anew; tests must not carry them over
    // from one to the next.
    qint64 supplier_ = 0;
    qint64 flour_ = 0;
    qint64 sugar_ = 0;
};

QTEST_MAIN(TestPurchaseOrdersWindow)
#include "test_purchase_orders_window.moc"
