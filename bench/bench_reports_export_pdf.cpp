// PDF exports of long reports from the report tables the screen shows: Top Products of 100,000 rows and
// Inventory Valuation of 98,000 rows, each beside the bare read of the same rows' texts; and, for the cost
// of cells that wrap, an Expenses Report of 100,000 rows whose every note takes several lines. Every export
// reports its total time, the time until its first page was painted ("Page 1" from the progress hook)
// and the process's peak memory while it ran (POS_BENCH_SMOKE=1: small sizes). With POS_BENCH_KEEP_DIR
// set, the last PDF of each report is kept in that folder for a look.
#include "core/app/app_paths.h"
#include "core/db/database.h"
#include "services/report_export.h"
#include "support/bench_util.h"
#include "support/reports_gen.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace pos;

namespace {

std::shared_ptr<const InventoryReport> inventory(int rows)
{
    static const char* const names[] = { "Arabica Coffee Beans 1kg", "Green Tea", "Dark Chocolate 70% 100 g",
        "Whole Milk 1 L", "Sparkling Water 6 x 1.5 L", "Basmati Rice Premium 5 kg Bag" };
    auto out = std::make_shared<InventoryReport>();
    out->rows.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r) {
        InventoryRow row;
        row.sku = QStringLiteral("SKU-%1").arg(r, 6, 10, QLatin1Char('0'));
        row.name = QStringLiteral("%1 #%2").arg(QLatin1String(names[r % 6])).arg(r);
        row.stock_qty = (r % 250) + (r % 4) * 0.25;
        row.cost_price = 0.5 + (r % 991) * 0.73;
        row.value = row.stock_qty * row.cost_price;
        out->total += row.value;
        out->rows.push_back(std::move(row));
    }
    return out;
}

std::shared_ptr<const ExpensesReport> expenses(int rows)
{
    auto out = std::make_shared<ExpensesReport>();
    out->rows.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r) {
        ExpenseRow row;
        row.id = r + 1;
        row.expense_date = QDate(2026, 1 + r % 12, 1 + r % 28);
        row.category_name = QStringLiteral("Maintenance");
        row.description = QStringLiteral("Window cleaning, front and back #%1").arg(r);
        row.payment_method = QStringLiteral("cash");
        row.amount = 10 + (r % 500) * 1.5;
        row.notes = QStringLiteral("Paid to the usual contractor after the second visit; receipt kept in the "
                                   "blue folder behind the counter, copy sent to the accountant (%1).")
                        .arg(r);
        out->total += row.amount;
        out->rows.push_back(std::move(row));
    }
    return out;
}

const ReportDocument DOC { QStringLiteral("Top Products"),
    { QStringLiteral("Corner Market"), QStringLiteral("From 2024-01-01 to 2026-12-31"),
        QStringLiteral("Exported: 2027-01-02 12:00") },
    QString(), {} };

// The peak resident memory is measured from here on (Linux: the high-water mark is reset to the current
// size).
void reset_peak_memory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

void export_pdf(benchmark::State& state, const ReportTable& t, const ReportDocument& doc, const char* name)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".pdf"));
    qint64 pages = 0;
    double first_page_ms = 0;
    double peak_mb = 0;
    double before_mb = 0;
    for (auto _ : state) {
        reset_peak_memory();
        before_mb = double(bench::status_kb("VmRSS:")) / 1024.0;
        QElapsedTimer timer;
        timer.start();
        write_report_pdf(path, doc, t, [&](qint64 done, qint64, const QString& what) {
            if (!what.startsWith(QLatin1String("Page"))) return;
            pages = done;
            if (done == 1) first_page_ms = double(timer.nsecsElapsed()) / 1e6;
        });
        peak_mb = bench::peak_rss_mb();
    }
    state.counters["pages"] = double(pages);
    state.counters["first_page_ms"] = first_page_ms;
    state.counters["peak_MB"] = peak_mb;
    state.counters["added_MB"] = peak_mb - before_mb;
    const QString keep = qEnvironmentVariable("POS_BENCH_KEEP_DIR");
    if (!keep.isEmpty()) {
        const QString kept = QDir(keep).filePath(QFileInfo(path).fileName());
        QFile::remove(kept);
        QFile::copy(path, kept);
    }
}

void BM_TopProductsTexts(benchmark::State& state)
{
    const ReportTable t = top_products_table(bench::top_product_rows(int(state.range(0))));
    for (auto _ : state)
        bench::read_report_texts(t);
}

void BM_TopProductsPdf(benchmark::State& state)
{
    export_pdf(state, top_products_table(bench::top_product_rows(int(state.range(0)))), DOC, "top_products");
}

void BM_InventoryTexts(benchmark::State& state)
{
    const ReportTable t = inventory_table(inventory(int(state.range(0))));
    for (auto _ : state)
        bench::read_report_texts(t);
}

void BM_InventoryPdf(benchmark::State& state)
{
    const auto report = inventory(int(state.range(0)));
    ReportDocument doc = DOC;
    doc.title = QStringLiteral("Inventory Valuation");
    doc.heading.removeAt(1); // no period
    doc.summary = report->summary();
    export_pdf(state, inventory_table(report), doc, "inventory_valuation");
}

void BM_WrappedNotesTexts(benchmark::State& state)
{
    const ReportTable t = expenses_table(expenses(int(state.range(0))));
    for (auto _ : state)
        bench::read_report_texts(t);
}

void BM_WrappedNotesPdf(benchmark::State& state)
{
    ReportDocument doc = DOC;
    doc.title = QStringLiteral("Expenses Report");
    export_pdf(state, expenses_table(expenses(int(state.range(0)))), doc, "expenses_report");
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
    const int product_rows = smoke ? 300 : 100000;
    const int inventory_rows = smoke ? 300 : 98000;
    for (auto* b :
        { benchmark::RegisterBenchmark("BM_TopProductsTexts", BM_TopProductsTexts)->Arg(product_rows),
            benchmark::RegisterBenchmark("BM_TopProductsPdf", BM_TopProductsPdf)->Arg(product_rows),
            benchmark::RegisterBenchmark("BM_InventoryTexts", BM_InventoryTexts)->Arg(inventory_rows),
            benchmark::RegisterBenchmark("BM_InventoryPdf", BM_InventoryPdf)->Arg(inventory_rows),
            benchmark::RegisterBenchmark("BM_WrappedNotesTexts", BM_WrappedNotesTexts)->Arg(product_rows),
            benchmark::RegisterBenchmark("BM_WrappedNotesPdf", BM_WrappedNotesPdf)->Arg(product_rows) }) {
        b->Unit(benchmark::kMillisecond)->Iterations(1);
        if (!smoke) b->Repetitions(3)->ReportAggregatesOnly(true);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    close_all_connections();
    set_app_dir_for_tests(QString());
    return 0;
}
