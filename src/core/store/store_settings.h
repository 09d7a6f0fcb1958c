#pragma once

#include "core/db/records.h"
#include "core/sales/scale_barcode.h"

#include <QString>
#include <optional>

namespace pos {

// What the Store Setup form saves. Texts as typed; the printer value as its drop-down item carries it
// ("" for the system's default printer, ASK_EVERY_TIME, or an installed printer's name); the currency
// as its CURRENCIES row gives it (symbol untrimmed).
struct StoreSettingsInput {
    QString address;
    QString city;
    QString country;
    QString phone;
    QString email;
    QString website;
    QString receipt_printer_name;
    QString currency_country;
    QString currency_code;
    QString currency_symbol;
    ScaleBarcodeSettings scale;
};

// The settings row (id 1), or std::nullopt while it does not exist. Opens its own session.
std::optional<StoreSettings> read_store_settings();

// Writes the form into row 1 in one commit, creating the row when it is missing. The six texts are
// trimmed and stored as NULL when empty; an empty printer value is stored as NULL. theme_mode is left
// as it is (a new row gets the column's default, the dark look a missing row already stands for).
// Scale settings that cannot be used are refused with pos::Error (scale_settings_problem) and nothing
// is written.
void save_store_settings(const StoreSettingsInput& input);

// The configured receipt printer as stored (NULL gives std::nullopt, as does a missing row): the name
// receipts and stickers are printed on.
std::optional<QString> configured_printer_name();

} // namespace pos
