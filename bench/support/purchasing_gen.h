#pragma once

#include "support/bench_util.h"

#include <QString>

namespace pos::bench {

// Writes a prepared pos.db with 200 products, 20 suppliers and `orders` purchase orders of one to five
// lines each (statuses mixed, created a minute apart, every third with notes) into `dir`, through the sqlite3
// C API in one transaction. Reuses a file made earlier for the same size. Returns the database's path.
QString make_purchasing_database(const QString& dir, int orders);

} // namespace pos::bench
