#pragma once

#include "core/app/progress.h"
#include "core/import/import_rows.h"

#include <QDialog>
#include <functional>

class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace pos::ui {

enum class BulkImportKind { Products, Suppliers };

// Shows the bulk import dialog for products ("Bulk Import Products") or suppliers ("Bulk Import
// Suppliers") modally through the prompts seam; returns when it is closed. The caller reloads its lists
// afterwards (an import may have created products, categories, units or suppliers).
void open_bulk_import_dialog(QWidget* parent, BulkImportKind kind);

// Offers a sample template to save and imports a workbook, showing what the import did.
class BulkImportDialog : public QDialog {
    Q_OBJECT
public:
    using ImportFn = std::function<ImportResult(const QString& path, const ProgressFn& progress)>;
    using TemplateFn = std::function<void(const QString& path)>;

    BulkImportDialog(QWidget* parent, const QString& title, ImportFn import_fn, TemplateFn template_fn,
        const QString& template_name);

    // Asks where to save the template (proposed in the Desktop folder) and writes it there.
    void download_template();
    // Asks for a workbook, imports it with a progress dialog and shows the outcome.
    void run_import();
    // Replaces the result area's text with an import's counts and row problems.
    void show_result(const ImportResult& result);

    QPushButton* template_button() const { return template_button_; }
    QPushButton* import_button() const { return import_button_; }
    QPlainTextEdit* result_area() const { return result_area_; }

private:
    ImportFn import_fn_;
    TemplateFn template_fn_;
    QString template_name_;
    QPushButton* template_button_ = nullptr;
    QPushButton* import_button_ = nullptr;
    QPlainTextEdit* result_area_ = nullptr;
};

} // namespace pos::ui
