// The returns screen on a long history (1,000,000 sales; 20,000 under POS_BENCH_SMOKE=1): the sale search
// for a customer carried by 1 % of the sales, for the last four digits of an invoice number (one sale in
// 10,000) and for a text that matches nothing, and loading a sale of 200 lines with its returns.
// The two long scans run side by side with a bare SELECT through the sqlite3 C API that scans the same
// rows in the same order with SQLite's own LIKE; "ratio" is the search's time over the bare one.
#include "core/app/app_paths.h"
#include "core/db/database.h"
#include "core/returns/sales_returns.h"
#include "support/returns_gen.h"

#include <QDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <sqlite3.h>

using namespace pos;

namespace {

const bench::ReturnsDatabase& database()
{
    static const bench::ReturnsDatabase db = [] {
        const int sales = bench::smoke_run() ? 20000 : 1000000;
        const QString dir = QDir::temp().filePath(QStringLiteral("ulvio-bench-returns-%1").arg(sales));
        bench::ReturnsDatabase made = bench::make_returns_database(dir, sales);
        close_all_connections();
        set_app_dir_for_tests(dir);
        return made;
    }();
    return db;
}

const QString& search_text(int which)
{
    static const QString texts[]
        = { bench::RARE_CUSTOMER.toLower(), bench::RARE_INVOICE_DIGITS, bench::NO_MATCH_TEXT };
    return texts[which];
}

void BM_SearchSales(benchmark::State& state)
{
    database();
    const QString& text = search_text(int(state.range(0)));
    size_t found = 0;
    for (auto _ : state) {
        found = search_sales(text).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["matches"] = double(found);
}
BENCHMARK(BM_SearchSales)
    ->ArgName("customer0_digits1_none2")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same rows, order and limit as search_sales, with SQLite's built-in LIKE and no session around it.
class BareSearch {
public:
    BareSearch()
        : db_(open_direct_connection(database().path))
    {
        sqlite3_prepare_v2(db_,
            "SELECT s.id, s.invoice_no, s.customer_name, u.name, s.created_at, s.grand_total FROM sales s "
            "LEFT JOIN users u ON u.id = s.cashier_id "
            "WHERE s.invoice_no LIKE ?1 OR s.customer_name LIKE ?1 "
            "OR s.cashier_id IN (SELECT id FROM users WHERE name LIKE ?1) "
            "ORDER BY s.created_at DESC, s.id DESC LIMIT 30",
            -1, &st_, nullptr);
    }
    ~BareSearch()
    {
        sqlite3_finalize(st_);
        sqlite3_close_v2(db_);
    }
    int run(const QString& text)
    {
        const QByteArray pattern = "%" + text.toUtf8() + "%";
        sqlite3_bind_text(st_, 1, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
        int rows = 0;
        while (sqlite3_step(st_) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(st_, 1));
            ++rows;
        }
        sqlite3_reset(st_);
        return rows;
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* st_ = nullptr;
};

void BM_SearchBesideBareSelect(benchmark::State& state)
{
    database();
    const QString& text = search_text(int(state.range(0)));
    BareSearch bare;
    using clock = std::chrono::steady_clock;
    double ours_total = 0, bare_total = 0;
    for (auto _ : state) {
        const auto t0 = clock::now();
        benchmark::DoNotOptimize(search_sales(text));
        const auto t1 = clock::now();
        benchmark::DoNotOptimize(bare.run(text));
        const auto t2 = clock::now();
        const double ours = std::chrono::duration<double>(t1 - t0).count();
        ours_total += ours;
        bare_total += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(ours);
    }
    const double n = double(state.iterations());
    state.counters["search_ms"] = ours_total / n * 1000;
    state.counters["bare_ms"] = bare_total / n * 1000;
    state.counters["ratio"] = ours_total / bare_total;
}
BENCHMARK(BM_SearchBesideBareSelect)
    ->ArgName("digits1_none2")
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_LoadSale200Lines(benchmark::State& state)
{
    const qint64 id = database().big_sale_id;
    size_t lines = 0;
    for (auto _ : state) {
        const std::optional<LoadedSale> sale = load_sale(id);
        lines = sale ? sale->lines.size() : 0;
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_LoadSale200Lines)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    close_all_connections();
    set_app_dir_for_tests(QString());
    return 0;
}
