#pragma once

#include <QString>
#include <vector>

namespace pos {

// One cell of an imported sheet as the workbook stored it: nothing, a text, a number or true/false.
// `text` holds the text of a text cell, and for a number its digits as written (a whole number without a
// decimal point, so a 13-digit barcode keeps exactly its 13 digits).
struct CellValue {
    enum class Kind { Empty, Text, Number, Boolean };
    Kind kind = Kind::Empty;
    QString text;
    double number = 0.0;
    bool boolean = false;

    static CellValue make_text(QString t) { return { Kind::Text, std::move(t), 0.0, false }; }
    static CellValue make_number(double v, QString digits) { return { Kind::Number, std::move(digits), v, false }; }
    static CellValue make_bool(bool b) { return { Kind::Boolean, {}, b ? 1.0 : 0.0, b }; }

    bool is_empty() const { return kind == Kind::Empty; }
    // The cell's text: text as is, numbers as written, booleans as True / False, empty as "".
    QString to_text() const
    {
        if (kind == Kind::Boolean) return boolean ? QStringLiteral("True") : QStringLiteral("False");
        return text;
    }
};

struct SheetCell {
    int column = 0; // 1 for column A
    CellValue value;
};

// One sheet row: its 1-based number and the cells of it that hold a value, in the order of the file.
struct SheetRow {
    int number = 0;
    std::vector<SheetCell> cells;

    // The cell in a 1-based column (the later one when a damaged file names a column twice), or an empty
    // cell.
    const CellValue& cell(int column) const
    {
        static const CellValue empty;
        for (auto it = cells.rbegin(); it != cells.rend(); ++it)
            if (it->column == column) return it->value;
        return empty;
    }
};

} // namespace pos
