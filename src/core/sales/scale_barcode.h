#pragma once

#include "core/db/records.h"

#include <QString>
#include <bitset>
#include <optional>

namespace pos {

class Session;

// Barcodes printed by label-printing scales: an EAN-13 whose first two digits are a prefix of the shop's
// choosing (20-29 by default), followed by the scale's item code and a weight or a price:
//
//   P P I I I I I V V V V V C      item code 5 digits, value 5 digits (the defaults)
//   P P I I I I I K V V V V C      the same with a price check digit K over a 4-digit price
//
// The item code follows the prefix, the value ends just before the check digit C, the price check digit
// stands right before the price; digits between item code and value are not read.

inline constexpr int EAN13_LENGTH = 13;
// The digits between the 2-digit prefix and the check digit that item code and value share.
inline constexpr int SCALE_BODY_DIGITS = 10;
inline constexpr int SCALE_MAX_DECIMALS = 3;
// The only price length the price check digit is defined for here.
inline constexpr int SCALE_CHECKED_PRICE_DIGITS = 4;

inline constexpr const char* SCALE_VALUE_WEIGHT = "weight";
inline constexpr const char* SCALE_VALUE_PRICE = "price";

// The scale settings of Store Setup, as stored in store_settings.
struct ScaleBarcodeSettings {
    bool enabled = false;
    QString prefixes = QStringLiteral("20-29"); // two-digit prefixes and ranges: "20-29", "21, 28"
    int item_digits = 5;
    int value_digits = 5;
    QString value_kind = QString::fromLatin1(SCALE_VALUE_WEIGHT); // SCALE_VALUE_WEIGHT or _PRICE
    int value_decimals = 3; // weight: 3 (grams to kg); price: the currency's 2
    bool price_check = false; // a price check digit before a 4-digit price

    bool operator==(const ScaleBarcodeSettings&) const = default;
};

// The scale settings of a store_settings row; the defaults without one.
ScaleBarcodeSettings scale_barcode_settings(const std::optional<StoreSettings>& row);

// The prefixes a text names (two-digit numbers and ranges, separated by commas or spaces; "-" or "–"
// between the ends of a range), or std::nullopt when the text is empty or not of that form.
std::optional<std::bitset<100>> parse_scale_prefixes(const QString& text);

// Why settings cannot be used, as a sentence for the user; empty when they can.
QString scale_settings_problem(const ScaleBarcodeSettings& settings);

// The EAN-13 check digit of twelve digits (ASCII '0'-'9').
int ean13_check_digit(QStringView twelve_digits);
// The check digit of a 4-digit price (weights 2-, 2, 3, 5-; the units digit of three times their sum).
int price_check_digit(QStringView four_digits);

enum class ScaleCodeStatus {
    NotScale, // scale barcodes off, not 13 digits, a prefix not configured, or settings unusable
    BadCheckDigit,
    BadPriceCheckDigit,
    Decoded,
};

struct ScaleCode {
    ScaleCodeStatus status = ScaleCodeStatus::NotScale;
    QString prefix; // the two digits
    QString item_code; // as printed, leading zeros kept
    bool is_price = false;
    double value = 0.0; // the weight (kg with 3 decimals) or the price
};

// Reads a scanned text as a scale barcode. Nothing outside the text and the settings is looked at.
ScaleCode decode_scale_barcode(const QString& code, const ScaleBarcodeSettings& settings);

// The product a decoded label names: the first whose barcode or SKU is the item code, else the first
// whose barcode or SKU is the prefix followed by the item code (scales are often programmed so). With
// tiers and unit.
std::optional<Product> find_scale_product(Session& s, const ScaleCode& code);

// The quantity a decoded label puts on the product's line: the weight itself, or the quantity whose line
// total is the price (qty_for_amount: tiers, discount and tax applied). 0 when nothing can be sold.
double scale_line_qty(const Product& product, const ScaleCode& code);

// A scanned text that no product carries as its barcode or SKU, read as a scale label.
struct ScaleScan {
    enum class Outcome {
        NotScale,
        BadCheckDigit,
        BadPriceCheckDigit,
        UnknownItem, // no product of the item code
        NothingToSell, // a weight or price of 0, or a price no quantity of the product comes to
        Found,
    };
    Outcome outcome = Outcome::NotScale;
    ScaleCode code;
    std::optional<Product> product; // UnknownItem: none; NothingToSell and Found: the product
    double qty = 0.0; // Found: above 0
};

// Reads the scale settings in `s` and resolves `code` through them.
ScaleScan resolve_scale_scan(Session& s, const QString& code);

} // namespace pos
