// A second copy of the program selling on the application folder given as the argument, for the test that
// restores a backup in the first copy meanwhile. Records sales in an endless loop and prints one line per
// attempt: "saved {invoice_no}" once the sale is committed (what the cashier would see as saved),
// "replaced" when the database was restored under it (it then goes on with the restored one, as after a new
// login), "locked" when it gave up waiting for the lock, "error: {description}" for anything else.
#include "core/app/app_paths.h"
#include "core/app/clock.h"
#include "core/db/database.h"
#include "core/db/loaders.h"
#include "core/sales/sale_recording.h"

#include <chrono>
#include <cstdio>
#include <thread>

using namespace pos;

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: two_copies_till <application folder>\n");
        return 2;
    }
    set_app_dir_for_tests(QString::fromLocal8Bit(argv[1]));
    std::vector<Product> products;
    qint64 cashier_id = 0;
    try {
        Session s = get_session();
        Query q = s.query(QStringLiteral("SELECT id FROM products WHERE is_active = 1 ORDER BY id LIMIT 3"));
        std::vector<qint64> ids;
        while (q.next())
            ids.push_back(q.value(0).toLongLong());
        for (qint64 id : ids)
            products.push_back(*load_product(s, id));
        cashier_id = s.scalar(QStringLiteral("SELECT id FROM users WHERE name = 'Cashier'")).toLongLong();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "two_copies_till: %s\n", e.what());
        return 1;
    }
    Clock::set_fixed(QDateTime(QDate(2024, 6, 1), QTime(10, 0, 0), Qt::LocalTime));
    say(QStringLiteral("ready"));
    for (;;) {
        SaleToRecord sale;
        sale.cashier_id = cashier_id;
        for (const Product& p : products)
            sale.lines.emplace_back(p, 1.0);
        const Totals t = _compute_totals(sale.lines, 0.0);
        sale.total_payable = t.total_payable;
        sale.combined_discount = t.combined_discount;
        sale.payments.push_back({ QStringLiteral("Cash"), t.total_payable });
        try {
            say(QStringLiteral("saved ") + _write_sale(sale));
        } catch (const DatabaseReplacedError&) {
            say(QStringLiteral("replaced"));
        } catch (const DbError& e) {
            say(e.message() == QLatin1String("database is locked") ? QStringLiteral("locked")
                                                                   : QStringLiteral("error: ") + e.message());
        }
        Clock::advance_ms(1000);
        // Hundreds of sales a second, far beyond any cashier, yet with the moments between two sales in
        // which a restore can take the lock.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
