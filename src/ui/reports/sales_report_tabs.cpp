/*
 * Sets up the five sales tabs and fills them. A constructor stacks the controls; run() reads the
 * data for bounds(), wraps the result in a shared pointer and passes it to a table builder, so
 * that cells can be formatted later from the same rows. The query comes before anything on screen
 * is touched, so when it throws the last results stay.
 */
#include "ui/reports/invoice_detail_dialog.h"
#include "ui/reports/report_tabs.h"

#include "ui/common/prompts.h"
#include "ui/common/run_action.h"
#include "ui/common/text_table_model.h"

#include <QDateEdit>
#include <QTableView>

namespace pos::ui {

// An id of 0 or below stands for a row with no sale behind it, and the click does nothing. The
// dialog is built inside the action, so an error while it opens is covered by this message too.
void open_invoice_detail(QWidget* parent, qint64 sale_id)
{
    if (sale_id <= 0) return;
    run_action(parent, QStringLiteral("Could not open the invoice: "), [&] {
        InvoiceDetailDialog dialog(parent, sale_id);
        prompts().exec_dialog(&dialog);
    });
}

SalesReportTab::SalesReportTab(QWidget* parent)
    : ReportTab(QStringLiteral("Sales Report"), daily_sales_headers(), parent)
{
    // Opens on today alone, where the other sales tabs start 30 days back.
    add_date_range(0);
    add_summary();
    add_hint(QStringLiteral("Click an invoice row to view the full invoice."));
    _add_export_row(true);
    add_chart();
    add_table(0, { 3, 4, 5 });
    // The sale is found by the id the model keeps for the row, not by the row's position. The
    // connection has to come after add_table, which creates the view.
    connect(view(), &QTableView::clicked, this,
        [this](const QModelIndex& index) { open_invoice_detail(this, model()->row_id(index.row())); });
}

void SalesReportTab::run()
{
    auto report = std::make_shared<const DailySalesReport>(run_daily_sales(bounds()));
    show_table(daily_sales_table(report));
    set_summary(report->summary());
    // The dates are read straight from the edits, which is possible only because the constructor
    // added a date range.
    set_chart(sales_chart(*report, range_.start->date(), range_.end->date()));
}

TopProductsTab::TopProductsTab(QWidget* parent)
    : ReportTab(QStringLiteral("Top Products"), top_products_headers(), parent)
{
    add_date_range(30);
    _add_export_row(false);
    add_chart();
    add_table(0, { 1, 2, 3 });
}

void TopProductsTab::run()
{
    auto rows = std::make_shared<const std::vector<TopProductRow>>(run_top_products(bounds()));
    show_table(top_products_table(rows));
    set_chart(top_products_chart(*rows));
}

// The sales must cover the dates in this tab's edits: show_table labels the result with those
// dates and does not check them against the rows. From there on it ends as run() does.
void TopProductsTab::show_product_sales(const std::vector<ProductSalesRow>& sales)
{
    auto rows = std::make_shared<const std::vector<TopProductRow>>(top_products_from(sales));
    show_table(top_products_table(rows));
    set_chart(top_products_chart(*rows));
}

SalesByCashierTab::SalesByCashierTab(QWidget* parent)
    : ReportTab(QStringLiteral("Sales by Cashier"), sales_by_cashier_headers(), parent)
{
    add_date_range(30);
    _add_export_row(false);
    add_table(0, { 1, 2 });
}

void SalesByCashierTab::run()
{
    // There is no summary or chart on this tab, so the table is all that a run replaces.
    show_table(sales_by_cashier_table(
        std::make_shared<const std::vector<SalesGroupRow>>(run_sales_by_cashier(bounds()))));
}

SalesByCustomerTab::SalesByCustomerTab(QWidget* parent)
    : ReportTab(QStringLiteral("Sales by Customer"), sales_by_customer_headers(), parent)
{
    add_date_range(30);
    _add_export_row(false);
    add_table(0, { 1, 2 });
}

void SalesByCustomerTab::run()
{
    show_table(sales_by_customer_table(
        std::make_shared<const std::vector<SalesGroupRow>>(run_sales_by_customer(bounds()))));
}

SalesReturnsTab::SalesReturnsTab(QWidget* parent)
    : ReportTab(QStringLiteral("Sales Returns"), sales_returns_headers(), parent)
{
    add_date_range(30);
    add_summary();
    _add_export_row(true);
    add_table(1, { 2, 3 });
    // Rows of returns without a sale keep no id and open nothing.
    connect(view(), &QTableView::clicked, this,
        [this](const QModelIndex& index) { open_invoice_detail(this, model()->row_id(index.row())); });
}

void SalesReturnsTab::run()
{
    auto report = std::make_shared<const SalesReturnsReport>(run_sales_returns(bounds()));
    show_table(sales_returns_table(report));
    set_summary(report->summary());
}

} // namespace pos::ui
