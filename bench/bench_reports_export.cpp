// Report exports from the report tables the screen shows (texts formatted on demand, numbers of the money
// and count columns): the Sales Report of 1,000,000 rows (3 years of a busy till) to XLSX, streamed from
// the table through a scratch file, and Top Products of 100,000 rows to XLSX and to a PDF painted page by
// page, each beside the bare read of the same rows' texts; and the charts of a year of days. Run one
// benchmark per process (--benchmark_filter) to read its peak memory (POS_BENCH_SMOKE=1: small sizes).
#include "core/app/app_paths.h"
#include "core/app/currency.h"
#include "core/db/database.h"
#include "core/db/datetime.h"
#include "core/reports/report_charts.h"
#include "services/report_export.h"
#include "support/bench_util.h"
#include "support/reports_gen.h"
#include "ui/reports/report_chart.h"

#include <QApplication>
#include <QChart>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace pos;

namespace {

const QDateTime START(QDate(2024, 1, 1), QTime(8, 0), QTimeZone::utc());

std::shared_ptr<const DailySalesReport> sales(int rows, int per_day)
{
    auto report = std::make_shared<DailySalesReport>();
    report->rows.reserve(size_t(rows));
    // As the report reads them: one text per cashier, shared by that cashier's rows.
    QStringList cashiers;
    for (int c = 0; c < 10; ++c)
        cashiers << QStringLiteral("Cashier %1").arg(c);
    for (int r = 0; r < rows; ++r) {
        DailySaleRow row;
        row.id = r + 1;
        row.invoice_no = QStringLiteral("INV-2024%1").arg(r, 8, 10, QLatin1Char('0'));
        row.cashier = cashiers.at(r % 10);
        row.created_at = DbTime::from_moment(START.addDays(r / per_day).addSecs((r % per_day) * 30));
        row.subtotal = 100 + (r % 977) * 1.37;
        row.tax = row.subtotal * 0.1;
        row.total = row.subtotal + row.tax;
        report->rows.push_back(std::move(row));
    }
    return report;
}

QTemporaryDir& out_dir()
{
    static QTemporaryDir dir;
    return dir;
}

const ReportDocument DOC { QStringLiteral("Sales Report"),
    { QStringLiteral("Corner Market"), QStringLiteral("From 2024-01-01 to 2026-12-31"),
        QStringLiteral("Exported: 2027-01-02 12:00") },
    QStringLiteral("Sales: 1000000   Total: Rs. 1.00"), {} };

void BM_SalesTexts(benchmark::State& state)
{
    const ReportTable t = daily_sales_table(sales(int(state.range(0)), 900));
    for (auto _ : state)
        bench::read_report_texts(t);
}

void BM_ExportXlsx(benchmark::State& state)
{
    const ReportTable t = daily_sales_table(sales(int(state.range(0)), 900));
    const QString path = out_dir().filePath(QStringLiteral("bench.xlsx"));
    for (auto _ : state)
        write_report_xlsx(path, DOC, t);
    state.counters["MB"] = double(QFileInfo(path).size()) / 1e6;
}

// The screen's path end to end: the Sales Report of three years read from a generated pos.db (1,000,000
// sales, the file bench_reports uses), then its workbook; and the read alone.
std::shared_ptr<const DailySalesReport> read_three_years()
{
    return std::make_shared<const DailySalesReport>(
        run_daily_sales(report_bounds(bench::REPORTS_LAST_DAY.addYears(-3), bench::REPORTS_LAST_DAY)));
}

void BM_SalesFromDatabase(benchmark::State& state)
{
    bench::use_app_dir(bench::reports_database().dir);
    qint64 rows = 0;
    for (auto _ : state)
        rows = qint64(read_three_years()->rows.size());
    state.counters["rows"] = double(rows);
}

void BM_ExportXlsxFromDatabase(benchmark::State& state)
{
    bench::use_app_dir(bench::reports_database().dir);
    const QString path = out_dir().filePath(QStringLiteral("from-db.xlsx"));
    qint64 rows = 0;
    for (auto _ : state) {
        const auto report = read_three_years();
        rows = qint64(report->rows.size());
        write_report_xlsx(path, DOC, daily_sales_table(report));
    }
    state.counters["rows"] = double(rows);
}

// Another report's workbook: Top Products (texts, quantities, money and counts).
void BM_ExportXlsxProducts(benchmark::State& state)
{
    const ReportTable t = top_products_table(bench::top_product_rows(int(state.range(0))));
    const QString path = out_dir().filePath(QStringLiteral("products.xlsx"));
    for (auto _ : state)
        write_report_xlsx(path, DOC, t);
}

void BM_ProductTexts(benchmark::State& state)
{
    const ReportTable t = top_products_table(bench::top_product_rows(int(state.range(0))));
    for (auto _ : state)
        bench::read_report_texts(t);
}

// A year of days: the figures from the rows already read, and the chart built from them.
void BM_SalesChartYear(benchmark::State& state)
{
    const auto report = sales(int(state.range(0)), std::max(1, int(state.range(0)) / 365));
    const QDate first = START.date();
    for (auto _ : state) {
        const ReportChart figures = sales_chart(*report, first, first.addDays(364));
        std::unique_ptr<QChart> chart(ui::make_chart(figures, true));
        benchmark::DoNotOptimize(chart.get());
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool smoke = bench::smoke_run();
    // A prepared application folder: the money format reads its currency symbol from pos.db once.
    QTemporaryDir app_dir;
    set_app_dir_for_tests(app_dir.path());
    bench::prepare_silently();
    const int xlsx_rows = smoke ? 2000 : 1000000;
    const int product_rows = smoke ? 300 : 100000;
    const int repetitions = smoke ? 1 : 3;
    for (auto* b : { benchmark::RegisterBenchmark("BM_SalesTexts", BM_SalesTexts)->Arg(xlsx_rows),
             benchmark::RegisterBenchmark("BM_ExportXlsx", BM_ExportXlsx)->Arg(xlsx_rows),
             benchmark::RegisterBenchmark("BM_SalesFromDatabase", BM_SalesFromDatabase),
             benchmark::RegisterBenchmark("BM_ExportXlsxFromDatabase", BM_ExportXlsxFromDatabase),
             benchmark::RegisterBenchmark("BM_ProductTexts", BM_ProductTexts)->Arg(product_rows),
             benchmark::RegisterBenchmark("BM_ExportXlsxProducts", BM_ExportXlsxProducts)->Arg(product_rows),
             benchmark::RegisterBenchmark("BM_SalesChartYear", BM_SalesChartYear)
                 ->Arg(smoke ? 365 : 36500) }) {
        b->Unit(benchmark::kMillisecond)->Iterations(1);
        if (!smoke) b->Repetitions(repetitions)->ReportAggregatesOnly(true);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak memory (max RSS): %.1f MB\n", double(usage.ru_maxrss) / 1024.0);
    close_all_connections();
    set_app_dir_for_tests(QString());
    return 0;
}
