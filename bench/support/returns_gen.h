#pragma once

#include "support/bench_util.h"

#include <QString>

namespace pos::bench {

// A shop with a long history for the returns screen, written through the sqlite3 C API in one transaction
// and reused when `dir` already holds one of the same size:
// - `sales` paid sales of one to three items over several years, invoice numbers as checkout writes them
//   ("INV-" + local yyyyMMddHHmmss), cashiers among six users;
// - RARE_CUSTOMER on every hundredth sale, spread over the whole history; the other sales carry a walk-in
//   or one of two thousand other names;
// - RARE_INVOICE_DIGITS ending the invoice number of every ten-thousandth sale and nowhere else;
// - one sale with BIG_SALE_LINES lines and returns against it (most naming a line, some only a product).
inline const QString RARE_CUSTOMER = QStringLiteral("Grace Okafor");
inline const QString RARE_INVOICE_DIGITS = QStringLiteral("4217");
inline const QString NO_MATCH_TEXT = QStringLiteral("zqxw");
constexpr int BIG_SALE_LINES = 200;

struct ReturnsDatabase {
    QString path;
    qint64 big_sale_id = 0;
};
ReturnsDatabase make_returns_database(const QString& dir, int sales);

// `count` expenses spread evenly over the year 2024 in six categories, the methods in turn.
QString make_expenses_database(const QString& dir, int count);

} // namespace pos::bench
