/*
 * Fills one worksheet through libxlsxwriter, with cell values derived from the row number, so
 * equal row counts give equal cells. A workbook already present under the final name is returned
 * at once. Otherwise the rows go into a temporary file, which takes the final name after a
 * successful close.
 */
#include "support/import_gen.h"

#include "support/catalog_gen.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <xlsxwriter.h>

namespace pos::bench {

QString make_import_workbook(const QString& dir, int rows)
{
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(QStringLiteral("import-v1-%1.xlsx").arg(rows));
    // The name holds the row count alone, so a change to the generated cells needs a new name, or
    // the earlier file is returned.
    if (QFile::exists(path)) return path;
    const QString temp = path + QStringLiteral(".part");
    lxw_workbook* wb = workbook_new(QFile::encodeName(temp).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Products");
    const char* headers[]
        = { "SKU", "Barcode", "Name", "Category", "Supplier", "Unit", "Cost Price", "Sale Price",
              "Tax Rate (%)", "Discount (%)", "Reorder Level", "Active (Yes/No)", "Sold By Amount (Yes/No)" };
    for (int c = 0; c < 13; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), headers[c], nullptr);
    for (int i = 1; i <= rows; ++i) {
        const lxw_row_t r = lxw_row_t(i);
        // Row 5 carries the SKU and barcode of catalogue product 5 as text, while row 7 gets
        // "IMP-7" and the number 5000000000007, which a double holds exactly.
        if (i % 5 == 0) {
            worksheet_write_string(ws, r, 0, catalog_sku(i).toUtf8().constData(), nullptr);
            worksheet_write_string(ws, r, 1, catalog_barcode(i).toUtf8().constData(), nullptr);
        } else {
            worksheet_write_string(ws, r, 0, QStringLiteral("IMP-%1").arg(i).toUtf8().constData(), nullptr);
            worksheet_write_number(ws, r, 1, 5000000000000.0 + i, nullptr);
        }
        worksheet_write_string(
            ws, r, 2, QStringLiteral("Imported item %1").arg(i).toUtf8().constData(), nullptr);
        worksheet_write_string(
            ws, r, 3, QStringLiteral("Import Group %1").arg(i % 40).toUtf8().constData(), nullptr);
        worksheet_write_string(
            ws, r, 4, QStringLiteral("Import Supplier %1").arg(i % 25).toUtf8().constData(), nullptr);
        worksheet_write_string(
            ws, r, 5, QStringLiteral("Import Unit %1").arg(i % 8).toUtf8().constData(), nullptr);
        worksheet_write_number(ws, r, 6, 10.0 + (i % 97) * 0.25, nullptr);
        worksheet_write_number(ws, r, 7, 15.0 + (i % 89) * 0.5, nullptr);
        worksheet_write_number(ws, r, 8, i % 3 == 0 ? 17 : 0, nullptr);
        worksheet_write_number(ws, r, 9, i % 11 == 0 ? 5 : 0, nullptr);
        worksheet_write_number(ws, r, 10, 10, nullptr);
        worksheet_write_string(ws, r, 11, "Yes", nullptr);
        worksheet_write_string(ws, r, 12, i % 7 == 0 ? "Yes" : "No", nullptr);
    }
    // libxlsxwriter writes the file and frees the workbook on closing, so the rename must come
    // second. An interrupted run leaves only the ".part" name, which the existence check above
    // ignores.
    if (workbook_close(wb) != LXW_NO_ERROR || !QFile::rename(temp, path)) {
        std::fprintf(stderr, "import_gen: could not write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

} // namespace pos::bench
