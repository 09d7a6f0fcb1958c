#pragma once

#include <QString>
#include <charconv>
#include <cmath>
#include <vector>

namespace pos {

// The text of a number: whole numbers without a decimal point, others in their shortest exact decimal form.
inline QString number_text(double v)
{
    if (v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(qint64(v));
    char out[64];
    const auto res = std::to_chars(out, out + sizeof out, v);
    return QString::fromLatin1(out, res.ptr - out);
}

// One cell of an imported sheet as the workbook stored it: nothing, a text, a number or true/false.
// `text` holds the text of a text cell; for a number it is empty unless the file wrote digits that a
// double cannot hold (a long whole number keeps exactly the digits written).
struct CellValue {
    enum class Kind { Empty, Text, Number, Boolean };
    Kind kind = Kind::Empty;
    QString text;
    double number = 0.0;
    bool boolean = false;

    static CellValue make_text(QString t) { return { Kind::Text, std::move(t), 0.0, false }; }
    static CellValue make_number(double v, QString digits)
    {
        return { Kind::Number, std::move(digits), v, false };
    }
    static CellValue make_bool(bool b) { return { Kind::Boolean, {}, b ? 1.0 : 0.0, b }; }

    bool is_empty() const { return kind == Kind::Empty; }
    // The cell's text: text as is, numbers as written, booleans as True / False, empty as "".
    QString to_text() const
    {
        if (kind == Kind::Boolean) return boolean ? QStringLiteral("True") : QStringLiteral("False");
        if (kind == Kind::Number && text.isEmpty()) return number_text(number);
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
