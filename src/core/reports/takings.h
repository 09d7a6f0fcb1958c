#pragma once

#include "core/reports/report_tables.h"
#include "core/shifts/shifts.h"

#include <QDate>
#include <memory>
#include <vector>

namespace pos {

// ---- Takings by Tender: per local calendar day of the range, the money taken by tender and refunded.
// Cash is what stayed in the drawer: cash tendered less the change handed back (change leaves the drawer
// whatever the tender). Days with neither a sale nor a refund are left out; oldest day first.
struct TakingsDayRow {
    QDate day;
    qint64 sales = 0;
    double cash = 0;
    double card = 0;
    double other = 0;
    double total = 0; // cash + card + other
    double refunds = 0;
    double net = 0; // total - refunds
};
struct TakingsReport {
    std::vector<TakingsDayRow> rows;
    TakingsDayRow totals; // summed over the rows (no day)
    QString summary() const;
};
TakingsReport run_takings_by_tender(const QDate& start, const QDate& end);

QStringList takings_headers();
ReportTable takings_table(std::shared_ptr<const TakingsReport> report);

// ---- Shifts: newest first; each row keeps its shift id.
QStringList shifts_headers();
ReportTable shifts_table(std::shared_ptr<const std::vector<ShiftListRow>> rows);

} // namespace pos
