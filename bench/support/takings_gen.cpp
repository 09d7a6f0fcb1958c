/*
 * Generates a year of sales, payments and returns around one closed drawer shift. The shift row
 * goes in first because later rows refer to it as id 1, then each sale is followed by its
 * payments, and returns and cash movements come last. Sales, returns and the shift's limits take
 * their times from one linear spread over the year, which makes the shift's sales the latest ones.
 * The statements share one connection and are finalized before finish_generated_database receives
 * it.
 */
#include "support/takings_gen.h"

#include "support/bench_util.h"

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>
#include <cmath>
#include <random>
#include <sqlite3.h>

namespace pos::bench {

namespace {

// Pads milliseconds to six fraction digits, so stamps have equal width and sort as text in time
// order.
QByteArray stamp(const QDateTime& utc)
{
    return utc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz000")).toUtf8();
}

} // namespace

QString make_takings_database(const QString& dir, const TakingsStoreSize& size)
{
    const QString path = generated_database_path(dir);
    const QString tag
        = QStringLiteral("takings-%1-%2-%3").arg(size.sales).arg(size.returns).arg(size.shift_sales);
    sqlite3* db = begin_generated_database(dir, tag);
    if (!db) return path;
    const char* who = "takings generator";
    // A fixed seed repeats the same draws on each run, and moving a pick() changes those after it.
    std::mt19937 rng(11);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };

    const QDateTime start(QDate(TAKINGS_YEAR, 1, 1), QTime(0, 0), QTimeZone::utc());
    const qint64 span_s
        = start.secsTo(QDateTime(QDate(TAKINGS_YEAR, 12, 31), QTime(23, 59, 59), QTimeZone::utc()));
    // Item n of n falls on December 31 at 23:59:59. n must not be zero.
    auto at = [&](int i, int n) { return start.addSecs(qint64(double(i) / n * double(span_s))); };
    // With the default sizes this is sale 998,001, which leaves exactly 2,000 sales up to the
    // last. shift_sales must be between 1 and the number of sales.
    const int first_in_shift = size.sales - size.shift_sales + 1;
    // Opening a minute before the first shift sale and closing a second after the last keeps those
    // sales strictly inside the shift.
    const QDateTime opened = at(first_in_shift, size.sales).addSecs(-60);
    const QDateTime closed = at(size.sales, size.sales).addSecs(1);

    sqlite3_stmt* shift = prepare_checked(db,
        "INSERT INTO shifts (id, cashier_id, opening_cash, closing_cash, opened_at, closed_at, "
        "expected_cash) "
        "VALUES (1, 2, 150, ?, ?, ?, NULL)",
        who);
    sqlite3_bind_double(shift, 1, 0.0);
    bind_utf8(shift, 2, stamp(opened));
    bind_utf8(shift, 3, stamp(closed));
    step_checked(db, shift, who);
    sqlite3_finalize(shift);

