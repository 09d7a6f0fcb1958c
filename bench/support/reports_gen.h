#pragma once

#include "core/reports/report_tables.h"

#include <QDate>
#include <QString>
#include <memory>
#include <vector>

namespace pos::bench {

// The size of a generated store history for the report benchmarks.
struct ReportsStoreSize {
    int products = 100000;
    int sales = 1000000; // one to seven lines each, four on average
    int purchase_orders = 20000; // one to nine lines each
    int returns = 50000;
    int purchase_returns = 10000;
    int expenses = 20000;
};

// The last day of every generated history: its sales run over the three years up to this day's end.
inline const QDate REPORTS_LAST_DAY(2025, 12, 31);

// Writes a prepared pos.db of a shop's three years into `dir` through the sqlite3 C API in one
// transaction: products (2% inactive), ten cashiers, a fifth of the sales under one of 5,000 customer
// names and the rest as walk-ins, paid sales evenly spread in time with their lines, sales returns of sold
// lines, suppliers, purchase orders of every status with their lines, purchase returns and expenses in
// twelve categories. Payments and ledger rows are left out: no report reads them. Reuses the file made
// earlier for the same size. Returns the database's path.
QString make_reports_database(const QString& dir, const ReportsStoreSize& size);
// The generated shop kept beside the benchmark programs, in the build folder (a small one in a smoke run),
// made on first use: its folder and the database's path.
struct ReportsDatabase {
    QString dir;
    QString path;
};
ReportsDatabase reports_database();

// Top Products rows of generated names, falling quantities and rising revenues.
std::shared_ptr<const std::vector<TopProductRow>> top_product_rows(int rows);
// The bare read of a report: every text of the table, as a view or an export formats it, nothing kept.
void read_report_texts(const ReportTable& t);

} // namespace pos::bench
