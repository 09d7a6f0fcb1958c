// Works a till in an endless loop on the pos.db of the folder given as the argument, for the crash test,
// which kills it at random moments: opens the cashier's drawer when none is open (a restart carries on
// with the shift it finds open), then, by the clock's seconds, records sales in the shift, cash in and
// out, returns with their refunds, and closes the shift with a count near what it should hold.
#include "core/app/app_paths.h"
#include "core/app/clock.h"
#include "core/db/database.h"
#include "core/db/loaders.h"
#include "core/returns/sales_returns.h"
#include "core/sales/sale_recording.h"
#include "core/shifts/shifts.h"
#include "support/till_start.h"

#include <cstdio>

using namespace pos;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: shift_crash_writer <application folder>\n");
        return 2;
    }
    try {
        set_app_dir_for_tests(QString::fromLocal8Bit(argv[1]));
        const test::TillStart till = test::load_till_start(3);
        const std::vector<Product>& products = till.products;
        const qint64 cashier_id = till.cashier_id;
        Clock::set_fixed(till.clock);
        std::printf("ready\n");
        std::fflush(stdout);

        for (;;) {
            std::optional<Shift> shift = open_shift_of(cashier_id);
            if (!shift) shift = open_shift(cashier_id, 100.0);
            const int sec = Clock::now_local().time().second();
            if (sec % 11 == 10) {
                const double expected = load_z_report(shift->id)->expected_cash;
                close_shift(shift->id, std::max(0.0, expected + (sec % 3) - 1));
            } else if (sec % 5 == 1) {
                record_cash_movement(shift->id, sec % 2 ? 20.0 : -7.5,
                    sec % 2 ? QStringLiteral("Float top-up") : QStringLiteral("Petty cash"), cashier_id);
            } else if (sec % 5 == 3) {
                Session s = get_session();
                const QVariant line
                    = s.scalar(QStringLiteral("SELECT si.id FROM sale_items si JOIN sales sa ON "
                                              "sa.id = si.sale_id WHERE sa.shift_id = ? "
                                              "ORDER BY si.id DESC LIMIT 1"),
                        { shift->id });
                s.close();
                if (line.isValid())
                    record_return({ .sale_item_id = line.toLongLong(), .qty = 0.5, .user_id = cashier_id });
            } else {
                SaleToRecord sale;
                sale.cashier_id = cashier_id;
                for (int i = 0; i < 1 + sec % 3; ++i)
                    sale.lines.emplace_back(products[size_t(i)], double(i + 1));
                const Totals t = _compute_totals(sale.lines, sec % 2 ? 10.0 : 0.0);
                sale.total_payable = t.total_payable;
                sale.combined_discount = t.combined_discount;
                // Cash with change, or card and cash together.
                if (sec % 2)
                    sale.payments.push_back({ QStringLiteral("Cash"), t.total_payable + 5.0 });
                else
                    sale.payments = { { QStringLiteral("Card"), t.total_payable / 2 },
                        { QStringLiteral("Cash"), t.total_payable / 2 + 1.0 } };
                _write_sale(sale);
            }
            Clock::advance_ms(1000);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "shift_crash_writer: %s\n", e.what());
        return 1;
    }
}
