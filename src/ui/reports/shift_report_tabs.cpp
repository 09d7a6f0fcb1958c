/*
 * Fills the takings and shifts tabs in the way of the other reports: the constructor stacks the
 * controls, and run() queries first and replaces the table after. Takings pass the two dates on as
 * they are, while shifts use the bounds made from them.
 */
#include "ui/reports/shift_report_tabs.h"

#include "core/reports/takings.h"
#include "ui/common/text_table_model.h"
#include "ui/reports/z_report_dialog.h"

#include <QDateEdit>
#include <QTableView>

namespace pos::ui {

TakingsByTenderTab::TakingsByTenderTab(QWidget* parent)
    : ReportTab(QStringLiteral("Takings by Tender"), takings_headers(), parent)
{
    add_date_range(30);
    add_summary(true);
    _add_export_row(true);
    add_table(0, { 1, 2, 3, 4, 5, 6, 7 });
}

void TakingsByTenderTab::run()
{
    auto report = std::make_shared<const TakingsReport>(
        run_takings_by_tender(range_.start->date(), range_.end->date()));
    show_table(takings_table(report));
    set_summary(report->summary());
}

ShiftsTab::ShiftsTab(QWidget* parent)
    : ReportTab(QStringLiteral("Shifts"), shifts_headers(), parent)
{
    add_date_range(30);
    add_hint(QStringLiteral("Double-click a closed shift to view its Z report."));
    _add_export_row(false);
    add_table(1, { 0, 4, 5, 6, 7, 8 });
    // Must follow add_table, which creates the view and gives column 0 a width of 170.
    view()->setColumnWidth(0, 70); // a shift number
    connect(view(), &QTableView::doubleClicked, this,
        [this](const QModelIndex& index) { open_z_report(this, model()->row_id(index.row())); });
}

void ShiftsTab::run()
{
    const ReportBounds b = bounds();
    show_table(shifts_table(std::make_shared<const std::vector<ShiftListRow>>(list_shifts(b.from, b.to))));
}

} // namespace pos::ui
