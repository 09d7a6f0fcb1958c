// The Reports screen on each of its tabs, both detail dialogs, and the first page of an exported PDF.
#include "demo_reports.h"
#include "registry.h"

#include "core/db/database.h"
#include "services/report_export.h"
#include "ui/common/text_table_model.h"
#include "ui/reports/invoice_detail_dialog.h"
#include "ui/reports/purchase_order_detail_dialog.h"
#include "ui/reports/report_tab.h"
#include "ui/reports/reports_window.h"

#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>

using namespace pos;

namespace {

// Puts "reports_" before the name, so "01_sales_report" becomes "reports_01_sales_report". The
// index is captured by value because the function runs after this one has returned.
shots::Shot report_tab(const char* name, int index)
{
    return { QStringLiteral("reports_%1").arg(QLatin1String(name)), { 1280, 760 },
        [index](const shots::DemoData& demo) -> QWidget* {
            // The demo data goes in before the window is built, so the reports have rows to load.
            shots::seed_demo_reports(demo);
            auto* w = new ui::ReportsWindow(demo.admin);
            w->tabs()->setCurrentIndex(index);
            return w;
        } };
}

// The Profit and Loss report exported as it would be from the screen, its first page rendered by pdftoppm.
QWidget* exported_pdf_page(const shots::DemoData& demo)
{
    shots::seed_demo_reports(demo);
    // A local window that is never shown: it only supplies the report's contents and is destroyed
    // on return.
    ui::ReportsWindow w(demo.admin);
    ui::ReportTab* tab = w.tab(1); // a summary and a long table
    // The directory and the files in it are deleted when this goes out of scope, so the page has
    // to be read into memory before the function returns.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    // Title, summary and rows are all taken from the tab itself, so the PDF carries what the
    // screen holds.
    write_report_pdf(pdf, tab->export_title(), tab->summary_label()->text(), get_table_data(*tab->model()));
    // execute waits for the tool to end, so the picture is complete before it is read. Page 1
    // alone is rendered, and -singlefile keeps the page number out of the name, giving page.png. A
    // height of -1 keeps the proportions: an A4 page 620 px wide comes out at 620 × 297 / 210,
    // about 877 px, the size of the shot.
    QProcess::execute(QStringLiteral("pdftoppm"),
        { QStringLiteral("-png"), QStringLiteral("-scale-to-x"), QStringLiteral("620"),
            QStringLiteral("-scale-to-y"), QStringLiteral("-1"), QStringLiteral("-f"), QStringLiteral("1"),
            QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
            dir.filePath(QStringLiteral("page")) });
    auto* label = new QLabel;
    label->setPixmap(QPixmap::fromImage(QImage(dir.filePath(QStringLiteral("page.png")))));
    return label;
}

// The number in each name is the tab index plus one, so inserting or moving a tab means changing
// both.
const shots::Registration registration {
    report_tab("01_sales_report", 0),
    report_tab("02_profit_loss", 1),
    report_tab("03_inventory_valuation", 2),
    report_tab("04_top_products", 3),
    report_tab("05_sales_by_cashier", 4),
    report_tab("06_sales_by_customer", 5),
    report_tab("07_sales_returns", 6),
    report_tab("08_purchase_report", 7),
    report_tab("09_purchase_returns", 8),
    report_tab("10_expenses", 9),
    { QStringLiteral("reports_invoice_detail_dialog"), { 480, 560 },
        [](const shots::DemoData& demo) -> QWidget* {
            return new ui::InvoiceDetailDialog(nullptr, shots::seed_demo_reports(demo).sale_id);
        } },
    // A sale paid in part by cash, in part by card: both payment rows show.
    { QStringLiteral("reports_invoice_detail_split_payment"), { 480, 560 },
        [](const shots::DemoData& demo) -> QWidget* {
            shots::seed_demo_reports(demo);
            Session s = get_session();
            // Grouping keeps only sales with more than one payment row, and the highest id wins.
            // With payments for sales 7, 7, 9, 12 and 12, the groups 7 and 12 remain and 12 is
            // shown.
            const qint64 split = s.scalar(QStringLiteral("SELECT sale_id FROM payments GROUP BY sale_id "
                                                         "HAVING COUNT(*) > 1 ORDER BY sale_id DESC LIMIT 1"))
                                     .toLongLong();
            s.close();
            return new ui::InvoiceDetailDialog(nullptr, split);
        } },
    { QStringLiteral("reports_purchase_order_detail_dialog"), { 480, 480 },
        [](const shots::DemoData& demo) -> QWidget* {
            return new ui::PurchaseOrderDetailDialog(nullptr, shots::seed_demo_reports(demo).po_id);
        } },
    { QStringLiteral("reports_pdf_page"), { 620, 877 }, exported_pdf_page },
};

} // namespace
