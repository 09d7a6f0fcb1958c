/*
 * Drives the split payment dialog through its own buttons and boxes, then checks what the cashier
 * sees and what the caller gets back. The tests build the dialog on the stack with an amount due,
 * edit its rows, often through fill(), and read the status line, which has to follow the edits
 * straight away. Confirm and cancel are clicked without exec(), so the outcome is read from
 * result() and get_payments(). Notices raised by the dialog are looked up in prompts(), which the
 * tests expect to be empty when they start.
 */
#include "support/look.h"
#include "support/ui_case.h"
#include "ui/sale/split_payment_dialog.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace pos;
using pos::ui::SplitPaymentDialog;

namespace {

// Sets the dialog's rows to (method, amount), adding rows as needed (the first row already exists).
void fill(SplitPaymentDialog& d, const QList<QPair<QString, double>>& rows)
{
    // Rows are added but never taken away, so a dialog that already has more rows than the list
    // keeps the extra ones with their amounts. The add button is clicked before the boxes of row i
    // are asked for, because they do not exist until then.
    for (int i = 0; i < rows.size(); ++i) {
        if (i >= d.row_count()) d.add_button()->click();
        d.method_box(i)->setCurrentText(rows[i].first);
        d.amount_box(i)->setValue(rows[i].second);
    }
}

bool status_is_green(const SplitPaymentDialog& d)
{
    // Looks at the colour the label is shown in, not at its wording, so a right text in the wrong
    // colour still fails.
    return test::shown_text_colour(d.status_label()) == QStringLiteral("#15803d");
}

} // namespace

