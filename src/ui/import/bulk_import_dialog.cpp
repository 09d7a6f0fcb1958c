/*
 * Offers a sample Excel template and imports a filled-in one, for whichever kind of record the
 * caller's two functions handle. The dialog only picks paths, shows progress and reports; the
 * actual work is done by import_fn_ and template_fn_. open_bulk_import_dialog() is where a kind is
 * matched with its title, functions and file name. Both actions catch every exception themselves,
 * so a failure ends in a message box and the dialog stays usable.
 */
#include "ui/import/bulk_import_dialog.h"

#include "core/app/files.h"
#include "services/bulk_import.h"
#include "ui/common/progress_dialog.h"
#include "ui/common/prompts.h"
#include "ui/common/run_action.h"
#include "ui/common/tones.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pos::ui {

namespace {
const QString EXCEL_FILTER = QStringLiteral("Excel Files (*.xlsx)");
}

// The functions are taken by value and moved into the members, so the dialog holds its own copies
// for as long as it is open.
BulkImportDialog::BulkImportDialog(QWidget* parent, const QString& title, ImportFn import_fn,
    TemplateFn template_fn, const QString& template_name)
    : QDialog(parent)
    , import_fn_(std::move(import_fn))
    , template_fn_(std::move(template_fn))
    , template_name_(template_name)
{
    setWindowTitle(title);
    resize(480, 380);
    auto* layout = new QVBoxLayout(this);

    QLabel* hint = make_hint(QStringLiteral("Download the sample template, fill it in (or copy your existing "
                                            "data into the same columns), then "
                                            "import it. Existing records are updated, not duplicated — "
                                            "matched by SKU for products, or Name for "
                                            "suppliers."),
        this);
    // A style sheet on the label itself adds to the application's one, so only the size changes
    // here.
    hint->setStyleSheet(
        QStringLiteral("font-size: 9.5pt;")); // a little larger than other hints; colour from the theme
    layout->addWidget(hint);

    template_button_ = new QPushButton(QStringLiteral("Download Sample Template…"), this);
    import_button_ = make_button(QStringLiteral("Import From Excel…"), Tone::Confirm, this);
    layout->addWidget(template_button_);
    layout->addWidget(import_button_);

    result_area_ = new QPlainTextEdit(this);
    // Only the import writes here; the user can still select and copy the error lines.
    result_area_->setReadOnly(true);
    result_area_->setPlaceholderText(QStringLiteral("Import results will appear here…"));
    layout->addWidget(result_area_, 1);

    auto* close_row = new QHBoxLayout;
    close_row->addStretch(1);
    auto* close_button = new QPushButton(QStringLiteral("Close"), this);
    close_row->addWidget(close_button);
    layout->addLayout(close_row);

    connect(template_button_, &QPushButton::clicked, this, [this] { download_template(); });
    connect(import_button_, &QPushButton::clicked, this, [this] { run_import(); });
    // Accept just closes the dialog, since an import has already taken effect by the time its
    // result is shown.
    connect(close_button, &QPushButton::clicked, this, &QDialog::accept);
}

void BulkImportDialog::download_template()
{
    // Only a proposal for the file prompt; the user may choose another folder or name.
    const QString proposal = QDir::homePath() + QStringLiteral("/Desktop/") + template_name_;
    QString path = prompts().save_file_name(
        this, QStringLiteral("Save Template"), proposal, EXCEL_FILTER, QStringLiteral("xlsx"));
    if (path.isEmpty()) return;
    // Done before writing, so that the file and the "Saved to" message use the same path.
    path = with_extension(path, QStringLiteral(".xlsx"));
    try {
        template_fn_(path);
    } catch (...) {
        prompts().critical(this, QStringLiteral("Error"),
            QStringLiteral("Could not save template:\n") + current_error_text());
        // Leaves before the success message below.
        return;
    }
    prompts().information(this, QStringLiteral("Template Saved"), QStringLiteral("Saved to:\n") + path);
}

// Runs one import from file choice to report. An empty path means the choice was cancelled, and
// the results of an earlier import then stay on view. A failed import also leaves them, because
// show_result() is reached only on success.
void BulkImportDialog::run_import()
{
    const QString path = prompts().open_file_name(
        this, QStringLiteral("Select Excel File"), QDir::currentPath(), EXCEL_FILTER);
    if (path.isEmpty()) return;
    // Declared outside the try block because the report below still needs it.
    ImportResult result;
    try {
        // Lives only inside the try block: it is destroyed before a handler runs or the result is
        // shown, so no progress window lies under the message boxes.
        WorkProgress progress(this, windowTitle(), QStringLiteral("Importing…"));
        result = import_fn_(path, progress.callback());
    } catch (const ImportError& e) {
        // An ImportError brings a message fit for the user, shown as it is. This handler must stay
        // ahead of the catch-all, which marks everything else as unexpected.
        prompts().critical(this, QStringLiteral("Import Failed"), e.message());
        return;
    } catch (...) {
        prompts().critical(this, QStringLiteral("Import Failed"),
            QStringLiteral("Unexpected error:\n") + current_error_text());
        return;
    }
    // Fills the text area first, so the details can already be read behind the message box, which
    // gives only the two counts.
    show_result(result);
    prompts().information(this, QStringLiteral("Import Complete"),
        QStringLiteral("Created: %1   Updated: %2").arg(result.created).arg(result.updated));
}

void BulkImportDialog::show_result(const ImportResult& result)
{
    // The empty third entry becomes a blank line between the counts and the problems. With 3
    // created, 2 updated and no errors the text reads "Created: 3", "Updated: 2", a blank line,
    // "No errors."
    QStringList lines { QStringLiteral("Created: %1").arg(result.created),
        QStringLiteral("Updated: %1").arg(result.updated), QString() };
    if (result.errors.isEmpty()) {
        lines << QStringLiteral("No errors.");
    } else {
        // The count is the number of error entries, which follow one to a line.
        lines << QStringLiteral("%1 row(s) had problems and were skipped:").arg(result.errors.size());
        lines << result.errors;
    }
    // Notices are set off by a blank line and appear with or without errors.
    if (!result.notices.isEmpty()) lines << QString() << result.notices;
    result_area_->setPlainText(lines.join(u'\n'));
}

// Opens the dialog for one kind and returns when it is closed. Any kind other than Products is
// treated as suppliers, so a new kind needs its own branch in all four choices below.
void open_bulk_import_dialog(QWidget* parent, BulkImportKind kind)
{
    const bool products = kind == BulkImportKind::Products;
    BulkImportDialog dialog(parent,
        products ? QStringLiteral("Bulk Import Products") : QStringLiteral("Bulk Import Suppliers"),
        products ? BulkImportDialog::ImportFn(import_products_from_excel)
                 : BulkImportDialog::ImportFn(import_suppliers_from_excel),
        products ? BulkImportDialog::TemplateFn(generate_products_template)
                 : BulkImportDialog::TemplateFn(generate_suppliers_template),
        products ? QStringLiteral("Products_Import_Template.xlsx")
                 : QStringLiteral("Suppliers_Import_Template.xlsx"));
    prompts().exec_dialog(&dialog);
}

} // namespace pos::ui
