#pragma once

class QWidget;

namespace pos::ui {

enum class BulkImportKind { Products, Suppliers };

// Shows the bulk import dialog for products ("Bulk Import Products") or suppliers ("Bulk Import
// Suppliers") modally through the prompts seam; returns when it is closed. The caller reloads its lists
// afterwards (an import may have created products, categories, units or suppliers).
void open_bulk_import_dialog(QWidget* parent, BulkImportKind kind);

} // namespace pos::ui
