// POS_NEEDS_CUPS: printing goes to the private scheduler's receipt queue.
#include "support/cups_env.h"
#include "support/look.h"
#include "support/seed.h"
#include "support/ui_case.h"
#include "ui/sale/receipt_preview_dialog.h"

#include <QFontInfo>
#include <QLayout>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

using namespace pos;
using pos::ui::ReceiptPreviewDialog;

namespace {

// "Invoice:" appears in this text but not in HTML, so its absence from a printed page proves which
// of the two forms was sent. The ampersand and angle brackets would be altered if the view treated
// the text as markup.
const QString TEXT = QStringLiteral("Corner Market\n"
                                    "------------------------------------------------\n"
                                    "Invoice: INV-20240131154502\n"
                                    "#  Item          Qty    Rate  Disc   Tax     Amt\n"
                                    "1  Salt & <Pepper>  1   10.00  0.00  0.00   10.00\n"
                                    "Total: Rs. 10.00");
// The same item name in escaped form: printed properly, "&amp;" and "&lt;" come out as plain
// characters again.
const QString HTML = QStringLiteral("<div style=\"text-align:center;\">Corner Market</div>"
                                    "<pre style=\"margin:0; font-family:'Consolas',monospace;\">Salt &amp; "
                                    "&lt;Pepper&gt;</pre>");

// The words of a printed job, as pdftotext reads them back.
QString pdf_text(const QString& file)
{
    // Returns an empty string if pdftotext cannot be run or takes over 30 seconds, so a check for
    // expected words fails instead of hanging.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { file, QStringLiteral("-") });
    if (!p.waitForFinished(30000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Set before the application object exists, as the print support reads it once.

} // namespace

// Every test builds the dialog from the same TEXT and HTML pair: the first is what the screen
// shows, the second is what the printer gets.
class TestReceiptPreviewDialog : public test::UiCase {
    Q_OBJECT
private Q_SLOTS:
    void shows_the_text_unchanged_in_a_fixed_width_font()
    {
        ReceiptPreviewDialog d(nullptr, TEXT, HTML);
        QCOMPARE(d.windowTitle(), QStringLiteral("Receipt Preview"));
        QCOMPARE(d.size(), QSize(420, 520));
        QVERIFY(d.isModal());
        QPlainTextEdit* view = d.text_view();
        QVERIFY(view->isReadOnly());
        QCOMPARE(view->toPlainText(), TEXT);
        // Wrapping would break long receipt rows and spoil the columns.
        QCOMPARE(view->lineWrapMode(), QPlainTextEdit::NoWrap);
        // This is the family asked for, which may not be installed; the check on QFontInfo looks
        // at the font Qt really picked.
        QCOMPARE(view->font().families().value(0), QStringLiteral("Consolas"));
        QCOMPARE(view->font().pointSize(), 11);
        // Whatever face is installed, the one actually used keeps the columns.
        QVERIFY(QFontInfo(view->font()).fixedPitch());
        QCOMPARE(d.print_button()->text(), QStringLiteral("Print"));
        QVERIFY(test::shown_background(d.print_button()) == QStringLiteral("#16a34a"));
        // Top to bottom: the receipt, "Print", then "OK".
        d.layout()->activate();
        QVERIFY(view->geometry().bottom() < d.print_button()->geometry().top());
        QVERIFY(d.print_button()->geometry().bottom() < d.ok_button()->geometry().top());
    }

    void failed_print_is_reported_and_the_preview_stays()
    {
        // The message must carry the configured name, so it also shows which setting the print
        // attempt used.
        test::set_store_settings({ { "receipt_printer_name", QStringLiteral("No_Such_Printer") } });
        ReceiptPreviewDialog d(nullptr, TEXT, HTML);
        d.show();
        d.print_button()->click();
        QCOMPARE(prompts().calls.size(), size_t(1));
        QCOMPARE(prompts().last().kind, QStringLiteral("critical"));
        QCOMPARE(prompts().last().title, QStringLiteral("Print Failed"));
        QCOMPARE(prompts().last().text,
            QStringLiteral("Printer 'No_Such_Printer' is not installed or is offline."));
        QVERIFY(d.isVisible());

        // The printer is read again for the next copy.
        test::set_store_settings({ { "receipt_printer_name", QStringLiteral("Back_Office") } });
        d.print_button()->click();
        // The dialog was not reopened in between, so the new name in the second message can only
        // come from reading the setting at the second press.
        QCOMPARE(prompts().of_kind(QStringLiteral("critical")).size(), size_t(2));
        QCOMPARE(
            prompts().last().text, QStringLiteral("Printer 'Back_Office' is not installed or is offline."));
        QVERIFY(d.isVisible());
    }

    void each_press_prints_one_copy_of_the_html()
    {
        POS_SKIP_WITHOUT_CUPS();
        const QString queue = QStringLiteral("Receipt_80mm");
        test::set_store_settings({ { "receipt_printer_name", queue } });
        ReceiptPreviewDialog d(nullptr, TEXT, HTML);
        d.show();
        // Jobs finished before the first press are noted here, and each copy is added in the loop.
        // Without that, the second round could take the first copy for its own.
        QStringList seen = test::finished_jobs(queue);
        QStringList jobs;
        for (int copy = 0; copy < 2; ++copy) {
            d.print_button()->click();
            const QString job = test::wait_for_new_job(queue, seen);
            QVERIFY2(!job.isEmpty(), "no print job arrived");
            jobs << job;
            seen << job;
            // The HTML form went out, its escaped characters printed as themselves.
            const QString words = pdf_text(test::captured_pdf(queue));
            QVERIFY2(words.contains(QStringLiteral("Salt & <Pepper>")), qPrintable(words));
            // An empty text would pass this check too; the one above rules that out, so the two
            // belong together.
            QVERIFY(!words.contains(QStringLiteral("Invoice:")));
        }
        QCOMPARE(jobs.size(), 2);
        // Two different job ids: each press made a job of its own.
        QVERIFY(jobs[0] != jobs[1]);
        // A successful print raises no message and leaves the preview open for another copy.
        QVERIFY(prompts().calls.empty());
        QVERIFY(d.isVisible());
    }

    void ok_closes()
    {
        ReceiptPreviewDialog d(nullptr, TEXT, HTML);
        // Shown first, so that being invisible afterwards is the result of the click; a dialog not
        // yet shown is invisible anyway.
        d.show();
        d.ok_button()->click();
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(prompts().calls.empty());
    }
};

POS_NEEDS_CUPS_OR_SKIP_MAIN(TestReceiptPreviewDialog)
#include "test_receipt_preview_dialog.moc"
