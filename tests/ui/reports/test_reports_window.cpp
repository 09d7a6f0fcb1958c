/*
 * Runs the reports screen, its detail dialogs and its exports over seeded rows and compares exact
 * texts, which pins the money format, dates and captions. The clock is fixed, and the default date
 * ranges and the export time follow from it. Rows are seeded before ReportsWindow is built,
 * because the reports run as it opens and later changes appear only after another run. The
 * scripted prompts answer message, save and detail dialogs and keep the record that the tests
 * read. Exported files are read back with pdftotext, pdfimages and Python with openpyxl, which
 * must be installed.
 */
#include "core/app/clock.h"
#include "core/app/currency.h"
#include "core/db/database.h"
#include "services/report_export.h"
#include "services/theme.h"
#include "support/seed.h"
#include "support/seed_reports.h"
#include "support/ui_case.h"
#include "ui/common/text_table_model.h"
#include "ui/reports/invoice_detail_dialog.h"
#include "ui/reports/purchase_order_detail_dialog.h"
#include "ui/reports/report_tabs.h"
#include "ui/reports/reports_window.h"
#include "ui/reports/table_export.h"

#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <ctime>

using namespace pos;
using namespace pos::test;
using pos::ui::ReportsWindow;
using pos::ui::ReportTab;

namespace {

// The fixed clock stands at noon of this day, and the seeded dates are chosen around it. A default
// range of 30 days starts on 14 February 2024, as that February has 29 days.
const QDate TODAY(2024, 3, 15);

// Records what the save dialogs propose, besides what ScriptedPrompts records.
class ExportPrompts : public ScriptedPrompts {
public:
    // Filled in step with filters, one entry per save dialog. The base class knows nothing of
    // these two lists, so prompts().clear() does not empty them; that is why the tests look at
    // last().
    QStringList proposed;
    QStringList filters;
    QString save_file_name(QWidget* p, const QString& caption, const QString& dir, const QString& filter,
        const QString& default_suffix) override
    {
        // The dir argument carries the proposed file name, the way Qt's save dialog takes it.
        proposed << dir;
        filters << filter;
        return ScriptedPrompts::save_file_name(p, caption, dir, filter, default_suffix);
    }
};

// Emits the view's signal directly instead of sending a mouse event, so the tab need not be shown
// nor the row scrolled into view. The row must exist, otherwise the index is invalid.
void click_row(QTableView* view, int row)
{
    const QModelIndex index = view->model()->index(row, 1);
    Q_EMIT view->clicked(index);
}

// Describes a layout row from left to right, so that one comparison checks both the texts and the
// order of the inputs.
QStringList row_labels(QHBoxLayout* row)
{
    QStringList out;
    for (int i = 0; i < row->count(); ++i) {
        // Null for a spacer or a stretch. The casts then give null as well, and the item is left
        // out.
        QWidget* w = row->itemAt(i)->widget();
        if (auto* l = qobject_cast<QLabel*>(w))
            out << l->text();
        else if (auto* b = qobject_cast<QPushButton*>(w))
            out << b->text();
        else if (qobject_cast<QDateEdit*>(w))
            out << "<date>";
        else if (qobject_cast<QComboBox*>(w))
            out << "<combo>";
    }
    return out;
}

} // namespace

// UiCaseWith<ExportPrompts> makes prompts() the recording class above, which gives the tests
// access to proposed and filters.
class TestReportsWindow : public test::UiCaseWith<ExportPrompts> {
    Q_OBJECT
    void set_up() override
    {
        Clock::set_fixed(QDateTime(TODAY, QTime(12, 0), Qt::LocalTime));
        admin_ = get_user_by_name("Admin");
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Stored times are UTC and shown in local time. A fixed zone keeps the expected texts the
        // same on every machine: 08:05 in the database reads 09:05 in Berlin in mid-March. tzset
        // makes the C library take over the changed variable.
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }

