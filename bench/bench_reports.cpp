// The ten reports over their default ranges (Sales Report: today; the others: the last 31 days;
// Inventory Valuation: every product), each timed as its tab runs it (query, rows, summary, model reset;
// cells are formatted later, when the view paints them) against its bare statements stepped through the
// sqlite3 C API on the same file, reading every column; opening the Reports screen (all ten at once).
// Size: three years of a shop, 1,000,000 sales with about 4,000,000 lines, 100,000 products, 20,000 purchase
// orders, 50,000 returns, 10,000 purchase returns and 20,000 expenses, generated once and kept under the
// build folder (POS_BENCH_SMOKE=1: 2,000 sales over the same three years and small tables).
// POS_BENCH_SERVER=1: the same on the database server (a private one that this program starts, with the
// generated shop copied into it), the bare statements sent through libpq.
#include "core/app/app_paths.h"
#include "core/app/clock.h"
#include "core/db/database.h"
#include "core/reports/report_sql.h"
#include "core/reports/reports.h"
#include "support/bench_util.h"
#include "support/median_reporter.h"
#include "support/private_server.h"
#include "support/reports_gen.h"
#include "ui/common/text_table_model.h"
#include "ui/reports/report_tabs.h"
#include "ui/reports/reports_window.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <libpq-fe.h>
#include <memory>
#include <sqlite3.h>

using namespace pos;

