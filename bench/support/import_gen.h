#pragma once

#include <QString>

namespace pos::bench {

// Writes (once; reused while it exists) a product import workbook of `rows` data rows with all 13 template
// columns: every fifth row updates product number i of a generated catalogue (its SKU and barcode), the
// others are new products with numeric 13-digit barcodes; 40 categories, 25 suppliers and 8 units, none of
// them stored yet. Returns its path.
QString make_import_workbook(const QString& dir, int rows);

} // namespace pos::bench
