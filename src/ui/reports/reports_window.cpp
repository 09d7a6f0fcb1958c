/*
 * Builds the reports screen: creates the tabs, fills them once and gathers the first failure into
 * a single message. Profit and loss and top products are fed from one product sales query made up
 * front, while the other tabs query for themselves. A tab whose report fails still gets its place,
 * so its controls can be used to try again.
 */
#include "ui/reports/reports_window.h"

#include "ui/common/prompts.h"
#include "ui/common/run_action.h"
#include "ui/common/tones.h"
#include "ui/reports/report_tabs.h"
#include "ui/reports/shift_report_tabs.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>
#include <optional>

namespace pos::ui {

ReportsWindow::ReportsWindow(const User& user, QWidget* parent)
    : QWidget(parent)
    , user_(user)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(make_title(QStringLiteral("Reports"), this));
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_, 1);

    // The order here is the order on screen and the index that tab() takes. The widgets have no
    // parent yet; addTab gives them one.
    const std::pair<const char*, ReportTab*> tabs[] = {
        { "Sales Report", new SalesReportTab },
        { "Profit & Loss", new ProfitLossTab },
        { "Inventory Valuation", new InventoryValuationTab },
        { "Top Products", new TopProductsTab },
        { "Sales by Cashier", new SalesByCashierTab },
        { "Sales by Customer", new SalesByCustomerTab },
        { "Sales Returns", new SalesReturnsTab },
        { "Purchase Report", new PurchaseReportTab },
        { "Purchase Returns", new PurchaseReturnsTab },
        { "Expenses", new ExpensesTab },
        { "Takings by Tender", new TakingsByTenderTab },
        { "Shifts", new ShiftsTab },
    };
    // Every report runs once; the first failure is shown once, not once per tab.
    QString first_error;
    // Top Products and the profit and loss open on the same days and share their one heavy query.
    auto* profit_loss = static_cast<ProfitLossTab*>(tabs[1].second);
    // The casts are unchecked and go by position, so places 1 and 3 must hold these two classes.
    auto* top_products = static_cast<TopProductsTab*>(tabs[3].second);
    std::optional<std::vector<ProductSalesRow>> product_sales;
    // If the shared query fails, product_sales stays empty and both tabs fall back on their own
    // run() in the loop.
    try {
        product_sales = run_product_sales(profit_loss->current_bounds());
    } catch (...) {
        first_error = current_error_text();
    }
    for (const auto& [caption, tab] : tabs) {
        // Qt would take a bare & in a tab caption as the mark of a shortcut key.
        tabs_->addTab(tab, escape_mnemonic(QString::fromUtf8(caption)));
        tabs_list_.push_back(tab);
        if (!tab->build_error().isEmpty() && first_error.isEmpty()) first_error = tab->build_error();
        try {
            if (tab == profit_loss && product_sales)
                profit_loss->run_with(*product_sales);
            else if (tab == top_products && product_sales)
                top_products->show_product_sales(*product_sales);
            else
                tab->run();
        } catch (...) {
            if (first_error.isEmpty()) first_error = current_error_text();
        }
    }
    if (!first_error.isEmpty())
        prompts().critical(
            this, QStringLiteral("Error"), QStringLiteral("Could not run report: ") + first_error);
}

// An index out of range gives nullptr: with 12 tabs, both -1 and 12 do.
ReportTab* ReportsWindow::tab(int index) const
{
    return index >= 0 && index < int(tabs_list_.size()) ? tabs_list_[size_t(index)] : nullptr;
}

} // namespace pos::ui
