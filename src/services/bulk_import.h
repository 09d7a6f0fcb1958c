#pragma once

#include "core/app/progress.h"
#include "core/import/import_rows.h"

#include <QString>

namespace pos {

// Imports the active sheet of a workbook into the catalogue in one unit of work, committed once: products
// matched by SKU (created or updated; categories, suppliers and units they name created on the way) or
// suppliers matched by name. Throws ImportError with the import's own messages (missing columns, a failed
// save) and XlsxError / other errors for a file that is no readable workbook; nothing is stored then.
// `progress` hears how far the sheet has been read and written.
ImportResult import_products_from_excel(const QString& path, const ProgressFn& progress = {});
ImportResult import_suppliers_from_excel(const QString& path, const ProgressFn& progress = {});

// Write the sample workbooks (a styled header row, sample rows and a "Notes" sheet), replacing a file of
// that name; throw FileError with the system's description when it cannot be written.
void generate_products_template(const QString& path);
void generate_suppliers_template(const QString& path);

} // namespace pos
