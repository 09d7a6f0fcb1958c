// Report exports from a table model of report texts (amounts through fmt_money, quantities in the general
// number format, dates, names): 100,000 rows of 7 columns to XLSX (libxlsxwriter's constant-memory mode),
// and 2,000 and 10,000 rows of 7 columns to a landscape PDF painted page by page. Each measures the whole
// path from the model's texts to the finished file (POS_BENCH_SMOKE=1: 2,000 and 200 rows).
#include "core/app/app_paths.h"
#include "core/app/currency.h"
#include "core/app/number_format.h"
#include "core/db/database.h"
#include "services/report_export.h"
#include "support/bench_util.h"
#include "ui/common/text_table_model.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace pos;

namespace {

std::unique_ptr<ui::TextTableModel> make_model(int rows)
{
    auto model = std::make_unique<ui::TextTableModel>(
        QStringList { "Invoice", "Product", "Qty Returned", "Value", "Restocked", "Processed By", "Date" });
    ui::TextTableModel::Source source;
    source.rows = rows;
    source.cell = [](int r, int c) -> QString {
        switch (c) {
        case 0:
            return QStringLiteral("INV-2025%1").arg(r, 8, 10, QLatin1Char('0'));
        case 1:
            return QStringLiteral("Coffee Beans %1").arg(r % 5000);
        case 2:
            return fmt_general(1 + r % 7 * 0.5);
        case 3:
            return fmt_money(r * 1.37);
        case 4:
            return r % 2 ? QStringLiteral("Yes") : QStringLiteral("No");
        case 5:
            return QStringLiteral("Cashier %1").arg(r % 10);
        case 6:
            return QStringLiteral("2025-12-%1 10:%2")
                .arg(1 + r % 28, 2, 10, QLatin1Char('0'))
                .arg(r % 60, 2, 10, QLatin1Char('0'));
        }
        return {};
    };
    model->set_source(std::move(source));
    return model;
}

QTemporaryDir& out_dir()
{
    static QTemporaryDir dir;
    return dir;
}

// Only reading the model's texts, the first step of both exports.
void BM_TableTexts(benchmark::State& state)
{
    const auto model = make_model(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(get_table_data(*model).rows.size());
}

void BM_ExportXlsx(benchmark::State& state)
{
    const auto model = make_model(int(state.range(0)));
    const QString path = out_dir().filePath(QStringLiteral("bench.xlsx"));
    for (auto _ : state) {
        const TableData data = get_table_data(*model);
        write_report_xlsx(path, QStringLiteral("Sales Returns"),
            QStringLiteral("Returns: 1   Total Value: Rs. 1.00"), data);
    }
    state.counters["bytes"] = double(QFileInfo(path).size());
}

void BM_ExportPdf(benchmark::State& state)
{
    const auto model = make_model(int(state.range(0)));
    const QString path = out_dir().filePath(QStringLiteral("bench.pdf"));
    qint64 pages = 0;
    double until_first_page_ms = 0; // texts, document and its layout, first page painted
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const TableData data = get_table_data(*model);
        write_report_pdf(path, QStringLiteral("Sales Returns"),
            QStringLiteral("Returns: 1   Total Value: Rs. 1.00"), data,
            [&](qint64 done, qint64, const QString&) {
                pages = done;
                if (done == 1) until_first_page_ms = double(timer.elapsed());
            });
    }
    state.counters["pages"] = double(pages);
    state.counters["first_page_ms"] = until_first_page_ms;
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
    auto* t = benchmark::RegisterBenchmark("BM_TableTexts", BM_TableTexts)->Unit(benchmark::kMillisecond);
    auto* x = benchmark::RegisterBenchmark("BM_ExportXlsx", BM_ExportXlsx)->Unit(benchmark::kMillisecond);
    auto* p = benchmark::RegisterBenchmark("BM_ExportPdf", BM_ExportPdf)->Unit(benchmark::kMillisecond);
    if (smoke) {
        t->Arg(2000)->Iterations(1);
        x->Arg(2000)->Iterations(1);
        p->Arg(200)->Iterations(1);
    } else {
        t->Arg(100000)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
        x->Arg(100000)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
        p->Arg(2000)->Arg(10000)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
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