class TestSplitPaymentDialog : public test::UiCase {
    Q_OBJECT
private Q_SLOTS:
    void opens_with_one_cash_row_holding_the_total()
    {
        SplitPaymentDialog d(nullptr, 284.31);
        QCOMPARE(d.windowTitle(), QStringLiteral("Take Payment"));
        QCOMPARE(d.size(), QSize(480, 420));
        auto* title = d.findChild<QLabel*>(QStringLiteral("pageTitle"));
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("Total Due: Rs. 284.31"));
        QCOMPARE(d.row_count(), 1);
        QCOMPARE(d.method_box(0)->currentText(), QStringLiteral("cash"));
        QCOMPARE(d.amount_box(0)->value(), 284.31);
        QCOMPARE(d.status_label()->text(), QStringLiteral("Exact amount."));
        QVERIFY(status_is_green(d));
        QCOMPARE(d.remove_button(0)->text(), QStringLiteral("✕"));
        QCOMPARE(d.remove_button(0)->width(), 36);
    }

    void status_line_data()
    {
        QTest::addColumn<double>("due");
        QTest::addColumn<QList<double>>("amounts");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("green");
        // 300.00 tendered less 284.31 due leaves 15.69. Overpaying counts as settled, hence green.
        QTest::newRow("cash 100 + card 200")
            << 284.31 << QList<double> { 100, 200 } << "Change due: Rs. 15.69" << true;
        // One cent short is still short, so whatever tolerance the dialog allows for rounding must
        // be smaller than 0.01.
        QTest::newRow("short by a cent")
            << 284.31 << QList<double> { 284.30 } << "Remaining due: Rs. 0.01" << false;
        // The tender is 0.003 above the due, less than a cent, so it must show neither as change
        // nor as a remainder.
        QTest::newRow("sub-cent due rounds in the box")
            << 284.307 << QList<double> { 284.31 } << "Exact amount." << true;
        // The first row opens holding the amount due, so zero has to be written over it to reach
        // this state.
        QTest::newRow("nothing tendered")
            << 50.0 << QList<double> { 0, 0 } << "Remaining due: Rs. 50.00" << false;
        QTest::newRow("zero due") << 0.0 << QList<double> { 0 } << "Exact amount." << true;
        // 10,010 tendered less 10 due gives 10,000, large enough to show the thousands separator.
        QTest::newRow("grouped change")
            << 10.0 << QList<double> { 5000, 5010 } << "Change due: Rs. 10,000.00" << true;
    }
    void status_line()
    {
        QFETCH(double, due);
        QFETCH(QList<double>, amounts);
        QFETCH(QString, status);
        QFETCH(bool, green);
        SplitPaymentDialog d(nullptr, due);
        QList<QPair<QString, double>> rows;
        for (double a : amounts)
            rows.append({ QStringLiteral("cash"), a });
        fill(d, rows);
        QCOMPARE(d.status_label()->text(), status);
        QCOMPARE(status_is_green(d), green);
        // The size is checked in the settled and the short state alike, so a style sheet rewritten
        // to change the colour must keep it.
        QVERIFY(d.status_label()->styleSheet().contains(QStringLiteral("font-size: 13px")));
    }

    void two_tenders_give_two_pairs_and_the_change()
    {
        SplitPaymentDialog d(nullptr, 284.31);
        fill(d, { { QStringLiteral("cash"), 100 }, { QStringLiteral("card"), 200 } });
        d.confirm_button()->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(prompts().calls.empty());
        // The result is a pair: the tenders in row order, then the change.
        const auto [pairs, change] = d.get_payments();
        QCOMPARE(pairs.size(), size_t(2));
        QCOMPARE(pairs[0].method, QStringLiteral("cash"));
        QCOMPARE(pairs[0].amount, 100.0);
        QCOMPARE(pairs[1].method, QStringLiteral("card"));
        QCOMPARE(pairs[1].amount, 200.0);
        // 284.31 has no exact binary form, so the difference from 300 is compared within a small
        // margin.
        QVERIFY(qAbs(change - 15.69) < 1e-9);
    }

    void rows_at_zero_are_left_out_and_same_methods_stay_apart()
    {
        SplitPaymentDialog d(nullptr, 30.0);
        fill(d,
            { { QStringLiteral("card"), 10 }, { QStringLiteral("cash"), 0 }, { QStringLiteral("card"), 20 },
                { QStringLiteral("other"), 0 } });
        // Rows 1 and 3 are at zero and drop out, so pairs[1] comes from row 2. The two card
        // tenders of 10 and 20 are not merged into one of 30. The rows can be read without
        // confirming first.
        const auto [pairs, change] = d.get_payments();
        QCOMPARE(pairs.size(), size_t(2));
        QCOMPARE(pairs[0].method, QStringLiteral("card"));
        QCOMPARE(pairs[0].amount, 10.0);
        QCOMPARE(pairs[1].method, QStringLiteral("card"));
        QCOMPARE(pairs[1].amount, 20.0);
        QCOMPARE(change, 0.0);

        // A zero total with its single row at 0 hands back no tender at all.
        SplitPaymentDialog zero(nullptr, 0.0);
        zero.confirm_button()->click();
        QCOMPARE(zero.result(), int(QDialog::Accepted));
        QVERIFY(zero.get_payments().first.empty());
    }

    void due_above_the_box_maximum_needs_further_rows()
    {
        SplitPaymentDialog d(nullptr, 1250000.5);
        // The box stops at 1,000,000, so the prefilled row cannot cover 1,250,000.50 and the
        // dialog opens 250,000.50 short.
        QCOMPARE(d.amount_box(0)->value(), 1000000.0);
        QCOMPARE(d.status_label()->text(), QStringLiteral("Remaining due: Rs. 250,000.50"));
        QVERIFY(!status_is_green(d));

        d.confirm_button()->click();
        // A QDialog's result starts at 0, which is also the value of Rejected, so this says that
        // the dialog was not accepted; the recorded warning shows that the click was handled.
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(prompts().calls.size(), size_t(1));
        QCOMPARE(prompts().last().kind, QStringLiteral("warning"));
        QCOMPARE(prompts().last().title, QStringLiteral("Insufficient Payment"));
        QCOMPARE(prompts().last().text, QStringLiteral("Total tendered is less than the amount due."));

        d.add_button()->click();
        QCOMPARE(d.method_box(1)->currentText(), QStringLiteral("cash"));
        // A new row starts at zero and does not take over the remaining due.
        QCOMPARE(d.amount_box(1)->value(), 0.0);
        d.method_box(1)->setCurrentText(QStringLiteral("card"));
        d.amount_box(1)->setValue(250000.5);
        QCOMPARE(d.status_label()->text(), QStringLiteral("Exact amount."));
        d.confirm_button()->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.get_payments().first.size(), size_t(2));
    }

    void confirm_refused_when_short_and_rows_kept()
    {
        SplitPaymentDialog d(nullptr, 284.31);
        // 100 + 184.30 is 284.30, one cent below the due, so confirming is refused.
        fill(d, { { QStringLiteral("cash"), 100 }, { QStringLiteral("card"), 184.30 } });
        d.confirm_button()->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(prompts().of_kind(QStringLiteral("warning")).size(), size_t(1));
        QCOMPARE(d.row_count(), 2);
        QCOMPARE(d.amount_box(1)->value(), 184.30);
        // A shortfall within the tolerance is settled.
        SplitPaymentDialog close(nullptr, 284.313);
        // Here 284.31 is 0.003 below the due of 284.313, under a cent, so confirming goes through.
        close.amount_box(0)->setValue(284.31);
        close.confirm_button()->click();
        QCOMPARE(close.result(), int(QDialog::Accepted));
    }

    void last_row_cannot_be_removed()
    {
        SplitPaymentDialog d(nullptr, 20.0);
        d.remove_button(0)->click();
        QCOMPARE(d.row_count(), 1);
        QCOMPARE(prompts().last().kind, QStringLiteral("information"));
        QCOMPARE(prompts().last().title, QStringLiteral("At Least One Row"));
        QCOMPARE(prompts().last().text, QStringLiteral("Keep at least one payment method."));

        // With two rows the clicked one goes and the status follows.
        fill(d, { { QStringLiteral("cash"), 20 }, { QStringLiteral("card"), 5 } });
        QCOMPARE(d.status_label()->text(), QStringLiteral("Change due: Rs. 5.00"));
        // Only the card row with 5 is left against a due of 20, so the status turns from change to
        // 15.00 remaining.
        d.remove_button(0)->click();
        QCOMPARE(d.row_count(), 1);
        QCOMPARE(d.method_box(0)->currentText(), QStringLiteral("card"));
        QCOMPARE(d.status_label()->text(), QStringLiteral("Remaining due: Rs. 15.00"));
        // Objects released with deleteLater() go only when their DeferredDelete event is handled,
        // and no event loop runs here. Delivering these events by hand lets the count below show
        // that the removed row's box is really gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(d.findChildren<QDoubleSpinBox*>().size(), 1);
    }

    void cancel_rejects()
    {
        SplitPaymentDialog d(nullptr, 20.0);
        // Rejected is 0, the value a new dialog already has. Starting from -1 proves that the
        // cancel button set it.
        d.setResult(-1);
        d.cancel_button()->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(prompts().calls.empty());
    }
};

// Supplies a main() that runs the private slots under a QApplication. The .moc file is included
// below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestSplitPaymentDialog)
#include "test_split_payment_dialog.moc"
