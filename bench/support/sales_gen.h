#pragma once

#include "support/bench_util.h"

#include <QString>

namespace pos::bench {

// Writes a prepared pos.db with `products` products (a third with two tiers) and `sales` paid sales of
// one to three items each (with their ledger rows and payments) into `dir`, through the sqlite3 C API in
// one transaction. Reuses a file made earlier for the same sizes.
QString make_store_database(const QString& dir, int products, int sales);

} // namespace pos::bench
