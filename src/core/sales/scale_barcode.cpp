/*
 * Reads the 13-digit labels a shop scale prints, which carry an item code and a weight or price.
 * resolve_scale_scan is the full path: it loads the settings, decodes the label, finds the product
 * and works out the quantity, stopping at the first step that fails. Decoding checks the settings
 * before it cuts the digits apart, because the positions are computed from the configured lengths.
 * Text that is not a scale label is reported apart from a label with a wrong check digit.
 */
#include "core/sales/scale_barcode.h"

#include "core/db/database.h"
#include "core/db/loaders.h"
#include "core/sales/amount_pricing.h"

#include <QRegularExpression>

namespace pos {

namespace {

// Only ASCII digits pass, since digit() subtracts '0' and would give nonsense for other scripts'
// digits. Empty text passes too, so callers check the length themselves.
bool all_digits(QStringView text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

int digit(QChar c)
{
    return c.unicode() - '0';
}

// The text must already have passed all_digits. Nothing guards against overflow, which the short
// pieces of a 13-digit code cannot reach.
qint64 digits_value(QStringView text)
{
    qint64 v = 0;
    for (const QChar c : text)
        v = v * 10 + digit(c);
    return v;
}

double pow10(int n)
{
    double p = 1.0;
    for (int i = 0; i < n; ++i)
        p *= 10.0;
    return p;
}

// The two-digit number of a token "NN", or -1.
int two_digits(QStringView token)
{
    return token.size() == 2 && all_digits(token) ? int(digits_value(token)) : -1;
}

// The weighted products of the price check digit: "2-" and "5-" take the units digit minus the tens
// digit of the product, "2" and "3" its units digit.
int weight_minus(int d, int factor)
{
    const int p = d * factor;
    // Adding 10 keeps the result from going negative: 4 times 5 is 20, and 0 - 2 + 10 gives 8.
    return ((p % 10) - (p / 10) + 10) % 10;
}

int weight_plain(int d, int factor)
{
    return (d * factor) % 10;
}

} // namespace

ScaleBarcodeSettings scale_barcode_settings(const std::optional<StoreSettings>& row)
{
    // Without a settings row the defaults of ScaleBarcodeSettings apply.
    if (!row) return {};
    ScaleBarcodeSettings s;
    s.enabled = row->scale_enabled;
    s.prefixes = row->scale_prefixes;
    s.item_digits = row->scale_item_digits;
    s.value_digits = row->scale_value_digits;
    s.value_kind = row->scale_value_kind;
    s.value_decimals = row->scale_value_decimals;
    s.price_check = row->scale_price_check;
    return s;
}

std::optional<std::bitset<100>> parse_scale_prefixes(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    static const QRegularExpression dash_with_spaces(QStringLiteral("\\s*-\\s*"));
    QString normal = text;
    normal.replace(QChar(0x2013), QLatin1Char('-')); // "20–29" as it is often written
    // Blanks around a dash go before the split, which would otherwise break "20 - 29" into three
    // tokens.
    normal.replace(dash_with_spaces, QStringLiteral("-"));
    std::bitset<100> out;
    for (const QString& token : normal.split(separators, Qt::SkipEmptyParts)) {
        const qsizetype dash = token.indexOf(QLatin1Char('-'));
        if (dash < 0) {
            const int p = two_digits(token);
            // One bad token rejects the whole text, so a typing mistake is reported instead of
            // silently dropping a prefix.
            if (p < 0) return std::nullopt;
            out.set(size_t(p));
            continue;
        }
        const int from = two_digits(QStringView(token).left(dash));
        const int to = two_digits(QStringView(token).mid(dash + 1));
        if (from < 0 || to < 0 || from > to) return std::nullopt;
        for (int p = from; p <= to; ++p)
            out.set(size_t(p));
    }
    if (out.none()) return std::nullopt;
    return out;
}

// Returns the first problem found as a sentence for the user, or an empty string when the settings
// can be used. decode_scale_barcode depends on these limits for its digit positions.
QString scale_settings_problem(const ScaleBarcodeSettings& s)
{
    if (!parse_scale_prefixes(s.prefixes))
        return QStringLiteral("Scale barcode prefixes must be two-digit numbers or ranges, for example "
                              "20-29 or 21, 28.");
    const bool price = s.value_kind == QLatin1String(SCALE_VALUE_PRICE);
    if (!price && s.value_kind != QLatin1String(SCALE_VALUE_WEIGHT))
        return QStringLiteral("A scale barcode holds a weight or a price.");
    if (s.item_digits < 1 || s.value_digits < 1)
        return QStringLiteral("A scale barcode needs at least one digit for the item code and one for the "
                              "value.");
    if (s.value_decimals < 0 || s.value_decimals > SCALE_MAX_DECIMALS)
        return QStringLiteral("A scale barcode's value has 0 to %1 decimals.").arg(SCALE_MAX_DECIMALS);
    if (s.price_check) {
        if (!price) return QStringLiteral("A price check digit goes with a price, not a weight.");
        // price_check_digit reads exactly four positions, so the price length cannot be left free.
        if (s.value_digits != SCALE_CHECKED_PRICE_DIGITS)
            return QStringLiteral("A price check digit goes with a %1-digit price.")
                .arg(SCALE_CHECKED_PRICE_DIGITS);
    }
    // Item code and value must not overlap: 5 + 5 digits use 10, and a price check digit between
    // them adds one more.
    const int used = s.item_digits + s.value_digits + (s.price_check ? 1 : 0);
    if (used > SCALE_BODY_DIGITS)
        return QStringLiteral("The item code and the value take %1 digits; only %2 follow the prefix.")
            .arg(used)
            .arg(SCALE_BODY_DIGITS);
    return {};
}

int ean13_check_digit(QStringView twelve)
{
    int sum = 0;
    // Weights alternate 1 and 3 from the left. For 211234501250 the sums are 17 and 3 x 9 = 27,
    // together 44, so the check digit is 6.
    for (int i = 0; i < 12; ++i)
        sum += digit(twelve[i]) * (i % 2 == 0 ? 1 : 3);
    return (10 - sum % 10) % 10;
}

int price_check_digit(QStringView four)
{
    // For the price 1250 the weighted digits are 2, 4, 5 and 0; their sum 11 times 3 is 33, which
    // gives 3.
    const int sum = weight_minus(digit(four[0]), 2) + weight_plain(digit(four[1]), 2)
        + weight_plain(digit(four[2]), 3) + weight_minus(digit(four[3]), 5);
    return (sum * 3) % 10;
}

ScaleCode decode_scale_barcode(const QString& code, const ScaleBarcodeSettings& s)
{
    ScaleCode out;
    if (!s.enabled || code.size() != EAN13_LENGTH || !all_digits(code)) return out;
    if (!scale_settings_problem(s).isEmpty()) return out;
    const std::optional<std::bitset<100>> prefixes = parse_scale_prefixes(s.prefixes);
    // Thirteen ASCII digits: every position below is a character.
    const QStringView text(code);
    // The prefix is tested before the check digit, so an ordinary product barcode stays NotScale
    // and is not reported as a misread label. The settings check above guarantees that `prefixes`
    // has a value.
    if (!prefixes->test(size_t(digits_value(text.left(2))))) return out;
    if (ean13_check_digit(text.left(12)) != digit(text[12])) {
        out.status = ScaleCodeStatus::BadCheckDigit;
        return out;
    }
    // The value ends just before the final check digit. In 2112345012506 with five item and five
    // value digits it starts at position 7: the item is 12345 and the value 01250, which is 1.25
    // with three decimals.
    const QStringView value = text.mid(EAN13_LENGTH - 1 - s.value_digits, s.value_digits);
    if (s.price_check) {
        const QChar check = text[EAN13_LENGTH - 2 - s.value_digits];
        if (price_check_digit(value) != digit(check)) {
            out.status = ScaleCodeStatus::BadPriceCheckDigit;
            return out;
        }
    }
    out.status = ScaleCodeStatus::Decoded;
    out.prefix = text.left(2).toString();
    out.item_code = text.mid(2, s.item_digits).toString();
    out.is_price = s.value_kind == QLatin1String(SCALE_VALUE_PRICE);
    out.value = double(digits_value(value)) / pow10(s.value_decimals);
    return out;
}

std::optional<Product> find_scale_product(Session& s, const ScaleCode& code)
{
    if (code.status != ScaleCodeStatus::Decoded) return std::nullopt;
    // The bare item code wins; only when no product has it is the code tried with its prefix, so
    // 12345 comes before 2112345.
    if (std::optional<Product> p = load_product_by_code(s, code.item_code)) return p;
    return load_product_by_code(s, code.prefix + code.item_code);
}

double scale_line_qty(const Product& product, const ScaleCode& code)
{
    // Zero stands for "nothing to sell" and becomes that outcome in resolve_scale_scan.
    if (code.status != ScaleCodeStatus::Decoded || !(code.value > 0.0)) return 0.0;
    // A price label holds an amount of money, so the quantity is derived from the product's own
    // pricing; a weight is the quantity itself.
    return code.is_price ? qty_for_amount(product, code.value) : code.value;
}

ScaleScan resolve_scale_scan(Session& s, const QString& code)
{
    ScaleScan out;
    // Only a text that could be a label costs the settings read.
    if (code.size() != EAN13_LENGTH || !all_digits(code)) return out;
    out.code = decode_scale_barcode(code, scale_barcode_settings(load_store_settings(s)));
    switch (out.code.status) {
    case ScaleCodeStatus::NotScale:
        return out;
    case ScaleCodeStatus::BadCheckDigit:
        out.outcome = ScaleScan::Outcome::BadCheckDigit;
        return out;
    case ScaleCodeStatus::BadPriceCheckDigit:
        out.outcome = ScaleScan::Outcome::BadPriceCheckDigit;
        return out;
    case ScaleCodeStatus::Decoded:
        break;
    }
    // The product is looked up only after the check digits agree, so a misread label cannot bring
    // up another item. It stays set when the quantity turns out to be zero.
    out.product = find_scale_product(s, out.code);
    if (!out.product) {
        out.outcome = ScaleScan::Outcome::UnknownItem;
        return out;
    }
    out.qty = scale_line_qty(*out.product, out.code);
    out.outcome = out.qty > 0.0 ? ScaleScan::Outcome::Found : ScaleScan::Outcome::NothingToSell;
    return out;
}

} // namespace pos
