#pragma once

#include <QString>
#include <QStringList>

class QAbstractItemModel;
class QWidget;

namespace pos {
struct ReportTable;
}

namespace pos::ui {

// The export actions of a report table: ask for the file (the bare proposed name, no folder), add the
// extension when missing, refuse an empty table with "Nothing to Export" (after the name is chosen, no
// file written), write the texts the table shows, and say "Exported" / "Saved to:" or "Export Failed".
// A cancelled file dialog stops silently. Nothing is thrown.
void export_table_to_pdf(QWidget* parent, const QAbstractItemModel& table, const QString& title,
    const QString& summary = {}, const QString& default_name = QStringLiteral("report.pdf"));
void export_table_to_xlsx(QWidget* parent, const QAbstractItemModel& table, const QString& title,
    const QString& summary = {}, const QString& default_name = QStringLiteral("report.xlsx"));

// The same for a report table: `heading` stands under the title, and the workbook writes the numbers of
// its money, quantity and count columns as numbers.
void export_report_to_pdf(QWidget* parent, const ReportTable& table, const QString& title,
    const QStringList& heading, const QString& summary, const QString& default_name);
void export_report_to_xlsx(QWidget* parent, const ReportTable& table, const QString& title,
    const QStringList& heading, const QString& summary, const QString& default_name);

} // namespace pos::ui
