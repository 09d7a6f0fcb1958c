#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace pos {

extern const QString DEFAULT_CURRENCY_SYMBOL; // "Rs. "

// The configured currency symbol as stored (trailing space included), or the default when none is set or
// the settings cannot be read. Kept in memory until this process writes the settings row again.
QString get_currency_symbol();

// Symbol + number with "," grouping and exactly two decimals, rounded from the exact binary value with
// ties to even; a negative number keeps its sign even when it rounds to zero. Anything that does not
// convert to a finite number gives the symbol and "0.00".
QString fmt_money(double value);
QString fmt_money(const QVariant& value);
QString fmt_money(const std::optional<double>& value);
QString fmt_money(const char* text);
QString fmt_money(const QString& text);

// fmt_money with every space as a no-break space (U+00A0): a label that wraps never parts the symbol
// from its number.
QString fmt_money_unbroken(double value);

// The number part of fmt_money without the symbol.
QString fmt_money_number(double value);

// The store's name (installation setting; "My Store" when none is set).
QString get_store_name();

} // namespace pos