namespace {

QString database_path;
QString g_server; // the server's connection string in a POS_BENCH_SERVER=1 run

void prepare_once()
{
    if (!database_path.isEmpty()) return;
    const bench::ReportsDatabase db = bench::reports_database();
    database_path = db.path;
    const QString& dir = db.dir;
    close_all_connections();
    set_app_dir_for_tests(dir);
    if (!g_server.isEmpty()) bench::copy_database_to_server(dir, g_server);
    Clock::set_fixed(QDateTime(bench::REPORTS_LAST_DAY, QTime(12, 0), Qt::LocalTime));
}

struct BareQuery {
    const char* sql;
    bool day_bounds = false; // expense dates
};

struct ReportCase {
    const char* name;
    // Days before today at which the range starts. Today counts too, so 30 covers 31 days and 0
    // covers today alone.
    int days_back; // -1: no range
    // Returns a new tab that the caller owns; BM_Report puts it in a unique_ptr.
    std::function<ui::ReportTab*()> make;
    // A report can need several statements: ProfitLoss runs three, and their times add up in one
    // iteration.
    std::vector<BareQuery> bare;
};

const std::vector<ReportCase>& cases()
{
    static const std::vector<ReportCase> list = {
        { "SalesReport", 0, [] { return new ui::SalesReportTab; }, { { report_sql::DAILY_SALES } } },
        { "ProfitLoss", 30, [] { return new ui::ProfitLossTab; },
            { { report_sql::PRODUCT_SALES }, { report_sql::NET_SALES },
                { report_sql::EXPENSE_TOTAL, true } } },
        { "InventoryValuation", -1, [] { return new ui::InventoryValuationTab; },
            { { report_sql::INVENTORY.c_str() } } },
        { "TopProducts", 30, [] { return new ui::TopProductsTab; }, { { report_sql::PRODUCT_SALES } } },
        { "SalesByCashier", 30, [] { return new ui::SalesByCashierTab; },
            { { report_sql::SALES_BY_CASHIER } } },
        { "SalesByCustomer", 30, [] { return new ui::SalesByCustomerTab; },
            { { report_sql::SALES_BY_CUSTOMER } } },
        { "SalesReturns", 30, [] { return new ui::SalesReturnsTab; }, { { report_sql::SALES_RETURNS } } },
        { "PurchaseReport", 30, [] { return new ui::PurchaseReportTab; },
            { { report_sql::PURCHASE_REPORT } } },
        { "PurchaseReturns", 30, [] { return new ui::PurchaseReturnsTab; },
            { { report_sql::PURCHASE_RETURNS } } },
        { "Expenses", 30, [] { return new ui::ExpensesTab; }, { { report_sql::EXPENSES, true } } },
    };
    return list;
}

// The statement as the server takes it: ?n placeholders as $n, the active condition on its small-integer
// flags, no unary plus.
QByteArray server_sql(const char* sql)
{
    QByteArray out(sql);
    for (int n = 3; n >= 1; --n)
        out.replace(QByteArray(QByteArray("?") + QByteArray::number(n)),
            QByteArray(QByteArray("$") + QByteArray::number(n)));
    out.replace(IS_ACTIVE_CONDITION, "(is_active IS NULL OR is_active <> 0)");
    return out.replace("ORDER BY +", "ORDER BY ");
}

// The bare statements through libpq, reading every value as text.
qint64 run_bare_on_server(
    PGconn* conn, const std::vector<BareQuery>& bare, const ReportBounds& b, bool ranged)
{
    qint64 rows = 0;
    for (const BareQuery& q : bare) {
        const QByteArray sql = server_sql(q.sql);
        const QByteArray from = (q.day_bounds ? b.day_from : b.from).toUtf8();
        const QByteArray to = (q.day_bounds ? b.day_after : b.to).toUtf8();
        const char* values[2] = { from.constData(), to.constData() };
        const int n = ranged ? 2 : 0;
        PGresult* r = PQexecParams(conn, sql.constData(), n, nullptr, values, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            std::fprintf(stderr, "bare: %s\n", PQresultErrorMessage(r));
            std::abort();
        }
        const int count = PQntuples(r);
        const int columns = PQnfields(r);
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(PQgetvalue(r, i, c));
        rows += count;
        PQclear(r);
    }
    return rows;
}

void BM_Report(benchmark::State& state)
{
    prepare_once();
    const ReportCase& c = cases()[size_t(state.range(0))];
    // The tab is built once, ahead of the loop, so the figure covers run() and not the creation of
    // widgets.
    std::unique_ptr<ui::ReportTab> tab(c.make());
    for (auto _ : state) {
        tab->run();
        benchmark::DoNotOptimize(tab->model()->rowCount());
    }
    state.counters["rows"] = tab->model()->rowCount();
    state.SetLabel(c.name);
}

void BM_BareSql(benchmark::State& state)
{
    prepare_once();
    const ReportCase& c = cases()[size_t(state.range(0))];
    const ReportBounds b = c.days_back < 0
        ? ReportBounds {}
        : report_bounds(report_default_start(c.days_back), report_default_start(0));
    qint64 rows = 0;
    if (!g_server.isEmpty()) {
        PGconn* conn = PQconnectdb(g_server.toUtf8().constData());
        for (auto _ : state)
            rows = run_bare_on_server(conn, c.bare, b, c.days_back >= 0);
        PQfinish(conn);
        state.counters["rows"] = double(rows);
        state.SetLabel(c.name);
        return;
    }
    sqlite3* db = open_direct_connection(database_path);
    for (auto _ : state) {
        rows = 0;
        for (const BareQuery& q : c.bare) {
            sqlite3_stmt* stmt = nullptr;
            bench::check_sqlite(db, sqlite3_prepare_v2(db, q.sql, -1, &stmt, nullptr), "bare");
            if (c.days_back >= 0) {
                const QByteArray from = (q.day_bounds ? b.day_from : b.from).toUtf8();
                const QByteArray to = (q.day_bounds ? b.day_after : b.to).toUtf8();
                sqlite3_bind_text(stmt, 1, from.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(stmt, 2, to.constData(), -1, SQLITE_TRANSIENT);
            }
            const int columns = sqlite3_column_count(stmt);
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                ++rows;
                for (int i = 0; i < columns; ++i) {
                    if (sqlite3_column_type(stmt, i) == SQLITE_TEXT)
                        benchmark::DoNotOptimize(sqlite3_column_text(stmt, i));
                    else
                        benchmark::DoNotOptimize(sqlite3_column_double(stmt, i));
                }
            }
            sqlite3_finalize(stmt);
        }
    }
    sqlite3_close_v2(db);
    state.counters["rows"] = double(rows);
    state.SetLabel(c.name);
}

void BM_OpenReportsScreen(benchmark::State& state)
{
    prepare_once();
    User user;
    user.id = 1;
    user.name = QStringLiteral("Admin");
    for (auto _ : state) {
        // The window is also destroyed within the iteration, so closing it counts in the time.
        ui::ReportsWindow w(user);
        benchmark::DoNotOptimize(w.tab_count());
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool smoke = bench::smoke_run();
    std::unique_ptr<bench::PrivateServer> server;
    if (qgetenv("POS_BENCH_SERVER") == "1") {
        server = std::make_unique<bench::PrivateServer>();
        if (!server->running()) return 0;
        g_server = server->conninfo();
    }
    for (auto* b : { benchmark::RegisterBenchmark("BM_Report", BM_Report),
             benchmark::RegisterBenchmark("BM_BareSql", BM_BareSql) }) {
        b->Unit(benchmark::kMillisecond)->DenseRange(0, int(cases().size()) - 1);
        if (smoke)
            b->Iterations(1);
        else
            b->Repetitions(5)->ReportAggregatesOnly(true);
    }
    auto* open = benchmark::RegisterBenchmark("BM_OpenReportsScreen", BM_OpenReportsScreen)
                     ->Unit(benchmark::kMillisecond);
    if (smoke)
        open->Iterations(1);
    else
        open->Repetitions(5)->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::fflush(stdout);
    std::printf("\nreport               tab run (ms)  bare SQL (ms)  ratio\n");
    for (size_t i = 0; i < cases().size(); ++i) {
        const auto a = reporter.medians.find({ "BM_Report", int(i) });
        const auto b = reporter.medians.find({ "BM_BareSql", int(i) });
        if (a == reporter.medians.end() || b == reporter.medians.end()) continue;
        std::printf(
            "%-20s %12.2f  %13.2f  %5.2f\n", cases()[i].name, a->second, b->second, a->second / b->second);
    }
    benchmark::Shutdown();
    Clock::set_fixed(std::nullopt);
    set_app_dir_for_tests(QString());
    server.reset();
    return 0;
}
