#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace pos::test {

// Runs tests/scripts/workbooks.py (openpyxl) with the arguments; returns its standard output. A failing run
// is reported through qWarning and gives an empty result with ok = false.
QByteArray run_workbooks_script(const QStringList& args, bool* ok = nullptr);

// Writes a workbook with openpyxl: one sheet per {"name", "rows"} entry of `sheets`, `active` selected.
bool write_workbook(const QString& path, const QJsonArray& sheets, int active = 0);
// One sheet named "Sheet1" holding the rows (arrays of texts, numbers, booleans and nulls).
bool write_sheet(const QString& path, const QJsonArray& rows);

// The damaged and foreign files of workbooks.py (not_zip, truncated, huge_entry, ...), written once per
// process into a temporary folder; returns the path of one of them.
QString bad_workbook(const QString& kind);

// openpyxl's view of a workbook (see workbooks.py inspect).
QJsonObject inspect_workbook(const QString& path);

} // namespace pos::test
