#include "ui/import/bulk_import_dialog.h"

#include "ui/shell/prompts.h"

namespace pos::ui {

// Placeholder until the import dialog is built: says so instead of doing nothing.
void open_bulk_import_dialog(QWidget* parent, BulkImportKind kind)
{
    prompts().information(parent,
        kind == BulkImportKind::Products ? QStringLiteral("Bulk Import Products")
                                         : QStringLiteral("Bulk Import Suppliers"),
        QStringLiteral("Bulk import is not available yet."));
}

} // namespace pos::ui
