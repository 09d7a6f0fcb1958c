// The bulk import dialog: as it opens, and after an import in which some rows had problems.
#include "registry.h"

#include "services/bulk_import.h"
#include "ui/import/bulk_import_dialog.h"

using namespace pos;

namespace {

ui::BulkImportDialog* products_dialog()
{
    return new ui::BulkImportDialog(nullptr, QStringLiteral("Bulk Import Products"),
        import_products_from_excel, generate_products_template,
        QStringLiteral("Products_Import_Template.xlsx"));
}

const shots::Registration registration {
    { QStringLiteral("bulk_import_dialog"), { 480, 380 },
        [](const shots::DemoData&) -> QWidget* { return products_dialog(); } },
    // The result is shown as an import reports it; the demo catalogue itself stays as other shots expect it.
    { QStringLiteral("bulk_import_dialog_result"), { 480, 380 },
        [](const shots::DemoData&) -> QWidget* {
            auto* d = products_dialog();
            d->show_result({ 1184, 37,
                { QStringLiteral("Row 14: missing Name, skipped."),
                    QStringLiteral("Row 209: missing Name, skipped."),
                    QStringLiteral("Row 1032: missing Name, skipped.") },
                { QStringLiteral("Row 37: opening stock ignored for an existing product") } });
            return d;
        } },
};

} // namespace
