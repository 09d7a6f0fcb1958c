#pragma once

#include <QString>

class QAbstractItemModel;
class QWidget;

namespace pos::ui {

// The export actions of a report table: ask for the file (the bare proposed name, no folder), add the
// extension when missing, refuse an empty table with "Nothing to Export" (after the name is chosen, no
// file written), write the texts the table shows, and say "Exported" / "Saved to:" or "Export Failed".
// A cancelled file dialog stops silently. Nothing is thrown.
void export_table_to_pdf(QWidget* parent, const QAbstractItemModel& table, const QString& title,
    const QString& summary = {}, const QString& default_name = QStringLiteral("report.pdf"));
void export_table_to_xlsx(QWidget* parent, const QAbstractItemModel& table, const QString& title,
    const QString& summary = {}, const QString& default_name = QStringLiteral("report.xlsx"));

} // namespace pos::ui