    void tabs_in_order_with_default_ranges()
    {
        // One sale today and one two weeks earlier: a range of today alone finds the first, a
        // range of 30 days finds both.
        add_sale_row(
            { .invoice_no = "INV-TODAY", .grand_total = 5, .created_at = "2024-03-15 08:00:00.000000" });
        add_sale_row(
            { .invoice_no = "INV-EARLIER", .grand_total = 7, .created_at = "2024-03-01 08:00:00.000000" });
        ReportsWindow w(admin_);
        QVERIFY(prompts().calls.empty());
        // A single & in a tab text marks a shortcut key, so the caption needs two of them to show
        // one.
        const QStringList captions { "Sales Report", "Profit && Loss", "Inventory Valuation", "Top Products",
            "Sales by Cashier", "Sales by Customer", "Sales Returns", "Purchase Report", "Purchase Returns",
            "Expenses", "Takings by Tender", "Shifts" };
        QCOMPARE(w.tabs()->count(), 12);
        for (int i = 0; i < 12; ++i)
            QCOMPARE(w.tabs()->tabText(i), captions[i]);
        for (int i = 0; i < 12; ++i) {
            ReportTab* t = w.tab(i);
            // Inventory Valuation has no period, so its date fields do not exist and start_edit()
            // is null.
            if (i == 2) {
                QVERIFY(!t->start_edit());
                continue;
            }
            QCOMPARE(t->end_edit()->date(), TODAY);
            // Only the Sales Report opens on today alone; the other dated tabs reach back 30 days.
            QCOMPARE(t->start_edit()->date(), i == 0 ? TODAY : TODAY.addDays(-30));
            QVERIFY(t->start_edit()->calendarPopup());
        }
        // Each report ran once on opening.
        QCOMPARE(w.tab(0)->model()->rowCount(), 1);
        QCOMPARE(w.tab(0)->model()->text(0, 0), QStringLiteral("INV-TODAY"));
        // The customer tab covers 30 days and so counts both sales, where the Sales Report lists
        // one.
        QCOMPARE(w.tab(5)->model()->text(0, 1), QStringLiteral("2"));
        QCOMPARE(w.tab(2)->summary_label()->text(), QStringLiteral("Total stock value: Rs. 0.00"));

        // A date change alone does not rerun; Run does.
        auto* sales = w.tab(0);
        sales->start_edit()->setDate(TODAY.addDays(-30));
        QCOMPARE(sales->model()->rowCount(), 1);
        sales->run_button()->click();
        QCOMPARE(sales->model()->rowCount(), 2);
        QVERIFY(sales->summary_label()->text().startsWith("Sales: 2   Subtotal:"));
        // An end before the start: empty.
        sales->end_edit()->setDate(TODAY.addDays(-31));
        // The end is now 13 February and the start 14 February. That is not treated as an error:
        // the table is empty and no message appears.
        sales->run_button()->click();
        QCOMPARE(sales->model()->rowCount(), 0);
        QVERIFY(prompts().calls.empty());
    }

    void failures_are_shown_once_and_keep_the_last_table()
    {
        add_sale_row({ .invoice_no = "INV-1", .grand_total = 5, .created_at = "2024-03-15 08:00:00.000000" });
        {
            // The inner scope destroys this window and the session before close_all_connections
            // below.
            ReportsWindow w(admin_);
            QVERIFY(prompts().calls.empty());
            Session s = get_session();
            // Renaming the table makes the real query fail, so the message carries the database's
            // own text after the colon.
            s.exec("ALTER TABLE sales RENAME TO sales_gone");
            s.commit();
            w.tab(0)->run_button()->click();
            QCOMPARE(prompts().calls.size(), size_t(1));
            QCOMPARE(prompts().last().kind, QStringLiteral("critical"));
            QCOMPARE(prompts().last().title, QStringLiteral("Error"));
            QCOMPARE(prompts().last().text, QStringLiteral("Could not run report: no such table: sales"));
            // The failed run must not clear the table first: the row from the run on opening is
            // still there.
            QCOMPARE(w.tab(0)->model()->rowCount(), 1);
            QCOMPARE(w.tab(0)->model()->text(0, 0), QStringLiteral("INV-1"));
        }
        // Building the screen with six reports failing tells it once.
        prompts().clear();
        // The rename was committed, so the new screen meets the missing table again as it opens.
        close_all_connections();
        ReportsWindow again(admin_);
        QCOMPARE(prompts().calls.size(), size_t(1));
        QCOMPARE(prompts().last().text, QStringLiteral("Could not run report: no such table: sales"));
        // Inventory Valuation does not need the sales table. Its summary shows that a failure on
        // an earlier tab does not keep later reports from running.
        QCOMPARE(again.tab(2)->summary_label()->text(), QStringLiteral("Total stock value: Rs. 0.00"));
    }

