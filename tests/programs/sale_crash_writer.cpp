// Records sales through _write_sale in an endless loop on the pos.db of the folder given as the argument,
// for the crash test, which kills it at random moments. Every sale has a shape that can be checked
// afterwards from its invoice number alone: with s the invoice's seconds, it has 1 + s % 7 lines (line i
// sells product i, quantity i + 1) and 1 + s % 3 payments.
#include "core/app/app_paths.h"
#include "core/app/clock.h"
#include "core/db/database.h"
#include "core/db/loaders.h"
#include "core/sales/sale_recording.h"
#include "support/till_start.h"

#include <cstdio>

using namespace pos;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: sale_crash_writer <application folder>\n");
        return 2;
    }
    try {
        set_app_dir_for_tests(QString::fromLocal8Bit(argv[1]));
        const test::TillStart till = test::load_till_start(7);
        const std::vector<Product>& products = till.products;
        const qint64 cashier_id = till.cashier_id;
        Clock::set_fixed(till.clock);
        std::printf("ready\n");
        std::fflush(stdout);

        for (;;) {
            const int sec = Clock::now_local().time().second();
            SaleToRecord sale;
            sale.cashier_id = cashier_id;
            for (int i = 0; i < 1 + sec % 7; ++i)
                sale.lines.emplace_back(products[size_t(i)], double(i + 1));
            const Totals t = _compute_totals(sale.lines, 0.0);
            sale.total_payable = t.total_payable;
            sale.combined_discount = t.combined_discount;
            const int payments = 1 + sec % 3;
            for (int i = 0; i < payments; ++i)
                sale.payments.push_back(
                    { i % 2 ? QStringLiteral("Card") : QStringLiteral("Cash"), t.total_payable / payments });
            _write_sale(sale);
            Clock::advance_ms(1000);
        }
    } catch (const DbError& e) {
        std::fprintf(stderr, "sale_crash_writer: %s\n", e.what());
        return 1;
    }
}
