#pragma once

#include <QDate>
#include <QString>

namespace pos::bench {

// A year of a shop's takings for the cashing-up benchmarks.
struct TakingsStoreSize {
    int sales = 1000000; // paid sales evenly spread over TAKINGS_YEAR, each with one to two payments
    int returns = 20000; // with their refunds
    int shift_sales = 2000; // the year's last sales, in one closed drawer shift (id 1)
};

inline constexpr int TAKINGS_YEAR = 2025;

// Writes a prepared pos.db into `dir` through the sqlite3 C API in one transaction: the sales (no lines:
// the takings read none) with their payments (cash with change, card, split cash and card, other),
// returns with refund amounts, and one closed shift holding the last `shift_sales` sales with cash
// movements and refunds of its own. Reuses the file made earlier for the same size. Returns its path.
QString make_takings_database(const QString& dir, const TakingsStoreSize& size);

} // namespace pos::bench
