#pragma once

#include <QString>

namespace pos::bench {

// The generated catalogue of make_catalog_database (its names, categories, pictures and barcodes) with
// `sales` paid sales of one to three of its products each (items and a cash payment), as a store that has
// traded for some years holds. Reuses the file when it already holds that many sales. Returns its path.
QString make_busy_catalog_database(const QString& dir, int products, int sales);

} // namespace pos::bench
