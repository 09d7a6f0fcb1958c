// POS_NEEDS_CUPS: print-and-enter prints on the private scheduler's queues.
// Checkout driven through the real sale screen with a fixed clock: the three ways, what they store,
// the receipt file, the messages, and the screen reset for the next customer.
#include "core/app/app_paths.h"
#include "core/app/clock.h"
#include "core/app/currency.h"
#include "core/db/database.h"
#include "core/sales/receipt.h"
#include "support/cups_env.h"
#include "support/seed.h"
#include "support/ui_case.h"
#include "ui/sale/payment_panel.h"
#include "ui/sale/receipt_preview_dialog.h"
#include "ui/sale/sale_window.h"
#include "ui/sale/split_payment_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

using namespace pos;
using pos::ui::ReceiptPreviewDialog;
using pos::ui::SaleWindow;
using pos::ui::SplitPaymentDialog;

namespace {

// The invoice number below is this time written as year, month, day, hour, minute and second, so
// 2024-01-31 15:45:02 becomes 20240131154502. The two constants have to be changed together, as
// does the receipt date expected further down.
const QDateTime NOW(QDate(2024, 1, 31), QTime(15, 45, 2)); // local time
const QString INVOICE = QStringLiteral("INV-20240131154502");
// The name is used both as the printer setting and as the queue whose jobs are looked up, so it
// has to match a queue of the print environment exactly.
const QString ROLL = QStringLiteral("Receipt_80mm");
const QString OFFICE = QStringLiteral("Office_A4");

// Set before the application object exists, as the print support reads it once.

enum class Way { Complete, Print, Split };

// Clicks the button for the given way. The click runs the whole checkout, dialogs included, before
// it returns, so handlers must be queued beforehand and results can be checked directly
// afterwards.
void press(SaleWindow& w, Way way)
{
    ui::PaymentPanel* p = w.payment_panel();
    (way == Way::Complete       ? p->complete_button()
            : way == Way::Print ? p->print_button()
                                : p->split_button())
        ->click();
}

QString receipt_file(const QString& invoice_no)
{
    // Built from app_path and the invoice number, so each invoice has a text file of its own in
    // the receipts folder.
    return app_path(QStringLiteral("receipts/") + invoice_no + QStringLiteral(".txt"));
}

// Adds one unit at a time, as repeated scans would. Repeated adds of a product collect on one
// line: three adds of rice give one line with quantity 3, which is then priced by its tier.
void add(SaleWindow& w, qint64 product_id, int times = 1)
{
    for (int i = 0; i < times; ++i)
        w.add_product_id_to_cart(product_id);
}

// One row of the payments table, reduced to what the tests compare.
struct StoredPayment {
    QString method;
    double amount = 0;
};

std::vector<StoredPayment> payments_of(const QString& invoice_no)
{
    // Ordered by id, so the payments come back in the order they were stored; the split test
    // compares them with the dialog's rows by position. An invoice that does not exist gives an
    // empty list.
    Session s = get_session();
    Query q
        = s.query(QStringLiteral("SELECT p.method, p.amount FROM payments p JOIN sales s ON s.id = p.sale_id "
                                 "WHERE s.invoice_no = ? ORDER BY p.id"),
            { invoice_no });
    std::vector<StoredPayment> out;
    while (q.next())
        out.push_back({ q.value(0).toString(), q.value(1).toDouble() });
    return out;
}

// Reads one column of the sale with this invoice number. A column name cannot be bound as a
// parameter, so it is put into the SQL text; pass fixed column names written in the test and
// nothing else.
QVariant sale_value(const QString& invoice_no, const char* column)
{
    Session s = get_session();
    return s.scalar(QStringLiteral("SELECT ") + QLatin1String(column)
            + QStringLiteral(" FROM sales WHERE invoice_no = ?"),
        { invoice_no });
}

QString read_utf8(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty text, which then fails the comparison with
    // the preview's text.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// Extracts a PDF's text with the external pdftotext program; the "-" sends it to standard output.
// Line breaks and runs of blanks are reduced to single blanks, so a phrase is found even if the
// layout wraps it. If the program does not start or needs more than 30 seconds, the result is
// empty.
QString pdf_words(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { file, QStringLiteral("-") });
    if (!p.waitForFinished(30000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// The captured job as a PNG for a person to look at.
void keep_picture(const QString& queue, const QString& name)
{
    // The folder lies in the build tree, and mkpath creates the missing parents as well. The exit
    // code of the converter is not looked at, so a picture that cannot be made does not fail the
    // test.
    const QString dir = QStringLiteral(POS_BINARY_DIR "/screenshots/receipts");
    QDir().mkpath(dir);
    QProcess::execute(QStringLiteral("pdftoppm"),
        { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("110"), QStringLiteral("-singlefile"),
            test::captured_pdf(queue), QDir(dir).filePath(name) });
}

// What the receipt preview showed, and whether the screen had already been reset by then.
struct Preview {
    bool shown = false;
    QString text;
    bool screen_was_reset = false;
};

// Queues a handler that notes what the preview shows and closes it. Both w and seen are held by
// reference, so they must live until the checkout is over. Handlers are used in the order they are
// queued, so in a split payment the handler for the payment dialog has to be queued before this
// one.
void expect_preview(test::ScriptedPrompts& prompts, SaleWindow& w, Preview& seen)
{
    prompts.on_dialog([&w, &seen](QDialog* d) {
        auto* preview = qobject_cast<ReceiptPreviewDialog*>(d);
        // Another dialog arriving here is rejected and leaves shown at false, which the callers
        // check.
        if (!preview) return int(QDialog::Rejected);
        seen.shown = true;
        // The text is copied while the dialog is open, for comparison with the receipt file later.
        seen.text = preview->text_view()->toPlainText();
        // Read at this moment on purpose: after the checkout the cart is empty in any case, and
        // only now does it tell whether the reset came before the preview.
        seen.screen_was_reset = w.cart().empty();
        return int(QDialog::Accepted);
    });
}

} // namespace

// Tests of completing a sale by the three buttons. set_up puts the clock back to the fixed time
// for each test, so those that move it forward do not affect the next one, and the first sale of a
// test gets the number in INVOICE.
class TestSaleCheckout : public test::UiCase {
    Q_OBJECT
    void set_up() override
    {
        admin_ = test::get_user_by_name(QStringLiteral("Admin"));
        Clock::set_fixed(NOW);
    }

private Q_SLOTS:
    // The way is passed as an int and turned back into the enum in the test, since a type used as
    // a test data column must be known to Qt's meta type system.
    void empty_cart_is_refused_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("complete") << int(Way::Complete);
        QTest::newRow("print") << int(Way::Print);
        QTest::newRow("split") << int(Way::Split);
    }
    // All three ways give the same single message and store nothing.
    void empty_cart_is_refused()
    {
        QFETCH(int, way);
        SaleWindow w(admin_);
        press(w, Way(way));
        QCOMPARE(int(prompts().calls.size()), 1); // no split dialog either
        QCOMPARE(prompts().last().kind, QStringLiteral("information"));
        QCOMPARE(prompts().last().title, QStringLiteral("Empty Cart"));
        QCOMPARE(prompts().last().text, QStringLiteral("Scan or tap items before checking out."));
        QCOMPARE(test::count_rows("sales"), 0);
    }

    // Payments for a price of 284.31. One cent less is refused, while 284.307 is short by 0.003
    // and still accepted, with a change of 0 and not a negative one. An overpayment by card gives
    // change like cash does: 300 - 284.31 = 15.69.
    void single_tender_payment_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("change");
        QTest::newRow("paid exactly") << "Cash"
                                      << "284.31" << true << 0.0;
        QTest::newRow("one cent short") << "Cash"
                                        << "284.30" << false << 0.0;
        QTest::newRow("short by less than the tolerance") << "Cash"
                                                          << "284.307" << true << 0.0;
        QTest::newRow("card over-tender") << "Card"
                                          << "300" << true << 15.69;
        QTest::newRow("short by card") << "Card"
                                       << "284.30" << false << 0.0;
    }
    // Pays with one method and checks either the refusal, with everything left in place, or the
    // stored sale together with the receipt.
    void single_tender_payment()
    {
        QFETCH(QString, method);
        QFETCH(QString, paid);
        QFETCH(bool, accepted);
        QFETCH(double, change);
        const qint64 item = test::add_product({ .name = QStringLiteral("Olive Oil"), .sale_price = 284.31 });
        SaleWindow w(admin_);
        add(w, item);
        // Selects the method by its visible text; a text that is not in the list would leave the
        // previous choice.
        w.payment_panel()->pay_by_box()->setCurrentText(method);
        w.set_paid_text(paid);
        Preview preview;
        // Queued for the refused rows too, where it stays unused because the checkout stops at the
        // warning.
        expect_preview(prompts(), w, preview);
        press(w, Way::Complete);

        if (!accepted) {
            QCOMPARE(int(prompts().calls.size()), 1);
            QCOMPARE(prompts().last().kind, QStringLiteral("warning"));
            QCOMPARE(prompts().last().title, QStringLiteral("Insufficient Payment"));
            QCOMPARE(prompts().last().text,
                QStringLiteral("Paid amount (%1) is less than Total Payable (%2).")
                    .arg(fmt_money(paid.toDouble()), fmt_money(284.31)));
            QCOMPARE(test::count_rows("sales"), 0);
            // After a refusal the cart and the typed amount are still there, so the cashier can
            // correct the amount and try again.
            QCOMPARE(int(w.cart().size()), 1);
            QCOMPARE(w.payment_panel()->paid_field()->text(), paid);
            return;
        }
        QCOMPARE(test::count_rows("sales"), 1);
        QCOMPARE(sale_value(INVOICE, "grand_total").toDouble(), 284.31);
        // The payment is the money handed over, change included; the change itself is not stored.
        const auto pays = payments_of(INVOICE);
        QCOMPARE(int(pays.size()), 1);
        // The method is stored in lower case, "cash" for "Cash", while the receipt line checked
        // below shows it with a capital.
        QCOMPARE(pays[0].method, method.toLower());
        // For the card row this is the full 300, not 284.31.
        QCOMPARE(pays[0].amount, paid.toDouble());
        QVERIFY(preview.shown);
        QVERIFY(preview.screen_was_reset);
        const QStringList lines = preview.text.split(QLatin1Char('\n'));
        QVERIFY2(
            lines.contains(method + QLatin1Char(' ') + fmt_money(paid.toDouble())), qPrintable(preview.text));
        // Looked up as a whole line of the receipt, so a longer or shorter amount would not match.
        QVERIFY2(lines.contains(QStringLiteral("Change: ") + fmt_money(change)), qPrintable(preview.text));
        QCOMPARE(int(prompts().calls.size()), 1); // the preview, nothing else
    }

    // Follows one sale with a tier price, a line discount, tax, a customer and an overall discount
    // into each table it touches, then into the receipt and finally through the reset of the
    // screen.
    void recorded_rows_and_reset()
    {
        // A tier-priced line sold beyond its stock, a discounted and taxed line, a customer, a comment and
        // an overall discount.
        const qint64 rice = test::add_product(
            { .name = QStringLiteral("Rice"), .sale_price = 100, .stock_qty = 1, .tiers = { { 3, 90 } } });
        const qint64 soap = test::add_product({ .name = QStringLiteral("Soap"),
            .sale_price = 50,
            .tax_rate = 17,
            .discount_percent = 10,
            .stock_qty = 10 });
        const qint64 ayesha = test::add_customer(QStringLiteral("Ayesha"));
        SaleWindow w(admin_);
        // Three units reach the tier that starts at 3, and they also exceed the stock of 1.
        add(w, rice, 3);
        add(w, soap);
        ui::PaymentPanel* pay = w.payment_panel();
        pay->customer_box()->setCurrentIndex(pay->customer_box()->findText(QStringLiteral("Ayesha")));
        // The blanks around the comment should be gone from the stored notes.
        pay->comment_field()->setText(QStringLiteral("  regular  "));
        pay->discount_box()->setValue(5);
        pay->pay_by_box()->setCurrentText(QStringLiteral("Card"));
        // Typed so that the reset can be shown to leave the search text alone.
        w.search_field()->setText(QStringLiteral("o"));
        w.set_paid_text(QStringLiteral("400"));
        Preview preview;
        expect_preview(prompts(), w, preview);
        press(w, Way::Complete);
        QVERIFY(preview.shown);

        // Rice 3 x 90 (tier) = 270; soap 50 - 5 discount + 7.65 tax = 52.65; 5 % off 322.65 = 16.1325.
        Session s = get_session();
        Query sale = s.query(QStringLiteral("SELECT * FROM sales"));
        QVERIFY(sale.next());
        const qint64 sale_id = sale.value("id").toLongLong();
        QCOMPARE(sale.value("invoice_no").toString(), INVOICE);
        QCOMPARE(sale.value("cashier_id").toLongLong(), admin_.id);
        // The subtotal is the sum before the line discount, tax and overall discount: 3 x 90 + 50
        // = 320. Rice counts at its tier price here.
        QCOMPARE(sale.value("subtotal").toDouble(), 320.0);
        // 17 percent of the soap's discounted price: 50 - 5 = 45, and 45 x 0.17 = 7.65.
        QCOMPARE(sale.value("tax_total").toDouble(), 7.65);
        // Both kinds of discount together: 5 on the soap line and 16.1325 overall.
        QCOMPARE(sale.value("discount_total").toDouble(), 21.1325);
        // 320 + 7.65 - 21.1325 = 306.5175. The overall 5 percent is taken from 322.65, the sum
        // with tax, and the result is stored unrounded.
        QCOMPARE(sale.value("grand_total").toDouble(), 306.5175);
        QCOMPARE(sale.value("payment_status").toString(), QStringLiteral("paid"));
        QCOMPARE(sale.value("customer_id").toLongLong(), ayesha);
        QCOMPARE(sale.value("customer_name").toString(), QStringLiteral("Ayesha"));
        QCOMPARE(sale.value("notes").toString(), QStringLiteral("regular"));
        // A second row would mean that the sale was stored twice.
        QVERIFY(!sale.next());

        Query items
            = s.query(QStringLiteral("SELECT product_id, qty, unit_price, tax_amount, line_total FROM "
                                     "sale_items WHERE sale_id = ? ORDER BY id"),
                { sale_id });
        QVERIFY(items.next());
        QCOMPARE(items.value(0).toLongLong(), rice);
        QCOMPARE(items.value(1).toDouble(), 3.0);
        QCOMPARE(items.value(2).toDouble(), 100.0); // the base price, not the tier's 90
        QCOMPARE(items.value(4).toDouble(), 270.0); // the tier price charged
        QVERIFY(items.next());
        QCOMPARE(items.value(0).toLongLong(), soap);
        QCOMPARE(items.value(2).toDouble(), 50.0);
        // The tax belongs to the line, and 50 - 5 + 7.65 gives the line total of 52.65 checked
        // next.
        QCOMPARE(items.value(3).toDouble(), 7.65);
        QCOMPARE(items.value(4).toDouble(), 52.65);
        QVERIFY(!items.next());

        // Stock may fall below zero; every change has its ledger row.
        QCOMPARE(test::get_product(rice).stock_qty, -2.0);
        QCOMPARE(test::get_product(soap).stock_qty, 9.0);
        // The ledger refers to the sale by its id, and the changes are negative because goods
        // leave the stock: -3 for rice takes it from 1 to -2, and -1 for soap takes it from 10 to
        // 9.
        Query ledger = s.query(QStringLiteral("SELECT product_id, change_qty FROM inventory_ledger WHERE "
                                              "reason = 'sale' AND reference_id = ? ORDER BY id"),
            { sale_id });
        QVERIFY(ledger.next());
        QCOMPARE(ledger.value(0).toLongLong(), rice);
        QCOMPARE(ledger.value(1).toDouble(), -3.0);
        QVERIFY(ledger.next());
        QCOMPARE(ledger.value(1).toDouble(), -1.0);
        QVERIFY(!ledger.next());

        // The receipt file holds what the preview showed, composed before the reset.
        QCOMPARE(read_utf8(receipt_file(INVOICE)), preview.text);
        // Split into lines so that each expected entry must fill a line by itself and not merely
        // occur somewhere in the text.
        const QStringList lines = preview.text.split(QLatin1Char('\n'));
        for (const QString& line :
            QStringList { QStringLiteral("Invoice: ") + INVOICE, QStringLiteral("Cashier: Admin"),
                QStringLiteral("Customer: Ayesha"), QStringLiteral("Date: 2024-01-31 15:45"),
                QStringLiteral("Total: ") + fmt_money(306.5175), QStringLiteral("Card ") + fmt_money(400.0),
                QStringLiteral("Change: ") + fmt_money(400 - 306.5175) })
            QVERIFY2(lines.contains(line), qPrintable(line));

        // Ready for the next customer; the tender, the search and the grid stay.
        QVERIFY(w.cart().empty());
        QCOMPARE(w.overall_discount_pct(), 0.0);
        QCOMPARE(pay->discount_box()->value(), 0.0);
        QCOMPARE(pay->paid_field()->text(), QStringLiteral("0"));
        QVERIFY(pay->comment_field()->text().isEmpty());
        QCOMPARE(w._current_customer().second, QStringLiteral("Walk-in Customer"));
        // A walk-in customer has a name to show but no id.
        QVERIFY(!w._current_customer().first);
        QCOMPARE(pay->pay_by_box()->currentText(), QStringLiteral("Card"));
        QCOMPARE(w.search_text(), QStringLiteral("o"));
        QCOMPARE(w._compute_totals().total_payable, 0.0);
        // The label is compared with the unbroken form of the amount, as plain fmt_money text
        // would not match there.
        QVERIFY(pay->total_payable_label()->text().contains(fmt_money_unbroken(0.0)));
    }

    // A sale over 0 is valid both ways, but they store it differently: a single payment leaves one
    // row with the amount 0, while a split leaves out its zero rows and so stores no payment at
    // all.
    void zero_total_data()
    {
        QTest::addColumn<bool>("split");
        QTest::addColumn<int>("payment_rows");
        QTest::newRow("single tender") << false << 1;
        QTest::newRow("split, one row at 0") << true << 0;
    }
    // Brings the total to 0 with a discount of 100 percent and checks out without typing a paid
    // amount.
    void zero_total()
    {
        QFETCH(bool, split);
        QFETCH(int, payment_rows);
        const qint64 item = test::add_product({ .name = QStringLiteral("Gift"), .sale_price = 25 });
        SaleWindow w(admin_);
        add(w, item);
        w.payment_panel()->discount_box()->setValue(100);
        QCOMPARE(w._compute_totals().total_payable, 0.0);
        if (split) {
            // Queued before the preview's handler, because the payment dialog opens first.
            prompts().on_dialog([](QDialog* d) {
                auto* dialog = qobject_cast<SplitPaymentDialog*>(d);
                // The first row must open at 0, the total due. If it does not, the dialog is
                // rejected, no preview follows and the check on it fails.
                if (!dialog || dialog->amount_box(0)->value() != 0.0) return int(QDialog::Rejected);
                dialog->confirm_button()->click();
                return dialog->result();
            });
        }
        Preview preview;
        expect_preview(prompts(), w, preview);
        press(w, split ? Way::Split : Way::Complete);
        QVERIFY(preview.shown);
        QCOMPARE(sale_value(INVOICE, "grand_total").toDouble(), 0.0);
        const auto pays = payments_of(INVOICE);
        QCOMPARE(int(pays.size()), payment_rows);
        if (payment_rows) QCOMPARE(pays[0].amount, 0.0);
    }

    // When an invoice number is in use, checkout tries the following seconds. This test uses up
    // all the numbers it tries, checks that the failed sale leaves no trace, and then moves the
    // clock on until one is free.
    void checkout_is_refused_when_every_number_is_taken()
    {
        const qint64 item = test::add_product({ .name = QStringLiteral("Tea"), .sale_price = 12 });
        SaleWindow w(admin_);
        add(w, item);
        w.set_paid_text(QStringLiteral("12"));
        Preview first;
        expect_preview(prompts(), w, first);
        // This first sale takes the number ending in 02; the loop below takes 03 to 07.
        press(w, Way::Complete);
        QVERIFY(first.shown);
        // The same second and the next five are taken (other tills): every number checkout tries.
        for (int s = 3; s <= 7; ++s)
            test::add_sale(QStringLiteral("INV-2024013115450%1").arg(s), { { item, 1 } });

        add(w, item, 2);
        w.set_paid_text(QStringLiteral("50"));
        w.payment_panel()->comment_field()->setText(QStringLiteral("second"));
        // Drops the log of the first sale, so the count below covers the second attempt alone.
        prompts().clear();
        press(w, Way::Complete);
        QCOMPARE(int(prompts().calls.size()), 1);
        QCOMPARE(prompts().last().kind, QStringLiteral("critical"));
        QCOMPARE(prompts().last().title, QStringLiteral("Error"));
        QCOMPARE(prompts().last().text,
            QStringLiteral("Failed to save sale: UNIQUE constraint failed: sales.invoice_no"));
        // Nothing of it stored; the cart and the entries stay for another try.
        QCOMPARE(test::count_rows("sales"), 6);
        // One item row for each of the six stored sales, and likewise one payment. The failed sale
        // has added neither.
        QCOMPARE(test::count_rows("sale_items"), 6);
        QCOMPARE(test::count_rows("payments"), 6);
        // Six sales of one unit each, starting from no stock. The two units of the failed sale
        // have not been taken off.
        QCOMPARE(test::get_product(item).stock_qty, -6.0);
        QCOMPARE(int(w.cart().size()), 1);
        QCOMPARE(w.cart()[0].qty, 2.0);
        QCOMPARE(w.payment_panel()->paid_field()->text(), QStringLiteral("50"));
        QCOMPARE(w.payment_panel()->comment_field()->text(), QStringLiteral("second"));

        // The attempts now start at 15:45:03 and reach 15:45:08, one second further than before.
        // 03 to 07 are taken, so 08 is the number expected below.
        Clock::advance_ms(1000);
        Preview again;
        expect_preview(prompts(), w, again);
        // Nothing is entered again: the cart, the paid amount and the comment are those kept from
        // the failed attempt.
        press(w, Way::Complete);
        QVERIFY(again.shown);
        // A second later the first free number is five seconds further on.
        QCOMPARE(test::count_rows("sales"), 7);
        QCOMPARE(
            sale_value(QStringLiteral("INV-20240131154508"), "notes").toString(), QStringLiteral("second"));
        // The two units are taken off once: -6 - 2 = -8.
        QCOMPARE(test::get_product(item).stock_qty, -8.0);
    }

    // Amounts are listed per dialog row. 100 + 200 against 284.31 leaves 15.69 in change;
    // 1,250,000 is too much for one row and is spread over two; 84.31 + 0 + 200 is exact, and its
    // zero row must be neither stored nor printed.
    void split_payment_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<QStringList>("methods");
        QTest::addColumn<QList<double>>("amounts");
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("change");
        QTest::newRow("cash and card with change")
            << 284.31 << QStringList { "cash", "card" } << QList<double> { 100, 200 }
            << (QStringLiteral("Change due: ") + fmt_money(15.69)) << 15.69;
        QTest::newRow("above the amount box's limit")
            << 1250000.0 << QStringList { "cash", "card" } << QList<double> { 1000000, 250000 }
            << QStringLiteral("Exact amount.") << 0.0;
        QTest::newRow("same method twice, a zero row left out")
            << 284.31 << QStringList { "card", "other", "card" } << QList<double> { 84.31, 0, 200 }
            << QStringLiteral("Exact amount.") << 0.0;
    }
    // Fills in the payment dialog row by row, tries to confirm it while it is short, completes it,
    // and then compares the stored payments and the receipt with the rows entered.
    void split_payment()
    {
        QFETCH(double, price);
        QFETCH(QStringList, methods);
        QFETCH(QList<double>, amounts);
        QFETCH(QString, status);
        QFETCH(double, change);
        const qint64 item = test::add_product({ .name = QStringLiteral("Stove"), .sale_price = price });
        SaleWindow w(admin_);
        add(w, item);
        // The handler must return an int, and QVERIFY returns from the surrounding function
        // without a value, so it cannot be used in there. The findings are kept in these variables
        // and checked after the checkout.
        bool opened_with_total = false;
        bool short_refused = false;
        QString status_seen;
        prompts().on_dialog([&](QDialog* d) {
            auto* dialog = qobject_cast<SplitPaymentDialog*>(d);
            if (!dialog) return int(QDialog::Rejected);
            // The first row holds the total due, or the box's limit when the total is above it.
            opened_with_total
                = dialog->amount_box(0)->value() == std::min(price, SplitPaymentDialog::MAX_AMOUNT);
            for (int i = 0; i < methods.size(); ++i) {
                // Rows are added when needed, since the dialog does not open with one for each
                // method.
                if (i >= dialog->row_count()) dialog->add_button()->click();
                dialog->method_box(i)->setCurrentText(methods[i]);
                // The first row is held at 0 for now, which leaves each data set short: 200 of
                // 284.31, for example.
                dialog->amount_box(i)->setValue(i == 0 ? 0.0 : amounts[i]);
            }
            // Short while the first row is empty: refused, and the dialog keeps its rows.
            const size_t before = prompts().calls.size();
            dialog->confirm_button()->click();
            // All of this must hold together: exactly one new prompt, the right warning, a dialog
            // that has not been accepted and no row lost.
            short_refused = prompts().calls.size() == before + 1 && prompts().last().kind == "warning"
                && prompts().last().title == "Insufficient Payment"
                && prompts().last().text == "Total tendered is less than the amount due."
                && dialog->result() != QDialog::Accepted && dialog->row_count() == methods.size();
            // With the first amount filled in, the sum covers the total, and the second confirm
            // goes through.
            dialog->amount_box(0)->setValue(amounts[0]);
            // Read before confirming, while the dialog still shows its state for the final
            // amounts.
            status_seen = dialog->status_label()->text();
            dialog->confirm_button()->click();
            return dialog->result();
        });
        Preview preview;
        expect_preview(prompts(), w, preview);
        press(w, Way::Split);
        QVERIFY(opened_with_total);
        QVERIFY(short_refused);
        QCOMPARE(status_seen, status);
        QVERIFY(preview.shown);
        QVERIFY(preview.screen_was_reset);

        QCOMPARE(sale_value(INVOICE, "grand_total").toDouble(), price);
        const auto pays = payments_of(INVOICE);
        QStringList receipt_lines;
        // Counts the stored payments, while i counts the dialog's rows; the two drift apart as
        // soon as a zero row is skipped. For 84.31, 0 and 200 the third row is compared with the
        // second payment.
        int k = 0;
        for (int i = 0; i < methods.size(); ++i) {
            if (amounts[i] <= 0) continue;
            // Checked before the index is used, so a missing payment fails the test here and does
            // not read past the end of the list.
            QVERIFY(k < int(pays.size()));
            QCOMPARE(pays[size_t(k)].method, methods[i]);
            QCOMPARE(pays[size_t(k)].amount, amounts[i]);
            ++k;
            // The receipt shows the method with a capital first letter, so "cash" is expected as
            // "Cash" followed by the amount.
            receipt_lines << methods[i].left(1).toUpper() + methods[i].mid(1) + QLatin1Char(' ')
                    + fmt_money(amounts[i]);
        }
        // Catches surplus payments, such as a stored zero row, which the loop would not notice.
        QCOMPARE(int(pays.size()), k);
        receipt_lines << QStringLiteral("Change: ") + fmt_money(change);
        // Composed from the cart before the reset; the tenders in row order, then the change.
        const QString text = preview.text;
        QVERIFY2(text.contains(QStringLiteral("\n1  Stove ")), qPrintable(text));
        // Searched for as one block, so the payments and the change must follow each other
        // directly and in this order.
        QVERIFY2(text.contains(receipt_lines.join(QLatin1Char('\n')) + QLatin1Char('\n')), qPrintable(text));
        QCOMPARE(read_utf8(receipt_file(INVOICE)), text);
    }