    sqlite3_stmt* sale = prepare_checked(db,
        "INSERT INTO sales (invoice_no, cashier_id, shift_id, subtotal, tax_total, discount_total, "
        "grand_total, payment_status, customer_name, created_at) "
        "VALUES (?, 2, ?, ?, ?, ?, ?, 'paid', 'Walk-in Customer', ?)",
        who);
    sqlite3_stmt* pay
        = prepare_checked(db, "INSERT INTO payments (sale_id, method, amount) VALUES (?, ?, ?)", who);
    auto payment = [&](sqlite3_int64 id, const char* method, double amount) {
        sqlite3_bind_int64(pay, 1, id);
        // SQLITE_STATIC skips the copy, which holds because every caller passes a string literal.
        sqlite3_bind_text(pay, 2, method, -1, SQLITE_STATIC);
        sqlite3_bind_double(pay, 3, amount);
        step_checked(db, pay, who);
    };
    for (int i = 1; i <= size.sales; ++i) {
        const double subtotal = 1 + pick(20000) / 100.0;
        // Every seventh sale gets 5% off, and 7% tax is taken on the rest, both rounded to cents.
        // A subtotal of 40.00 gives discount 2.00, tax 2.66 and a grand total of 40.66.
        const double discount = i % 7 == 0 ? std::round(subtotal * 5) / 100.0 : 0.0;
        const double tax = std::round((subtotal - discount) * 7) / 100.0;
        const double grand = subtotal - discount + tax;
        bind_utf8(sale, 1, "INV-" + QByteArray::number(i));
        if (i >= first_in_shift)
            sqlite3_bind_int64(sale, 2, 1);
        else
            sqlite3_bind_null(sale, 2);
        sqlite3_bind_double(sale, 3, subtotal);
        sqlite3_bind_double(sale, 4, tax);
        sqlite3_bind_double(sale, 5, discount);
        sqlite3_bind_double(sale, 6, grand);
        bind_utf8(sale, 7, stamp(at(i, size.sales)));
        step_checked(db, sale, who);
        // Must be read before the payments, whose own inserts replace the connection's last row
        // id.
        const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
        // Of every ten sales, six are paid in cash, two by card, one by both and one by other
        // means.
        switch (i % 10) {
        case 6:
        case 7:
            payment(id, "card", grand);
            break;
        case 8: // card for part, cash with change for the rest
            // For 40.66 the card pays 20 and cash 21, so the payments exceed the total by 0.34.
            payment(id, "card", std::floor(grand / 2));
            payment(id, "cash", std::ceil(grand - std::floor(grand / 2)));
            break;
        case 9:
            payment(id, "other", grand);
            break;
        default: // cash, rounded up to the next 5
            // A total of 40.66 is stored as 45, the amount handed over and not the amount kept.
            payment(id, "cash", std::ceil(grand / 5) * 5);
        }
    }
    sqlite3_finalize(sale);
    sqlite3_finalize(pay);

    sqlite3_stmt* ret = prepare_checked(db,
        "INSERT INTO returns (sale_id, qty, restocked, created_by_id, created_at, refund_amount, shift_id) "
        "VALUES (?, 1, 1, 2, ?, ?, ?)",
        who);
    // These come on top of size.returns and fill the end of the loop, the only returns given the
    // shift's id.
    const int shift_returns = 40;
    for (int r = 1; r <= size.returns + shift_returns; ++r) {
        const bool in_shift = r > size.returns;
        const int of_sale = in_shift ? first_in_shift + pick(size.shift_sales) : 1 + pick(size.sales);
        sqlite3_bind_int64(ret, 1, of_sale);
        // Shift returns fall 1 to 60 seconds before closing: r = 20,001 leaves 21, so 22 seconds
        // before.
        bind_utf8(ret, 2, stamp(in_shift ? closed.addSecs(-1 - r % 60) : at(r, size.returns)));
        sqlite3_bind_double(ret, 3, 1 + pick(5000) / 100.0);
        if (in_shift)
            sqlite3_bind_int64(ret, 4, 1);
        else
            sqlite3_bind_null(ret, 4);
        step_checked(db, ret, who);
    }
    sqlite3_finalize(ret);

    sqlite3_stmt* move = prepare_checked(db,
        "INSERT INTO cash_movements (shift_id, amount, reason, created_by_id, created_at) VALUES (1, ?, ?, "
        "2, ?)",
        who);
    // Ten payouts of 12.50 and ten top-ups of 25.00 add a net 125.00 to the drawer, one a minute
    // from opening.
    for (int m = 0; m < 20; ++m) {
        sqlite3_bind_double(move, 1, m % 2 ? 25.0 : -12.5);
        bind_utf8(move, 2, m % 2 ? "Float top-up" : "Petty cash");
        bind_utf8(move, 3, stamp(opened.addSecs(60 * (m + 1))));
        step_checked(db, move, who);
    }
    sqlite3_finalize(move);

    finish_generated_database(db, dir, tag);
    return path;
}

} // namespace pos::bench
