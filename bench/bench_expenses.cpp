// The expenses list over a year of 20,000 expenses (2,000 under POS_BENCH_SMOKE=1): the query with its
// total, and the screen's "Filter" (query, table model and total label).
#include "core/app/app_paths.h"
#include "core/db/database.h"
#include "core/expenses/expenses.h"
#include "support/bench_util.h"
#include "support/returns_gen.h"
#include "ui/common/text_table_model.h"
#include "ui/expenses/expenses_window.h"

#include <QDateEdit>
#include <QDir>
#include <QPushButton>
#include <benchmark/benchmark.h>

using namespace pos;

namespace {

const QDate FIRST(2024, 1, 1);
const QDate LAST(2024, 12, 31);

int expense_count()
{
    return bench::smoke_run() ? 2000 : 20000;
}

void open_database()
{
    static bool done = false;
    if (done) return;
    done = true;
    const QString dir = QDir::temp().filePath(QStringLiteral("ulvio-bench-expenses-%1").arg(expense_count()));
    bench::make_expenses_database(dir, expense_count());
    bench::use_app_dir(dir);
}

void BM_ListExpensesYear(benchmark::State& state)
{
    open_database();
    size_t rows = 0;
    for (auto _ : state) {
        const ExpenseList list = list_expenses(FIRST, LAST);
        rows = list.rows.size();
        benchmark::DoNotOptimize(list.total);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ListExpensesYear)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ExpensesWindowFilterYear(benchmark::State& state)
{
    open_database();
    User user;
    user.id = 1;
    user.name = QStringLiteral("Admin");
    ui::ExpensesWindow window(user);
    window.resize(1100, 700);
    window.show();
    window.from_edit()->setDate(FIRST);
    window.to_edit()->setDate(LAST);
    for (auto _ : state) {
        window.filter_button()->click();
        // The view lays out and paints its visible rows as the user would see them.
        window.repaint();
    }
    state.counters["rows"] = double(window.table_model()->rowCount());
}
BENCHMARK(BM_ExpensesWindowFilterYear)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    const int rc = bench::run_screen_benchmarks(argc, argv);
    bench::use_app_dir(QString());
    return rc;
}
