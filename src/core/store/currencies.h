#pragma once

#include <QString>
#include <array>
#include <optional>

namespace pos {

// One choice of the store's currency. The symbol is kept exactly as fmt_money puts it before the
// number: a few end with a space that separates them from the digits.
struct Currency {
    const char* country; // UTF-8
    const char* code;
    const char* symbol; // UTF-8, untrimmed
};

inline constexpr int CURRENCY_COUNT = 131;

// Every currency choice, in alphabetical order of country (the order of the drop-down). Countries that
// share a code share its symbol.
extern const std::array<Currency, CURRENCY_COUNT> CURRENCIES;

// "{country} — {code} ({symbol without surrounding spaces})", e.g. "Pakistan — PKR (Rs.)".
QString currency_label(const Currency& currency);

// The index in CURRENCIES to show for a saved currency: the row whose code and country both match the
// saved ones, else the first row with the code; the Pakistan row when no code is saved (absent or empty);
// -1 when the code is not in the list (Store Setup then shows the saved currency as an item of its own).
int currency_index_for_saved(const std::optional<QString>& code, const std::optional<QString>& country);

} // namespace pos
