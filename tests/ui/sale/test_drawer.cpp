// POS_NEEDS_CUPS: the Z report is printed on the private scheduler's receipt queue.
// The sale screen's drawer button through the prompts seam: opening with a float, a sale in the shift,
// cash out, closing with the count, and the Z report shown, printed and saved as PDF.
#include "core/app/clock.h"
#include "core/app/currency.h"
#include "core/db/database.h"
#include "core/shifts/shifts.h"
#include "support/cups_env.h"
#include "support/seed.h"
#include "support/seed_returns.h"
#include "support/ui_case.h"
#include "ui/reports/z_report_dialog.h"
#include "ui/sale/drawer_button.h"
#include "ui/sale/payment_panel.h"
#include "ui/sale/sale_window.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

using namespace pos;
using pos::ui::DrawerButton;
using pos::ui::SaleWindow;
using pos::ui::ZReportDialog;

namespace {

// The store setting, the job lookup and the captured PDF all use this one queue name, so the
// report being read back comes from the queue the application was told to print to.
const QString ROLL = QStringLiteral("Receipt_80mm");

// Runs pdftotext with "-" as the output file, which sends the text to standard output, and
// "-layout", which keeps label and amount on one line. A tool that is absent or takes over 30
// seconds gives an empty string, so the caller's contains() checks fail rather than hang.
QString pdf_words(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), file, QStringLiteral("-") });
    if (!p.waitForFinished(30000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Each test queues its answers on prompts() before the click or trigger that asks for them,
// because the questions are asked while that call is still running. Results are then checked on
// the button, in the recorded prompts and in the database.
class TestDrawer : public test::UiCase {
    Q_OBJECT
    void set_up() override
    {
        Clock::set_fixed(QDateTime(QDate(2024, 1, 31), QTime(15, 45, 2)));
        cashier_ = test::get_user_by_name(QStringLiteral("Cashier"));
    }

private Q_SLOTS:
    void open_sell_cash_out_close_and_print()
    {
        // Only this test waits for a print job; the other two have no such guard.
        POS_SKIP_WITHOUT_CUPS();
        test::set_store_settings({ { "receipt_printer_name", ROLL } });
        const qint64 oil = test::add_product({ .name = QStringLiteral("Olive Oil"), .sale_price = 284.31 });
        SaleWindow w(cashier_);
        DrawerButton* drawer = w.drawer_button();
        QVERIFY(drawer);
        QCOMPARE(drawer->text(), QStringLiteral("Open Drawer"));
        QVERIFY(!drawer->cash_action()->isEnabled());

        // A cancelled float opens nothing.
        drawer->click();
        QCOMPARE(test::count_rows("shifts"), 0);
        prompts().answer(50.0);
        drawer->click();
        QCOMPARE(prompts().of_kind("get_double").back().text,
            QStringLiteral("Opening float (cash in the drawer):"));
        QCOMPARE(prompts().last().title, QStringLiteral("Drawer Open"));
        QCOMPARE(drawer->text(), QStringLiteral("Close Drawer"));
        QVERIFY(drawer->cash_action()->isEnabled());
        // Kept while the shift is open, to check below that the sale was booked on this very
        // shift.
        const qint64 shift_id = drawer->shift()->id;

        // Card 300 on 284.31: the 15.69 change comes out of the drawer.
        w.add_product_id_to_cart(oil);
        w.payment_panel()->pay_by_box()->setCurrentText(QStringLiteral("Card"));
        w.set_paid_text(QStringLiteral("300"));
        w.payment_panel()->complete_button()->click();
        QCOMPARE(test::sql_value(QStringLiteral("SELECT shift_id FROM sales")).toLongLong(), shift_id);

        // Answers are used in the order queued: the direction, the amount, then the reason.
        prompts().answer(QStringLiteral("Cash Out"));
        prompts().answer(5.0);
        prompts().answer(QStringLiteral("Milk & sugar"));
        drawer->cash_action()->trigger();
        QCOMPARE(prompts().last().title, QStringLiteral("Cash Recorded"));
        QCOMPARE(prompts().last().text, QStringLiteral("Cash out of %1 recorded.").arg(fmt_money(5)));

        // Expected: 50 - 15.69 - 5 = 29.31; counted 30.
        prompts().answer(30.0);
        QString shown;
        // Taken before anything is printed, so that wait_for_new_job can tell the Z report from
        // jobs already finished on the queue.
        const QStringList seen = test::finished_jobs(ROLL);
        // Must be set before the click that closes the drawer, as the report opens during that
        // click. The text is copied out here, while the dialog is at hand. Any other dialog is
        // rejected and leaves the text empty, which fails the checks below.
        prompts().on_dialog([&](QDialog* d) {
            auto* z = qobject_cast<ZReportDialog*>(d);
            if (!z) return int(QDialog::Rejected);
            shown = z->text_view()->toPlainText();
            z->print_button()->click();
            return int(QDialog::Accepted);
        });
        drawer->click();
        QCOMPARE(drawer->text(), QStringLiteral("Open Drawer"));
        // Counted 30 less expected 29.31 is 0.69 over, shown with a plus sign; 15.69 is the change
        // from 300 - 284.31.
        for (const QString& line : QStringList { QStringLiteral("Z Report"), QStringLiteral("Milk & sugar"),
                 fmt_money(29.31), QStringLiteral("+") + fmt_money(0.69), fmt_money(15.69) })
            QVERIFY2(shown.contains(line), qPrintable(shown));

        // The printed report reads back from the queue with the same figures, in the receipt's columns.
        QVERIFY2(!test::wait_for_new_job(ROLL, seen).isEmpty(), "no print job arrived");
        const QString words = pdf_words(test::captured_pdf(ROLL));
        for (const QString& expected :
            QStringList { QStringLiteral("Z Report"), QStringLiteral("Expected cash"), fmt_money(29.31),
                QStringLiteral("Counted cash"), fmt_money(30.0), QStringLiteral("Over / short"),
                QStringLiteral("+") + fmt_money(0.69), QStringLiteral("Cash out: Milk & sugar") })
            QVERIFY2(words.contains(expected), qPrintable(words));
        // QCOMPARE allows doubles a tiny relative difference, so the stored result of 50 - 15.69 -
        // 5 need not match 29.31 to the last bit.
        QCOMPARE(test::sql_value(QStringLiteral("SELECT expected_cash FROM shifts")).toDouble(), 29.31);
    }

    void closed_elsewhere_is_not_closed_again()
    {
        SaleWindow w(cashier_);
        DrawerButton* drawer = w.drawer_button();
        prompts().answer(10.0);
        drawer->click();
        const qint64 id = drawer->shift()->id;
        // Another till closes it while this screen still offers "Close Drawer".
        close_shift(id, 10);
        QCOMPARE(drawer->text(), QStringLiteral("Close Drawer"));
        drawer->click();
        // The button reads the shift again first: nothing is asked, nothing closed twice.
        QCOMPARE(drawer->text(), QStringLiteral("Open Drawer"));
        // No Z report was shown either, since this screen did not do the closing.
        QVERIFY(prompts().of_kind("dialog").empty());
        QCOMPARE(test::sql_value(QStringLiteral("SELECT closing_cash FROM shifts")).toDouble(), 10.0);

        // A movement whose reason is left empty is refused before anything is written.
        prompts().answer(0.0);
        // A float of zero is a real answer, unlike a cancelled prompt: the drawer opens, and the
        // cash movement below gets as far as its reason.
        drawer->click();
        prompts().answer(QStringLiteral("Cash In"));
        prompts().answer(20.0);
        // Blanks alone count as an empty reason.
        prompts().answer(QStringLiteral("  "));
        drawer->cash_action()->trigger();
        QCOMPARE(prompts().last().title, QStringLiteral("Reason Required"));
        QCOMPARE(test::count_rows("cash_movements"), 0);
    }

    void z_report_saved_as_pdf()
    {
        // The shift is opened, moved and closed without the sale screen, so the dialog is tested
        // alone. Expected cash is 12.5 + 7.5 = 20, the same as the count.
        const Shift shift = open_shift(cashier_.id, 12.5);
        record_cash_movement(shift.id, 7.5, QStringLiteral("Spare coins"), cashier_.id);
        ZReportDialog dialog(nullptr, close_shift(shift.id, 20));
        // The path is given without an extension; the export adds ".pdf", which is why the file is
        // read back under the longer name.
        const QString path = app().path(QStringLiteral("z"));
        prompts().answer(path);
        dialog.pdf_button()->click();
        QCOMPARE(prompts().last().title, QStringLiteral("Exported"));
        const QString words = pdf_words(path + QStringLiteral(".pdf"));
        for (const QString& expected : QStringList { QStringLiteral("Z Report"),
                 QStringLiteral("Cash in: Spare coins"), QStringLiteral("Expected cash"), fmt_money(20.0) })
            QVERIFY2(words.contains(expected), qPrintable(words));
    }

private:
    User cashier_;
};

POS_NEEDS_CUPS_OR_SKIP_MAIN(TestDrawer)
#include "test_drawer.moc"
