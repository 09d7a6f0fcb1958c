/*
 * Asks for a file name, then writes a table to it as a PDF or an Excel workbook and reports the
 * outcome. The public functions differ in their input: a Qt model first goes through export_model,
 * which wraps it as a ReportTable, while a ReportTable goes straight to export_table. That
 * function holds the sequence both formats share, and Kind picks the texts, the extension and the
 * writer.
 */
#include "ui/reports/table_export.h"

#include "core/app/files.h"
#include "services/report_export.h"
#include "ui/common/progress_dialog.h"
#include "ui/common/prompts.h"
#include "ui/common/run_action.h"

#include <QAbstractItemModel>
#include <memory>

namespace pos::ui {

namespace {

enum class Kind { Pdf, Xlsx };

// Runs name, extension, empty check, write and message in that order. An exception from the
// writers ends here as a message box or, for a cancel, as a silent return.
void export_table(QWidget* parent, const ReportTable& table, const ReportDocument& doc,
    const QString& default_name, Kind kind)
{
    const bool pdf = kind == Kind::Pdf;
    QString path = prompts().save_file_name(parent,
        pdf ? QStringLiteral("Save Report as PDF") : QStringLiteral("Save Report as Excel"), default_name,
        pdf ? QStringLiteral("PDF Files (*.pdf)") : QStringLiteral("Excel Files (*.xlsx)"),
        pdf ? QStringLiteral("pdf") : QStringLiteral("xlsx"));
    // An empty path means the file dialog was cancelled, so this comes before with_extension,
    // which must not be given an empty name to complete.
    if (path.isEmpty()) return;
    path = with_extension(path, pdf ? QStringLiteral(".pdf") : QStringLiteral(".xlsx"));
    if (table.rows == 0) {
        prompts().information(parent, QStringLiteral("Nothing to Export"),
            QStringLiteral("This report has no rows to export."));
        return;
    }
    // Stays null as long as the write succeeds. The test after the try block is isNull, so an
    // empty but non-null text would still count as a failure.
    QString error;
    try {
        // A few hundred rows write in a blink; a progress dialog would only flash.
        std::unique_ptr<WorkProgress> progress;
        // With 500 rows no dialog is made, with 501 there is one. The pointer lives inside the try
        // block, so the dialog is gone before a result message appears.
        if (table.rows > 500)
            progress = std::make_unique<WorkProgress>(parent, QStringLiteral("Export"),
                pdf ? QStringLiteral("Writing the PDF...") : QStringLiteral("Writing the workbook..."), true);
        // Small tables pass an empty ProgressFn. Otherwise the callback belongs to the progress
        // object, which is declared first and so outlives it.
        const ProgressFn report = progress ? progress->callback() : ProgressFn();
        if (pdf)
            write_report_pdf(path, doc, table, report);
        else
            write_report_xlsx(path, doc, table, report);
    } catch (const WorkCancelled&) {
        return; // stopped by the user: no file, nothing to say
    } catch (...) {
        // The WorkCancelled branch has to stay ahead of this one, or a cancelled export would be
        // shown as a failed one.
        error = current_error_text();
    }
    if (!error.isNull()) {
        prompts().critical(parent, QStringLiteral("Export Failed"),
            (pdf ? QStringLiteral("Could not save PDF:\n") : QStringLiteral("Could not save Excel file:\n"))
                + error);
        return;
    }
    prompts().information(parent, QStringLiteral("Exported"), QStringLiteral("Saved to:\n") + path);
}

// Adapts a Qt model to the ReportTable that export_table expects, with its headers and cells taken
// as display text.
void export_model(QWidget* parent, const QAbstractItemModel& model, const QString& title,
    const QString& summary, const QString& default_name, Kind kind)
{
    // Read when the file is chosen: an empty model is refused after the name, as every export does.
    ReportTable table;
    table.headers.clear();
    for (int c = 0; c < model.columnCount(); ++c)
        table.headers << model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    table.rows = model.rowCount();
    // Cells are fetched from the model while the file is written, not copied here. The lambda
    // holds a reference, which is valid because export_table finishes before this function
    // returns.
    table.cell = [&model](int r, int c) { return model.data(model.index(r, c), Qt::DisplayRole).toString(); };
    // Rows of a plain model carry no record id here, so each one answers 0.
    table.id = [](int) -> qint64 { return 0; };
    export_table(parent, table, ReportDocument { title, {}, summary }, default_name, kind);
}

} // namespace

void export_table_to_pdf(QWidget* parent, const QAbstractItemModel& table, const QString& title,
    const QString& summary, const QString& default_name)
{
    export_model(parent, table, title, summary, default_name, Kind::Pdf);
}

void export_table_to_xlsx(QWidget* parent, const QAbstractItemModel& table, const QString& title,
    const QString& summary, const QString& default_name)
{
    export_model(parent, table, title, summary, default_name, Kind::Xlsx);
}

void export_report_to_pdf(QWidget* parent, const ReportTable& table, const QString& title,
    const QStringList& heading, const QString& summary, const QString& default_name, const QImage& chart)
{
    export_table(parent, table, ReportDocument { title, heading, summary, chart }, default_name, Kind::Pdf);
}

// Hands the ReportTable on unchanged, so its own cell and id functions are used instead of the
// display-text adapter in export_model.
void export_report_to_xlsx(QWidget* parent, const ReportTable& table, const QString& title,
    const QStringList& heading, const QString& summary, const QString& default_name)
{
    export_table(parent, table, ReportDocument { title, heading, summary }, default_name, Kind::Xlsx);
}

} // namespace pos::ui
