#pragma once

#include <QString>

namespace pos::bench {

// Sizes of a generated back-office catalogue.
struct InventorySize {
    int products = 0;
    int categories = 0;
    int suppliers = 0;
};

// 100,000 products, 5,000 categories and 1,000 suppliers; tiny under POS_BENCH_SMOKE=1.
InventorySize large_inventory();

// Writes (once, then reuses) a prepared pos.db in `dir` with the given numbers of products, categories
// and suppliers (every tenth supplier inactive), the first-run units and a few more, products spread
// over every category, unit and supplier, a third with two volume tiers, some inactive and some at or
// below their reorder level, names in mixed letter case. Returns the database's path.
QString make_inventory_database(const QString& dir, const InventorySize& size);

} // namespace pos::bench
