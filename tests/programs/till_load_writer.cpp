// One till of the load test: rings up `sales` carts at full speed on the database server named by the
// connection string, then prints one line per checkout time (microseconds), "held ID" for each cart it
// held, "resumed ID" for each held sale it resumed (and then checked out), "missed N" for the held sales
// another till resumed first, and a last line "refused N".
// Every till starts its clock at the same moment and moves it five seconds a sale, so the five tills ask
// for the same invoice numbers all the time and the retries share them out. Every fifth cart is held
// instead, and the till then resumes the oldest held sale of another till (its own when there is none):
// all tills reach for the same one, and only one may get it.
#include "core/app/app_paths.h"
#include "core/app/clock.h"
#include "core/db/database.h"
#include "core/db/loaders.h"
#include "core/sales/held_sales.h"
#include "core/sales/sale_recording.h"

#include <QElapsedTimer>
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

using namespace pos;

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: till_load_writer <application folder> <server> <till> <sales>\n");
        return 2;
    }
    try {
        set_app_dir_for_tests(QString::fromLocal8Bit(argv[1]));
        set_database_server_for_tests(QString::fromLocal8Bit(argv[2]));
        const int till = std::stoi(argv[3]);
        const int sales = std::stoi(argv[4]);
        std::vector<Product> products;
        qint64 cashier_id = 0;
        {
            Session s = get_session();
            std::vector<qint64> ids;
            Query q = s.query(QStringLiteral("SELECT id FROM products ORDER BY id"));
            while (q.next())
                ids.push_back(q.value(0).toLongLong());
            for (qint64 id : ids)
                products.push_back(*load_product(s, id));
            cashier_id = s.scalar(QStringLiteral("SELECT id FROM users WHERE name = 'Cashier'")).toLongLong();
        }
        if (products.size() < 4) throw DbError("the load test needs at least four products");
        Clock::set_fixed(QDateTime(QDate(2024, 6, 1), QTime(10, 0, 0), Qt::LocalTime));

        std::vector<qint64> times;
        times.reserve(size_t(sales));
        int refused = 0;
        int missed = 0;
        std::string out;
        char buf[32];
        const auto line = [&out, &buf](const char* word, qint64 v) {
            out += word;
            out.append(buf, size_t(std::to_chars(buf, buf + sizeof buf, v).ptr - buf));
            out += '\n';
        };
        const QString own_label = QStringLiteral("till %1").arg(till);
        for (int n = 0; n < sales; ++n) {
            // Overlapping products: every till sells the shared first product and two of its neighbours.
            SaleToRecord sale;
            sale.cashier_id = cashier_id;
            sale.lines.emplace_back(products[0], 1.0);
            sale.lines.emplace_back(products[size_t(1 + (n + till) % (products.size() - 1))], 0.5 + n % 3);
            if (n % 5 == 4) {
                line("held ", hold_cart(cashier_id, own_label, 0.0, sale.lines));
                // The oldest held sale of another till, else the oldest of its own; another till may take
                // it first, and then it is simply gone.
                const std::vector<HeldSaleSummary> held = list_held_sales();
                std::optional<qint64> pick;
                for (auto it = held.rbegin(); it != held.rend() && !pick; ++it)
                    if (it->label != own_label) pick = it->id;
                if (!pick && !held.empty()) pick = held.back().id;
                std::optional<ResumedSale> resumed;
                if (pick) resumed = resume_held_sale(*pick);
                if (!resumed) {
                    if (pick) ++missed; // another till had it first
                    Clock::advance_ms(5000);
                    continue;
                }
                line("resumed ", *pick);
                sale.lines = resumed->lines;
            }
            const Totals t = _compute_totals(sale.lines, 0.0);
            sale.total_payable = t.total_payable;
            sale.combined_discount = t.combined_discount;
            sale.payments.push_back({ QStringLiteral("Cash"), t.total_payable });
            QElapsedTimer timer;
            timer.start();
            try {
                _write_sale(sale);
                times.push_back(timer.nsecsElapsed() / 1000);
            } catch (const DbError& e) {
                // Every number within reach taken: refused whole, as a cashier would see it.
                if (!e.message().startsWith(QLatin1String("UNIQUE constraint failed: sales.invoice_no")))
                    throw;
                ++refused;
            }
            Clock::advance_ms(5000);
        }
        for (qint64 us : times) {
            out.append(buf, size_t(std::to_chars(buf, buf + sizeof buf, us).ptr - buf));
            out += '\n';
        }
        line("missed ", missed);
        out += "refused ";
        out.append(buf, size_t(std::to_chars(buf, buf + sizeof buf, refused).ptr - buf));
        out += '\n';
        std::fputs(out.c_str(), stdout);
        std::fflush(stdout);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "till_load_writer: %s\n", e.what());
        return 1;
    }
    return 0;
}
