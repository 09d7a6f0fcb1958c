#pragma once

#include "core/db/records.h"

#include <QDateTime>
#include <vector>

namespace pos::test {

// What a till writer of the crash tests starts from: the active products in id order, the "Cashier"
// user, and the moment to set the clock to, one second after the newest stored invoice (so invoice numbers
// stay unique across restarts), or 2024-06-01 10:00 local on an empty shop. Fewer than `min_products`
// active products throw DbError.
struct TillStart {
    std::vector<Product> products;
    qint64 cashier_id = 0;
    QDateTime clock;
};
TillStart load_till_start(size_t min_products);

} // namespace pos::test
