// Importing a 50,000-row product workbook (new categories, suppliers and units among its rows, a fifth of
// the rows updating stored products) into a catalogue of 100,000 products, through the real importer on a
// fresh copy of the catalogue each time. Beside it, the reading part alone (the workbook reader handing
// out every row) and a bare QXmlStreamReader pass over the same sheet XML already unpacked into memory;
// prints both medians and their ratio.
#include "core/app/app_paths.h"
#include "core/db/database.h"
#include "services/bulk_import.h"
#include "services/xlsx_reader.h"
#include "support/bench_util.h"
#include "support/catalog_gen.h"
#include "support/import_gen.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sys/resource.h>
#include <zip.h>

using namespace pos;

namespace {

// Times a full import, the sheet reader alone and a plain XML pass over inputs that data() builds
// once and all three share. An import changes its database, so each iteration first gets a new
// copy of the catalogue in the work folder, with the timer paused. The two reading benchmarks
// leave the database alone. MedianReporter collects one time per benchmark while the results are
// printed, and main() divides the reader's time by the XML pass's once all runs are over.
struct Data {
    QString catalog_db; // pristine generated catalogue
    QString work_dir; // application folder of each import
    QString workbook;
    QByteArray sheet_xml; // the workbook's sheet, unpacked
    int rows = 0;
};

QByteArray unpack_sheet(const QString& workbook)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(workbook).constData(), ZIP_RDONLY, &err);
    zip_stat_t st;
    // If the archive did not open, the test stops at !z, so zip_stat never sees a null handle.
    if (!z || zip_stat(z, "xl/worksheets/sheet1.xml", 0, &st) != 0) {
        std::fprintf(stderr, "bench_import: no sheet in %s\n", qPrintable(workbook));
        std::abort();
    }
    QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
    zip_file_t* f = zip_fopen(z, "xl/worksheets/sheet1.xml", 0);
    const zip_int64_t n = zip_fread(f, bytes.data(), st.size);
    zip_fclose(f);
    zip_discard(z);
    // A short read, or the -1 that zip_fread returns on failure, differs from the entry's size and
    // stops the run before a partly filled buffer is used.
    if (n != zip_int64_t(st.size)) std::abort();
    return bytes;
}

// The static initializer runs on the first call only. The benchmarks call this ahead of their
// loops, so generating and unpacking stay out of the measured time.
const Data& data()
{
    static const Data d = [] {
        const bool smoke = bench::smoke_run();
        const int products = smoke ? 1000 : 100000;
        Data out;
        out.rows = smoke ? 200 : 50000;
        const QString base = QDir::temp().filePath(QStringLiteral("ulvio-bench-import"));
        out.catalog_db
            = bench::make_catalog_database(base + QStringLiteral("/catalog-%1").arg(products), products);
        out.workbook = bench::make_import_workbook(base, out.rows);
        out.work_dir = base + QStringLiteral("/work");
        QDir().mkpath(out.work_dir);
        out.sheet_xml = unpack_sheet(out.workbook);
        return out;
    }();
    return d;
}

// Connections are closed before the file under them is replaced. The old database is removed
// because QFile::copy does not overwrite, and its journal because SQLite could roll a leftover one
// back into the new copy.
void fresh_catalogue(const Data& d)
{
    close_all_connections();
    const QString db = bench::generated_database_path(d.work_dir);
    QFile::remove(db);
    QFile::remove(db + QStringLiteral("-journal"));
    if (!QFile::copy(d.catalog_db, db)) std::abort();
    set_app_dir_for_tests(d.work_dir);
}

void BM_ImportProducts(benchmark::State& state)
{
    const Data& d = data();
    ImportResult r;
    for (auto _ : state) {
        state.PauseTiming();
        fresh_catalogue(d);
        state.ResumeTiming();
        r = import_products_from_excel(d.workbook);
    }
    // Checks the last import: each row must count once as created or updated, so a full run has to
    // add up to 50,000 with no errors. Otherwise the timing would describe an incomplete import.
    if (r.created + r.updated != d.rows || !r.errors.isEmpty()) {
        std::fprintf(stderr, "bench_import: %d created, %d updated, %lld errors\n", r.created, r.updated,
            qlonglong(r.errors.size()));
        std::abort();
    }
    state.counters["rows"] = d.rows;
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes, so 204,800 becomes 200 MB.
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0; // the process's peak so far
    state.counters["created"] = r.created;
    state.counters["updated"] = r.updated;
}

void BM_ReadSheet(benchmark::State& state)
{
    const Data& d = data();
    qint64 cells = 0;
    for (auto _ : state) {
        cells = 0;
        // Built anew in each pass, so opening the workbook is part of the measured time.
        XlsxReader reader(d.workbook);
        reader.read_active_sheet([&](const SheetRow& row) { cells += qint64(row.cells.size()); });
        benchmark::DoNotOptimize(cells);
    }
    state.counters["cells"] = double(cells);
    state.counters["xml_MB"] = double(d.sheet_xml.size()) / 1e6;
}

void BM_BareXmlPass(benchmark::State& state)
{
    const Data& d = data();
    qint64 elements = 0;
    for (auto _ : state) {
        elements = 0;
        QXmlStreamReader xml(d.sheet_xml);
        // atEnd() also turns true on a parse error, so malformed XML ends the loop.
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement) ++elements;
        benchmark::DoNotOptimize(elements);
    }
    state.counters["elements"] = double(elements);
}

class MedianReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> medians; // ms
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            // Mean, deviation and other aggregates are skipped. A plain run passes, but below it
            // only fills a gap and never replaces a median; in a smoke run, which has no
            // aggregates, it supplies the figure.
            if (!median && r.run_type == Run::RT_Aggregate) continue;
            // function_name leaves out suffixes such as the iteration count, so main() can look
            // results up by the registered name.
            const std::string name = r.run_name.function_name;
            if (median || !medians.count(name)) medians[name] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    const bool smoke = bench::smoke_run();
    bench::prepare_silently();
    for (auto* b : { benchmark::RegisterBenchmark("BM_ImportProducts", BM_ImportProducts),
             benchmark::RegisterBenchmark("BM_ReadSheet", BM_ReadSheet),
             benchmark::RegisterBenchmark("BM_BareXmlPass", BM_BareXmlPass) }) {
        b->Unit(benchmark::kMillisecond)->UseRealTime();
        if (smoke)
            b->Iterations(1);
        else
            b->Repetitions(5)->ReportAggregatesOnly(true);
    }
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::cout.flush();
    const auto read = reporter.medians.find("BM_ReadSheet");
    const auto bare = reporter.medians.find("BM_BareXmlPass");
    // A benchmark filter can leave either one out, and then there is no ratio to print. With 300
    // ms against 100 ms the line shows 3.00.
    if (read != reporter.medians.end() && bare != reporter.medians.end())
        std::printf("\nreading the sheet %.1f ms, bare XML pass %.1f ms, ratio %.2f\n", read->second,
            bare->second, read->second / bare->second);
    benchmark::Shutdown();
    close_all_connections();
    set_app_dir_for_tests(QString());
    return 0;
}
