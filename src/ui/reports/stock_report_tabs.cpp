/*
 * Sets up and fills the profit, stock, purchase and expense tabs. Their run() functions read first
 * and then replace table and summary, so a failed query leaves the last results standing. Two tabs
 * differ in their controls: inventory has a Refresh button instead of dates, and expenses add a
 * category filter to the date row.
 */
#include "ui/reports/purchase_order_detail_dialog.h"
#include "ui/reports/report_tabs.h"

#include "ui/common/prompts.h"
#include "ui/common/run_action.h"
#include "ui/common/text_table_model.h"
#include "ui/common/tones.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace pos::ui {

// Rows without an order carry an id of 0 or below and open nothing.
void open_purchase_order_detail(QWidget* parent, qint64 po_id)
{
    if (po_id <= 0) return;
    run_action(parent, QStringLiteral("Could not open the purchase order: "), [&] {
        PurchaseOrderDetailDialog dialog(parent, po_id);
        prompts().exec_dialog(&dialog);
    });
}

ProfitLossTab::ProfitLossTab(QWidget* parent)
    : ReportTab(QStringLiteral("Profit and Loss"), profit_loss_headers(), parent)
{
    add_date_range(30);
    add_summary(true);
    // The label exists only once add_summary has run.
    summary_label()->setStyleSheet(QStringLiteral("font-size: 11pt; padding: 8px 0;"));
    add_hint(QStringLiteral("COGS uses each product's current cost price — if costs changed recently, older "
                            "sales are approximated at today's cost."));
    _add_export_row(true);
    add_table(0, { 1, 2, 3, 4 });
}

void ProfitLossTab::run()
{
    auto report = std::make_shared<const ProfitLossReport>(run_profit_loss(bounds()));
    show_table(profit_loss_table(report));
    set_summary(report->summary());
}

// Ends as run() does, but hands run_profit_loss the product sales already read. They must cover
// the same dates as bounds(), since both go into one report.
void ProfitLossTab::run_with(const std::vector<ProductSalesRow>& sales)
{
    auto report = std::make_shared<const ProfitLossReport>(run_profit_loss(bounds(), sales));
    show_table(profit_loss_table(report));
    set_summary(report->summary());
}

// With no date row, range_.start stays null, so the period of the export is empty and Refresh
// takes the place of Run.
InventoryValuationTab::InventoryValuationTab(QWidget* parent)
    : ReportTab(QStringLiteral("Inventory Valuation"), inventory_headers(), parent)
{
    auto* row = new QHBoxLayout;
    refresh_ = make_button(QStringLiteral("Refresh"), Tone::Secondary, this);
    row->addWidget(refresh_);
    row->addStretch(1);
    layout_->addLayout(row);
    connect(refresh_, &QPushButton::clicked, this, [this] { rerun(); });
    add_summary();
    _add_export_row(true);
    add_table(1, { 2, 3, 4 });
}

void InventoryValuationTab::run()
{
    auto report = std::make_shared<const InventoryReport>(run_inventory_report());
    show_table(inventory_table(report));
    set_summary(report->summary());
}

PurchaseReportTab::PurchaseReportTab(QWidget* parent)
    : ReportTab(QStringLiteral("Purchase Report"), purchase_report_headers(), parent)
{
    add_date_range(30);
    add_summary();
    add_hint(QStringLiteral("Click a PO row to view its full detail."));
    _add_export_row(true);
    add_table(1, { 4, 5 });
    // Needs the view that add_table has just created; the row's id leads to the order.
    connect(view(), &QTableView::clicked, this,
        [this](const QModelIndex& index) { open_purchase_order_detail(this, model()->row_id(index.row())); });
}

void PurchaseReportTab::run()
{
    auto report = std::make_shared<const PurchaseReport>(run_purchase_report(bounds()));
    show_table(purchase_report_table(report));
    set_summary(report->summary());
}

PurchaseReturnsTab::PurchaseReturnsTab(QWidget* parent)
    : ReportTab(QStringLiteral("Purchase Returns"), purchase_returns_headers(), parent)
{
    add_date_range(30);
    add_summary();
    _add_export_row(true);
    add_table(1, { 2, 3, 4 });
}

void PurchaseReturnsTab::run()
{
    auto report = std::make_shared<const PurchaseReturnsReport>(run_purchase_returns(bounds()));
    show_table(purchase_returns_table(report));
    set_summary(report->summary());
}

ExpensesTab::ExpensesTab(QWidget* parent)
    : ReportTab(QStringLiteral("Expenses Report"), expenses_headers(), parent)
{
    add_date_range(30);
    // "From:", start, "Category:", drop-down, "To:", end, "Run".
    category_ = new QComboBox(this);
    // The invalid QVariant marks the choice of all categories; run() turns it into an empty
    // filter.
    category_->addItem(QStringLiteral("(All Categories)"), QVariant());
    // Read once: a category added later is offered when the screen is opened again.
    try {
        // A failure must not stop the tab from being built: the choices read so far stay, and
        // ReportsWindow picks up build_error_ for its message.
        for (const ExpenseCategoryChoice& c : report_expense_categories())
            category_->addItem(c.name, c.id);
    } catch (...) {
        build_error_ = current_error_text();
    }
    // If the start edit is item 1 of the row, the label goes to 2 and the drop-down to 3, and what
    // stood there moves to the right.
    const int after_start = range_.row->indexOf(range_.start) + 1;
    range_.row->insertWidget(after_start, make_plain_label(QStringLiteral("Category:"), this));
    range_.row->insertWidget(after_start + 1, category_);
    // Connected after the items are in: the first item added to an empty box changes its current
    // index, which would run the report while the tab is still being built.
    connect(category_, &QComboBox::currentIndexChanged, this, [this] { rerun(); });
    add_summary();
    _add_export_row(true);
    add_table(2, { 4 });
}

void ExpensesTab::run()
{
    const QVariant chosen = category_->currentData();
    std::optional<qint64> category;
    // The category stays empty for "(All Categories)", whose data is invalid; another entry passes
    // on its id.
    if (chosen.isValid() && !chosen.isNull()) category = chosen.toLongLong();
    auto report = std::make_shared<const ExpensesReport>(run_expenses_report(bounds(), category));
    show_table(expenses_table(report));
    // The summary is given the name shown in the box, so its text can say which category the
    // figures are for.
    set_summary(report->summary(category_->currentText()));
}

} // namespace pos::ui