    // Cancelling the payment dialog stores no sale and leaves the cart as it was. The dialog is
    // the one prompt seen, with no message after it.
    void split_cancelled_changes_nothing()
    {
        const qint64 item = test::add_product({ .name = QStringLiteral("Stove"), .sale_price = 80 });
        SaleWindow w(admin_);
        add(w, item);
        press(w, Way::Split); // no handler: the dialog is cancelled
        QCOMPARE(int(prompts().calls.size()), 1);
        QCOMPARE(prompts().last().kind, QStringLiteral("dialog"));
        QCOMPARE(prompts().last().title, QStringLiteral("Take Payment"));
        QCOMPARE(test::count_rows("sales"), 0);
        QCOMPARE(int(w.cart().size()), 1);
    }

    // Four outcomes of printing, all with 300 paid for 284.31 and so with 15.69 in change. Only
    // the first two rows send a job to a printer and need the print environment; a cancelled
    // dialog and a missing printer work without it.
    void print_and_enter_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<bool>("needs_cups");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        const QString change = QStringLiteral("Change due: ") + fmt_money(15.69);
        QTest::newRow("printed on the roll")
            << ROLL << true << "information"
            << "Sale Complete" << QStringLiteral("Invoice %1 saved and printed.\n%2").arg(INVOICE, change);
        QTest::newRow("printed on A4")
            << OFFICE << true << "information"
            << "Sale Complete" << QStringLiteral("Invoice %1 saved and printed.\n%2").arg(INVOICE, change);
        QTest::newRow("print dialog cancelled")
            << ASK_EVERY_TIME << false << "information"
            << "Sale Complete"
            << QStringLiteral("Invoice %1 saved. Printing was cancelled.\n%2").arg(INVOICE, change);
        QTest::newRow("printer missing")
            << QStringLiteral("Kitchen Printer") << false << "warning"
            << QStringLiteral("Sale Saved — Print Failed")
            << QStringLiteral("Invoice %1 was saved, but printing failed:\n"
                              "Printer 'Kitchen Printer' is not installed or is offline.\n\n%2")
                   .arg(INVOICE, change);
    }
    // Checks that the sale is stored and the screen is reset whatever becomes of the printing, and
    // that the message tells the cashier which of the outcomes it was.
    void print_and_enter()
    {
        QFETCH(QString, printer);
        QFETCH(bool, needs_cups);
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QString, text);
        // Decided per row, so the two rows without a printer are still tested where the print
        // environment is missing.
        if (needs_cups) POS_SKIP_WITHOUT_CUPS();
        test::set_store_settings({ { "receipt_printer_name", printer } });
        // The characters & and < > have a meaning in markup. The name is searched for in the
        // printed text further down and must come out there exactly as typed.
        const qint64 item
            = test::add_product({ .name = QStringLiteral("Olive Oil & <Co>"), .sale_price = 284.31 });
        SaleWindow w(admin_);
        add(w, item);
        w.payment_panel()->pay_by_box()->setCurrentText(QStringLiteral("Card"));
        w.set_paid_text(QStringLiteral("300"));
        bool dialog_after_reset = false;
        if (printer == ASK_EVERY_TIME)
            prompts().on_dialog([&](QDialog*) {
                // Shows that the screen is already reset when the print dialog opens, not after it
                // closes.
                dialog_after_reset = w.cart().empty();
                return int(QDialog::Rejected);
            });
        // The finished jobs are noted before the click, so that the wait below can tell the new
        // job from older ones in the same queue.
        const QStringList seen = needs_cups ? test::finished_jobs(printer) : QStringList();
        press(w, Way::Print);

        QCOMPARE(prompts().last().kind, kind);
        QCOMPARE(prompts().last().title, title);
        QCOMPARE(prompts().last().text, text);
        // With the print dialog there are two prompts, the dialog and the final message; otherwise
        // there is just the message.
        QCOMPARE(int(prompts().calls.size()), printer == ASK_EVERY_TIME ? 2 : 1);
        if (printer == ASK_EVERY_TIME) {
            QCOMPARE(prompts().calls[0].title, QStringLiteral("Print"));
            QVERIFY(dialog_after_reset);
        }
        // A print failure never undoes the sale, and the screen is ready for the next customer.
        QCOMPARE(payments_of(INVOICE).size(), size_t(1));
        // The full amount handed over, as with the plain checkout.
        QCOMPARE(payments_of(INVOICE)[0].amount, 300.0);
        QVERIFY(w.cart().empty());
        QVERIFY(QFile::exists(receipt_file(INVOICE)));

        if (needs_cups) {
            // The job is processed outside this program and may arrive after the message has been
            // closed, so the test has to wait for it before reading the PDF.
            QVERIFY2(!test::wait_for_new_job(printer, seen).isEmpty(), "no print job arrived");
            const QString words = pdf_words(test::captured_pdf(printer));
            for (const QString& expected : QStringList { QStringLiteral("Invoice: ") + INVOICE,
                     QStringLiteral("Olive Oil & <Co>"), QStringLiteral("Change: ") + fmt_money(15.69) })
                QVERIFY2(words.contains(expected), qPrintable(words));
            keep_picture(printer, QStringLiteral("checkout_") + printer);
        }
    }

    // The warning about the receipt file must not end the checkout: a preview follows for complete
    // and split, and the printing for print.
    void unwritable_receipt_folder_data()
    {
        QTest::addColumn<int>("way");
        QTest::addColumn<QString>("then"); // the title of what follows the warning
        QTest::newRow("complete") << int(Way::Complete) << "Receipt Preview";
        QTest::newRow("print") << int(Way::Print) << "Sale Saved — Print Failed";
        QTest::newRow("split") << int(Way::Split) << "Receipt Preview";
    }
    // Blocks the receipts folder and checks that the sale is stored all the same, with one warning
    // and then the usual next step.
    void unwritable_receipt_folder()
    {
        QFETCH(int, way);
        QFETCH(QString, then);
        // A file where the folder should be: the folder can be neither created nor written, even as root.
        QFile blocker(app_path(QStringLiteral("receipts")));
        // Opening for writing creates the empty file that blocks the folder.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A printer that is not installed gives the print row a known ending without any print
        // environment.
        test::set_store_settings({ { "receipt_printer_name", QStringLiteral("Kitchen Printer") } });
        const qint64 item = test::add_product({ .name = QStringLiteral("Tea"), .sale_price = 12 });
        SaleWindow w(admin_);
        add(w, item);
        w.set_paid_text(QStringLiteral("12"));
        if (Way(way) == Way::Split)
            prompts().on_dialog([](QDialog* d) {
                // Accepted as it opens: the first row already holds the total due, so this pays
                // the 12 in full.
                d->accept();
                return d->result();
            });
        Preview preview;
        // Unused in the print row, where no preview is shown.
        expect_preview(prompts(), w, preview);
        press(w, Way(way));

        // A copy, so the first entry can be removed for the split row without touching the log
        // itself. After that, the same two checks fit all three ways.
        std::vector<test::PromptCall> calls = prompts().calls;
        if (Way(way) == Way::Split) calls.erase(calls.begin()); // the payment dialog
        QCOMPARE(int(calls.size()), 2);
        QCOMPARE(calls[0].kind, QStringLiteral("warning"));
        QCOMPARE(calls[0].title, QStringLiteral("Receipt Not Saved"));
        QCOMPARE(calls[0].text,
            QStringLiteral(
                "The sale was saved, but its receipt file could not be written:\nThe folder %1 could not "
                "be created.")
                .arg(QDir::toNativeSeparators(app_path(QStringLiteral("receipts")))));
        // The preview or the printing still follows, after the screen was reset.
        QCOMPARE(calls[1].title, then);
        // The print row has no preview to look at, so its fields would still be at their defaults.
        if (Way(way) != Way::Print) {
            QVERIFY(preview.screen_was_reset);
            QVERIFY(preview.text.contains(QStringLiteral("Invoice: ") + INVOICE));
        }
        QCOMPARE(test::count_rows("sales"), 1);
        QCOMPARE(test::count_rows("payments"), 1);
        QVERIFY(w.cart().empty());
    }

    // Checks out with F9 and with Ctrl+Return from the barcode field, and checks that the cursor
    // is in the paid field afterwards.
    void keys_check_out_and_focus_returns_to_paid()
    {
        test::set_store_settings({ { "receipt_printer_name", QStringLiteral("Kitchen Printer") } });
        const qint64 item = test::add_product({ .name = QStringLiteral("Tea"), .sale_price = 12 });
        SaleWindow w(admin_);
        w.show();
        // Keyboard focus is only given within an active window, so the window is shown and
        // activated, and the test waits for that before it uses hasFocus.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));

        add(w, item);
        w.set_paid_text(QStringLiteral("12"));
        // The focus is moved away from the paid field first; otherwise its return there would
        // prove nothing.
        w.barcode_field()->setFocus();
        Preview preview;
        expect_preview(prompts(), w, preview);
        QTest::keyClick(w.barcode_field(), Qt::Key_F9);
        QVERIFY(preview.shown);
        QCOMPARE(test::count_rows("sales"), 1);
        QVERIFY(w.payment_panel()->paid_field()->hasFocus());

        // Gives the second sale a second of its own and thus an invoice number that is still free.
        Clock::advance_ms(1000);
        add(w, item);
        w.set_paid_text(QStringLiteral("20"));
        w.barcode_field()->setFocus();
        // The preview of the first sale is dropped from the log, so the single call expected below
        // is the print message.
        prompts().clear();
        QTest::keyClick(w.barcode_field(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(int(prompts().calls.size()), 1);
        QCOMPARE(prompts().last().title, QStringLiteral("Sale Saved — Print Failed"));
        // 20 - 12 = 8. The change comes last, after an empty line, even when the printing has
        // failed.
        QVERIFY(prompts().last().text.endsWith(QStringLiteral("\n\nChange due: ") + fmt_money(8.0)));
        QCOMPARE(test::count_rows("sales"), 2);
        QVERIFY(w.payment_panel()->paid_field()->hasFocus());
    }

private:
    // Fetched by set_up for each test; all sales here are made as this user.
    User admin_;
};

// The class with Q_OBJECT is declared in a .cpp file, so the generated moc file has to be included
// after it for the program to link.
POS_NEEDS_CUPS_OR_SKIP_MAIN(TestSaleCheckout)
#include "test_sale_checkout.moc"
