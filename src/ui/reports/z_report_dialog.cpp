/*
 * Shows the Z report of a closed shift in a modal dialog and lets the user print it or save it as
 * a PDF. open_z_report loads the report and decides whether there is anything to show, then runs
 * the dialog on its own copy. The view, the printout and the PDF are each produced from that one
 * stored copy, through lines(), html() and rows().
 */
#include "ui/reports/z_report_dialog.h"

#include "core/db/database.h"
#include "core/sales/receipt.h"
#include "services/print_service.h"
#include "ui/common/printout_view.h"
#include "ui/common/prompts.h"
#include "ui/common/run_action.h"
#include "ui/common/text_table_model.h"
#include "ui/common/tones.h"
#include "ui/reports/table_export.h"

#include <QFont>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pos::ui {

// The report is taken by value and moved into report_, so the body must read report_ and not the
// parameter.
ZReportDialog::ZReportDialog(QWidget* parent, ZReport report)
    : QDialog(parent)
    , report_(std::move(report))
{
    setWindowTitle(QStringLiteral("Z Report"));
    setModal(true);
    resize(460, 640);

    auto* layout = new QVBoxLayout(this);
    view_ = make_printout_view(this, report_.lines().join(QLatin1Char('\n')), 10);
    layout->addWidget(view_, 1);

    auto* buttons = new QHBoxLayout;
    print_button_ = make_button(QStringLiteral("Print"), Tone::Confirm, this);
    pdf_button_ = make_button(QStringLiteral("Save PDF"), Tone::Secondary, this);
    close_button_ = new QPushButton(QStringLiteral("Close"), this);
    // Push buttons in a QDialog are auto-default unless told otherwise, and a focused one would
    // then take the Enter key. With that off for these two, Enter goes to Close and does not start
    // a print by accident.
    for (QPushButton* b : { print_button_, pdf_button_ })
        b->setAutoDefault(false);
    close_button_->setDefault(true);
    connect(print_button_, &QPushButton::clicked, this, &ZReportDialog::print);
    connect(pdf_button_, &QPushButton::clicked, this, &ZReportDialog::save_pdf);
    connect(close_button_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(print_button_);
    buttons->addWidget(pdf_button_);
    buttons->addStretch(1);
    buttons->addWidget(close_button_);
    layout->addLayout(buttons);
}

void ZReportDialog::print()
{
    // The receipt printer is read at every print, as for receipts; a cancelled dialog says nothing.
    try {
        print_receipt_html(report_.html(), _get_configured_printer_name(), this);
    } catch (const PrintError& e) {
        prompts().critical(this, QStringLiteral("Print Failed"), e.message());
    } catch (const DbError& e) {
        prompts().critical(this, QStringLiteral("Print Failed"), e.message());
    }
}

// Turns the label and value pairs into a two-column table and gives it to the general table
// export, which asks for the file and shows the messages. The local model may live on the stack
// because the export reads it before returning.
void ZReportDialog::save_pdf()
{
    TextTableModel table({ QStringLiteral("Item"), QStringLiteral("Amount") });
    std::vector<TextTableModel::Row> rows;
    for (const auto& [label, value] : report_.rows())
        rows.push_back({ { label, value } });
    table.set_rows(std::move(rows));
    // For shift 12 the summary ends in "Shift 12" and the proposed name is Z_Report_12.pdf.
    export_table_to_pdf(this, table, QStringLiteral("Z Report"),
        report_.store_name + QStringLiteral("   Shift %1").arg(report_.shift_id),
        QStringLiteral("Z_Report_%1.pdf").arg(report_.shift_id));
}

void open_z_report(QWidget* parent, qint64 shift_id)
{
    // Ids of zero or below cannot name a stored shift, so they are dropped before any loading.
    if (shift_id <= 0) return;
    run_action(parent, QStringLiteral("Could not open the Z report: "), [&] {
        const std::optional<ZReport> z = load_z_report(shift_id);
        if (!z) return;
        // An empty closing time marks a shift that is still open.
        if (z->closed_at.isEmpty()) {
            prompts().information(parent, QStringLiteral("Shift Open"),
                QStringLiteral("Shift %1 is still open: its Z report is made when the drawer is closed.")
                    .arg(shift_id));
            return;
        }
        // The dialog is a local object, so it lasts only for the exec_dialog call and is destroyed
        // right after it.
        ZReportDialog dialog(parent, *z);
        prompts().exec_dialog(&dialog);
    });
}

} // namespace pos::ui