    void expenses_category_row_and_rerun()
    {
        const qint64 rent = add_expense_category("Rent");
        add_expense_category("Cleaning");
        add_expense(rent, "March", 500, "bank", "2024-03-01 00:00:00.000000");
        // An expense without a category. It counts under "(All Categories)", 500 + 20 = 520, and
        // drops out once a category is chosen.
        add_expense(QVariant(), "Soap", 20, "cash", "2024-03-02 00:00:00.000000");
        ReportsWindow w(admin_);
        auto* tab = static_cast<ui::ExpensesTab*>(w.tab(9));
        QCOMPARE(row_labels(qobject_cast<QHBoxLayout*>(tab->layout()->itemAt(0)->layout())),
            QStringList({ "From:", "<date>", "Category:", "<combo>", "To:", "<date>", "Run" }));
        QComboBox* box = tab->category_box();
        // The entry for all categories comes first, then the two categories by name, so Cleaning
        // stands before Rent although it was added later.
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->itemText(0), QStringLiteral("(All Categories)"));
        QCOMPARE(box->itemText(1), QStringLiteral("Cleaning"));
        QCOMPARE(tab->summary_label()->text(),
            QStringLiteral("Category: (All Categories)   Expenses: 2   Total: Rs. 520.00"));
        box->setCurrentIndex(2); // choosing reruns at once
        QCOMPARE(
            tab->summary_label()->text(), QStringLiteral("Category: Rent   Expenses: 1   Total: Rs. 500.00"));
        QCOMPARE(tab->model()->text(0, 3), QStringLiteral("Bank"));
        // A category added while the screen is open is offered only by a new screen.
        add_expense_category("Travel");
        // Run reads the expenses again but does not refill the box.
        tab->run_button()->click();
        QCOMPARE(box->count(), 3);
        ReportsWindow fresh(admin_);
        QCOMPARE(static_cast<ui::ExpensesTab*>(fresh.tab(9))->category_box()->count(), 4);
    }

    void row_clicks_open_the_detail_dialogs()
    {
        const qint64 tea = add_product({ .name = "Tea <green>" });
        // The totals fit together: 20 subtotal + 2 tax - 1 discount = 21.
        const qint64 sale = add_sale_row({ .invoice_no = "INV-9",
            .subtotal = 20,
            .tax_total = 2,
            .discount_total = 1,
            .grand_total = 21,
            .customer_name = QVariant(),
            .notes = "gift & wrap",
            .created_at = "2024-03-15 08:05:00.000000" });
        // The last two numbers are the line total and the tax in it. Here (22 - 2) / 2 = 10 equals
        // the base price, so the charged price stays empty; on the next line (38.7 - 2.7) / 4 = 9
        // differs and is shown.
        add_sale_item(sale, tea, 2, 10, 22, 2);
        add_sale_item(sale, tea, 4, 10, 38.7, 2.7); // a tier or a discount: charged 9.00 before tax
        add_payment(sale, "cash", 25);
        // Two returns, the one without a sale being the newer. The tab lists the newest first, so
        // it takes row 0 and the return of INV-9 row 1.
        add_return_row(QVariant(), QVariant(), tea, 1, false, QVariant(), "2024-03-14 10:00:00.000000");
        add_return_row(sale, QVariant(), tea, 1, true, QVariant(), "2024-03-10 10:00:00.000000");
        // The order value is 4 x 2.5 = 10.00; the 1 after the price has a column of its own and
        // does not enter the total.
        const qint64 po = add_purchase_order("PO-7", add_supplier("Acme"), "ordered",
            "2024-03-12 10:00:00.000000", { { tea, 4, 2.5, 1 } }, "ring first", admin_.id);
        ReportsWindow w(admin_);

        QStringList seen;
        QString header, totals, grand, comment, method;
        // Capturing by reference works because the handler runs during click_row below, while
        // these locals exist. The texts are copied out here, since the test has no hold on the
        // dialog after the handler returns.
        prompts().on_dialog([&](QDialog* d) {
            auto* dlg = dynamic_cast<ui::InvoiceDetailDialog*>(d);
            header = dlg->header_label()->text();
            totals = dlg->totals_label()->text();
            grand = dlg->grand_total_label()->text();
            // The label exists only for a sale with a comment, so the pointer is tested first.
            comment = dlg->comment_label() ? dlg->comment_label()->text() : QString();
            method = dlg->payments_model()->text(0, 0);
            // Joins the rows into one flat list: two lines of five cells give the ten strings
            // compared below.
            for (const QStringList& line : dlg->lines_model()->all_texts())
                seen << line;
            return int(QDialog::Accepted);
        });
        click_row(w.tab(0)->view(), 0);
        QCOMPARE(prompts().of_kind("dialog").size(), size_t(1));
        QCOMPARE(prompts().last().title, QStringLiteral("Invoice Detail"));
        // Covers the fallbacks too: no cashier shows as a dash, and a null customer name as the
        // walk-in customer.
        QCOMPARE(header,
            QStringLiteral("<b>Invoice INV-9</b><br>Date: 2024-03-15 09:05<br>Cashier: —<br>Customer: "
                           "Walk-in Customer"));
        // The charged price stands beside the base price only where they differ.
        QCOMPARE(seen,
            QStringList({ "Tea <green>", "2", "Rs. 10.00", "", "Rs. 22.00", "Tea <green>", "4", "Rs. 10.00",
                "Rs. 9.00", "Rs. 38.70" }));
        QCOMPARE(method, QStringLiteral("Cash"));
        QCOMPARE(totals, QStringLiteral("Subtotal: Rs. 20.00   Discount: Rs. 1.00   Tax: Rs. 2.00"));
        QCOMPARE(grand, QStringLiteral("Grand Total: Rs. 21.00"));
        QCOMPARE(comment, QStringLiteral("Comment: gift & wrap"));

        // Sales Returns: the newest return has no sale and opens nothing; the other opens its invoice.
        auto* returns = w.tab(6);
        QCOMPARE(returns->model()->text(0, 0), QString());
        click_row(returns->view(), 0);
        // Still the one dialog from the sales tab, so the click on a return without a sale opened
        // nothing.
        QCOMPARE(prompts().of_kind("dialog").size(), size_t(1));
        prompts().on_dialog([](QDialog*) { return int(QDialog::Accepted); });
        click_row(returns->view(), 1);
        QCOMPARE(prompts().of_kind("dialog").size(), size_t(2));

        QString po_header, po_total, po_notes;
        QStringList po_line;
        prompts().on_dialog([&](QDialog* d) {
            auto* dlg = dynamic_cast<ui::PurchaseOrderDetailDialog*>(d);
            po_header = dlg->header_label()->text();
            po_total = dlg->total_label()->text();
            po_notes = dlg->notes_label() ? dlg->notes_label()->text() : QString();
            po_line = dlg->lines_model()->all_texts().front();
            return int(QDialog::Accepted);
        });
        // The row carries the id of the order, not only its texts.
        QCOMPARE(w.tab(7)->model()->row_id(0), po);
        click_row(w.tab(7)->view(), 0);
        QCOMPARE(prompts().last().title, QStringLiteral("Purchase Order Detail"));
        QCOMPARE(po_header,
            QStringLiteral("<b>PO PO-7</b><br>Supplier: Acme<br>Status: ordered<br>Order Date: 2024-03-12<br>"
                           "Created By: Admin"));
        QCOMPARE(po_line, QStringList({ "Tea <green>", "4", "1", "Rs. 2.50" }));
        QCOMPARE(po_total, QStringLiteral("Total Order Value: Rs. 10.00"));
        QCOMPARE(po_notes, QStringLiteral("Notes: ring first"));
    }

    // Up to four payments of a split sale all show without scrolling, in both looks; a fifth scrolls.
    void invoice_detail_shows_every_payment_data()
    {
        QTest::addColumn<QString>("look");
        QTest::addColumn<int>("payments");
        // Two looks times four counts give eight rows, named like "dark, 4". The counts 4 and 5
        // lie on either side of the limit.
        for (const char* look : { "dark", "light" })
            for (int n : { 1, 2, 4, 5 })
                QTest::addRow("%s, %d", look, n) << QString::fromLatin1(look) << n;
    }
    void invoice_detail_shows_every_payment()
    {
        QFETCH(QString, look);
        QFETCH(int, payments);
        // The look decides fonts and row heights, and with them how many rows fit, so it is
        // applied before the dialog is built.
        qApp->setStyleSheet(get_stylesheet(look));
        const qint64 tea = add_product({ .name = "Tea" });
        const qint64 sale = add_sale_row({ .invoice_no = "INV-S",
            .grand_total = 50,
            .notes = "split",
            .created_at = "2024-03-15 08:00:00" });
        add_sale_item(sale, tea, 1, 50, 50, 0);
        const char* methods[] = { "cash", "card", "other" };
        // The methods repeat after three: five payments are cash, card, other, cash, card.
        for (int i = 0; i < payments; ++i)
            add_payment(sale, QString::fromLatin1(methods[i % 3]), 10);
        ui::InvoiceDetailDialog d(nullptr, sale);
        d.resize(480, 560);
        d.show();
        // Row positions and scroll ranges are settled only once the window has been laid out, so
        // the measuring waits for that.
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTableView* view = d.payments_view();
        const int shown = std::min(payments, int(ui::InvoiceDetailDialog::MAX_PAYMENT_ROWS_SHOWN));
        const QRect viewport = view->viewport()->rect();
        for (int r = 0; r < shown; ++r) {
            // visualRect is given in viewport coordinates, so contains() asks for the whole cell;
            // a row cut at the lower edge fails.
            const QRect cell = view->visualRect(view->model()->index(r, 0));
            QVERIFY2(viewport.contains(cell), qPrintable(QStringLiteral("row %1 is cut").arg(r)));
        }
        // Checks both directions: with four payments the scroll bar has no range, with five it
        // must have one.
        QCOMPARE(view->verticalScrollBar()->maximum() > 0, payments > shown);
        QVERIFY(!view->horizontalScrollBar()->isVisible());
        // The style sheet belongs to the whole application and would carry over into the tests
        // that follow.
        qApp->setStyleSheet(QString());
    }

    // The click hints and the cost note are the small hints.
    void report_hints_are_small()
    {
        // The small font of the hints comes from the style sheet, so it has to be set before the
        // labels are measured.
        qApp->setStyleSheet(get_stylesheet(QStringLiteral("dark")));
        ReportsWindow w(admin_);
        QStringList hints;
        for (int i : { 0, 1, 7 })
            for (QLabel* l : w.tab(i)->findChildren<QLabel*>())
                if (l->property("role").toString() == QLatin1String("hint")) {
                    // The window is never shown, and Qt applies a style sheet to a widget only
                    // when it is polished. Without this call font() could still give the unstyled
                    // size.
                    l->ensurePolished();
                    QCOMPARE(l->font().pointSizeF(), 8.5);
                    // The first twelve characters are enough to tell the hints apart. Since the
                    // whole list is compared, a missing or additional hint fails as well.
                    hints << l->text().left(12);
                }
        QCOMPARE(hints, (QStringList { "Click an inv", "COGS uses ea", "Click a PO r" }));
        qApp->setStyleSheet(QString());
    }

    void detail_dialogs_without_their_record()
    {
        ui::InvoiceDetailDialog invoice(nullptr, 999);
        QVERIFY(!invoice.found());
        // The message is the only label: no header, totals or empty tables are built around a
        // missing record.
        QCOMPARE(invoice.findChildren<QLabel*>().size(), 1);
        QCOMPARE(invoice.findChild<QLabel*>()->text(), QStringLiteral("Invoice not found."));
        QVERIFY(!invoice.findChild<QDialogButtonBox*>());
        ui::PurchaseOrderDetailDialog po(nullptr, 999);
        QCOMPARE(po.findChild<QLabel*>()->text(), QStringLiteral("Purchase order not found."));
        QVERIFY(!po.findChild<QDialogButtonBox*>());
        // No comment or notes: no such line.
        const qint64 sale
            = add_sale_row({ .invoice_no = "INV-1", .notes = "", .created_at = "2024-03-15 08:00:00" });
        // An empty string in notes counts as no comment, so no line reading just "Comment:"
        // appears.
        QVERIFY(!ui::InvoiceDetailDialog(nullptr, sale).comment_label());
        const qint64 order
            = add_purchase_order("PO-1", add_supplier("S"), "ordered", "2024-03-12 10:00:00", {});
        QVERIFY(!ui::PurchaseOrderDetailDialog(nullptr, order).notes_label());
    }

    void export_row_flow()
    {
        QTemporaryDir dir;
        // The angle brackets have to reach both files as plain text. Taken as markup, part of the
        // invoice number would vanish from the PDF.
        add_sale_row(
            { .invoice_no = "INV-<1>", .grand_total = 5, .created_at = "2024-03-15 08:00:00.000000" });
        ReportsWindow w(admin_);
        ReportTab* sales = w.tab(0);

        // Cancelled: nothing else happens.
        sales->export_pdf_button()->click();
        // No answer has been scripted, so the save dialog counts as cancelled. A single call means
        // that no message followed it.
        QCOMPARE(prompts().calls.size(), size_t(1));
        QCOMPARE(prompts().last().title, QStringLiteral("Save Report as PDF"));
        QCOMPARE(prompts().last().default_suffix, QStringLiteral("pdf"));
        QCOMPARE(prompts().proposed.last(), QStringLiteral("Sales_Report.pdf"));
        QCOMPARE(prompts().filters.last(), QStringLiteral("PDF Files (*.pdf)"));

        // Without extension: ".pdf" appended, the summary of the last run exported with the table.
        prompts().clear();
        prompts().answer(dir.filePath("today"));
        sales->export_pdf_button()->click();
        QCOMPARE(prompts().last().kind, QStringLiteral("information"));
        QCOMPARE(prompts().last().title, QStringLiteral("Exported"));
        QCOMPARE(prompts().last().text, QStringLiteral("Saved to:\n") + dir.filePath("today.pdf"));
        QProcess text;
        // The dash sends the text to standard output, from where it is read below.
        text.start("pdftotext", { dir.filePath("today.pdf"), "-" });
        // Also false if the program could not be started, so a missing tool fails here and not in
        // the text checks.
        QVERIFY(text.waitForFinished());
        const QString words = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY(words.contains("INV-<1>"));
        QVERIFY(words.contains("Sales: 1"));
        // Under the title: the store, the period of the last run and the time of export; every page numbered.
        QVERIFY(words.contains(get_store_name()));
        // Both ends are the same day because the Sales Report still has its opening range.
        QVERIFY(words.contains("From 2024-03-15 to 2024-03-15"));
        QVERIFY(words.contains("Exported: 2024-03-15 12:00"));
        QVERIFY(words.contains("Page 1 of 1"));
        // The chart of the run stands above the table, on the screen and in the PDF; a report without rows
        // shows none.
        QVERIFY(sales->chart_view() && !sales->chart_view()->isHidden());
        QCOMPARE(sales->chart().kind, ReportChart::Kind::Bars); // one day: by hour
        // The seeded sale has no items, so Top Products has no rows and therefore no chart.
        QVERIFY(w.tab(3)->chart_view()->isHidden());
        QProcess images;
        images.start("pdfimages", { "-list", dir.filePath("today.pdf") });
        QVERIFY(images.waitForFinished());
        // pdfimages prints two heading lines before its list, so three lines mean exactly one
        // picture, the chart.
        QCOMPARE(QString::fromUtf8(images.readAllStandardOutput()).trimmed().split('\n').size(), 3);

        // The workbook writes the amounts as numbers in the money format; the invoice stays text.
        prompts().clear();
        prompts().answer(dir.filePath("today.xlsx"));
        sales->export_xlsx_button()->click();
        QCOMPARE(prompts().last().title, QStringLiteral("Exported"));
        QProcess py;
        // Prefers the system interpreter and otherwise takes the one on the path. The script
        // prints one line per sheet row, with cells as type=value, followed by @format unless the
        // format is General, and joined by |.
        py.start(QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3",
            { "-c",
                "import sys, openpyxl\n"
                "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                "for r in ws.iter_rows(min_row=1, max_row=ws.max_row):\n"
                "    print('|'.join('' if c.value is None else type(c.value).__name__ + '=' + str(c.value) + "
                "('@' + c.number_format if c.number_format != 'General' else '') for c in r))\n",
                dir.filePath("today.xlsx") });
        QVERIFY(py.waitForFinished());
        const QStringList sheet = QString::fromUtf8(py.readAllStandardOutput()).split('\n');
        // Guards the fixed row numbers below and prints what the script returned if it is too
        // short.
        QVERIFY2(sheet.size() > 7, qPrintable(sheet.join('\n')));
        // section() picks one cell of a printed row. The layout is fixed: title in row 0, period
        // in 2, export time in 3, headings in 6 and the first data row in 7.
        QCOMPARE(sheet[0].section('|', 0, 0), QStringLiteral("str=Sales Report"));
        QCOMPARE(sheet[2].section('|', 0, 0), QStringLiteral("str=From 2024-03-15 to 2024-03-15"));
        QCOMPARE(sheet[3].section('|', 0, 0), QStringLiteral("str=Exported: 2024-03-15 12:00"));
        QCOMPARE(sheet[6].section('|', 0, 0), QStringLiteral("str=Invoice"));
        QCOMPARE(sheet[7].section('|', 0, 0), QStringLiteral("str=INV-<1>"));
        // A number cell holding 5, not the text "Rs. 5.00", so the sheet can calculate with it.
        // The currency comes from the cell's format alone, and openpyxl hands a whole amount back
        // as int.
        QCOMPARE(
            sheet[7].section('|', 5, 5), QStringLiteral("int=5@") + xlsx_money_format(get_currency_symbol()));

        // Profit & Loss proposes its own stem; an empty report is refused after the name, with no file.
        ReportTab* top = w.tab(3);
        QCOMPARE(top->model()->rowCount(), 0);
        prompts().clear();
        prompts().answer(dir.filePath("top.XLSX"));
        top->export_xlsx_button()->click();
        QCOMPARE(prompts().proposed.last(), QStringLiteral("Top_Products.xlsx"));
        QCOMPARE(prompts().of_kind("save_file").at(0).default_suffix, QStringLiteral("xlsx"));
        QCOMPARE(prompts().filters.last(), QStringLiteral("Excel Files (*.xlsx)"));
        // The save dialog and the notice. The rows are checked after the name has been chosen, and
        // before any file is created.
        QCOMPARE(prompts().calls.size(), size_t(2));
        QCOMPARE(prompts().last().title, QStringLiteral("Nothing to Export"));
        QCOMPARE(prompts().last().text, QStringLiteral("This report has no rows to export."));
        QVERIFY(!QFile::exists(dir.filePath("top.XLSX")));
        // The & of the caption becomes "and" in the file name, and spaces become underscores.
        w.tab(1)->export_pdf_button()->click(); // cancelled
        QCOMPARE(prompts().proposed.last(), QStringLiteral("Profit_and_Loss.pdf"));

        // A folder that does not exist: the failure is reported, nothing written.
        prompts().clear();
        // The folder "missing" is not created on the way, so the workbook cannot be written and
        // the export has to report it.
        prompts().answer(dir.filePath("missing/r.xlsx"));
        sales->export_xlsx_button()->click();
        QCOMPARE(prompts().last().kind, QStringLiteral("critical"));
        QCOMPARE(prompts().last().title, QStringLiteral("Export Failed"));
        QVERIFY(prompts().last().text.startsWith("Could not save Excel file:\n"));
        // Only the two successful exports left a file; the cancelled, refused and failed ones
        // added nothing.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({ "today.pdf", "today.xlsx" }));
    }

    // A long export runs under a progress dialog whose Cancel stops it: no file, no message.
    void cancelled_pdf_export_leaves_no_file()
    {
        QTemporaryDir dir;
        TableData d;
        d.headers = QStringList({ "Product", "Qty Sold" });
        // Enough rows to keep the export busy over many pages, so that there is work left to
        // cancel.
        for (int r = 0; r < 3000; ++r)
            d.rows.push_back({ QStringLiteral("Product %1").arg(r), QStringLiteral("1") });
        QWidget parent;
        prompts().answer(dir.filePath("long.pdf"));
        bool cancelled = false;
        // Queued before the export starts, because the call below returns only when the export has
        // ended. The timer fires as soon as the export lets events through, and finds the progress
        // dialog by its object name among the children of parent.
        QTimer::singleShot(0, &parent, [&] {
            if (auto* pd = parent.findChild<QProgressDialog*>(QStringLiteral("workProgress"))) {
                pd->cancel();
                cancelled = true;
            }
        });
        ui::export_report_to_pdf(&parent, text_table(d), "Top Products", {}, {}, "Top_Products.pdf");
        // Makes sure that Cancel was really pressed; without this, an export that ended for
        // another reason could pass the checks below.
        QVERIFY(cancelled);
        QCOMPARE(prompts().calls.size(), size_t(1)); // the save dialog only
        // Hidden files are listed too, so a temporary file left behind under a dotted name would
        // also fail the test.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

private:
    User admin_;
};

QTEST_MAIN(TestReportsWindow)
#include "test_reports_window.moc"
