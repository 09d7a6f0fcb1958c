#pragma once

#include <QDate>

namespace pos::test {

// The size of a generated shop.
struct ShopSize {
    int products = 1000;
    int sales = 10000; // one to seven lines each
    int purchase_orders = 300;
    int returns = 500;
    int purchase_returns = 100;
    int expenses = 500;
};

// Writes a whole shop into the prepared database of the current TempApp in one unit of work: products
// in ten categories (some inactive, some without cost or category), cashiers, customers and walk-ins,
// paid sales with their lines and payments spread over the 60 days up to `last_day`, returns of sold
// lines, purchase orders of every status with their lines, purchase returns and expenses. The same size
// and day give the same rows, with the same ids, on either backend.
void seed_generated_shop(const ShopSize& size, const QDate& last_day);

} // namespace pos::test
