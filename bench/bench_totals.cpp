// _compute_totals over a cart of 100 lines (10 in a smoke run), each product with three volume tiers and a
// mix of discounts, taxes and quantities that reach different tiers.
#include "core/sales/cart.h"
#include "support/sales_gen.h"

#include <benchmark/benchmark.h>

using namespace pos;

namespace {

std::vector<CartLine> make_cart(int lines)
{
    std::vector<CartLine> cart;
    cart.reserve(lines);
    for (int i = 0; i < lines; ++i) {
        Product p;
        p.id = i + 1;
        p.name = QStringLiteral("Product %1").arg(i + 1);
        p.sale_price = 10.0 + i;
        p.discount_percent = (i % 4) * 5.0;
        p.tax_rate = (i % 3) * 8.5;
        for (int t = 0; t < 3; ++t)
            p.volume_tiers.push_back({ .id = i * 3 + t + 1,
                .product_id = p.id,
                .min_qty = 5.0 * (t + 1),
                .unit_price = p.sale_price * (0.95 - 0.05 * t) });
        cart.emplace_back(std::move(p), 1.0 + (i % 20) * 0.75);
    }
    return cart;
}

void BM_ComputeTotals(benchmark::State& state)
{
    const int lines = bench::smoke_run() ? 10 : 100;
    const std::vector<CartLine> cart = make_cart(lines);
    for (auto _ : state) {
        Totals t = _compute_totals(cart, 7.5);
        benchmark::DoNotOptimize(t);
    }
    state.counters["lines"] = lines;
}
BENCHMARK(BM_ComputeTotals)->Unit(benchmark::kNanosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
