/*
 * Formats amounts as the store's symbol plus a grouped number. The overloads for text, variants
 * and optionals reduce their input to a double, with 0 for what does not convert, and end in the
 * same formatter. The symbol is cached against the generation number of the store settings.
 */
#include "core/app/currency.h"

#include "core/app/installation.h"
#include "core/app/number_format.h"
#include "core/db/database.h"

#include <cmath>

namespace pos {

const QString DEFAULT_CURRENCY_SYMBOL = QStringLiteral("Rs. ");

QString get_currency_symbol()
{
    static quint64 cached_generation = 0;
    static QString cached;
    // Read before the query: if the settings change in between, the cache keeps the older number
    // and the next call queries again.
    const quint64 gen = store_settings_generation();
    if (gen == cached_generation) return cached;
    QString symbol = DEFAULT_CURRENCY_SYMBOL;
    try {
        Session s = get_session();
        const QVariant v
            = s.scalar(QStringLiteral("SELECT currency_symbol FROM store_settings WHERE id = 1"));
        if (!v.isNull() && !v.toString().isEmpty()) symbol = v.toString();
        cached_generation = gen;
    } catch (const DbError&) {
        // Unreadable settings: the default symbol, and try again next time. Anything else is a fault of
        // the program and goes on to its caller.
        return DEFAULT_CURRENCY_SYMBOL;
    }
    cached = symbol;
    return cached;
}

QString fmt_money_number(double value)
{
    if (!std::isfinite(value)) return QStringLiteral("0.00");
    // Rounded from the exact binary value, ties to even.
    const QByteArray digits = fixed_decimals(std::fabs(value), 2).toLatin1();
    const char* buf = digits.constData();
    const int n = int(digits.size());
    const bool negative = value < 0;
    // The last three characters are the point and two decimals. For 1234567.89 the point is at 7,
    // and commas go before digits 1 and 4, giving 1,234,567.89.
    const int point = n - 3;
    QString out;
    out.reserve(n + n / 3 + 2);
    if (negative) out += QLatin1Char('-');
    for (int i = 0; i < point; ++i) {
        if (i > 0 && (point - i) % 3 == 0) out += QLatin1Char(',');
        out += QLatin1Char(buf[i]);
    }
    out += QLatin1String(buf + point, 3);
    return out;
}

QString fmt_money(double value)
{
    return get_currency_symbol() + fmt_money_number(value);
}

QString fmt_money_unbroken(double value)
{
    return fmt_money(value).replace(QLatin1Char(' '), QChar(0x00A0));
}

QString fmt_money(const QString& text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    return fmt_money(ok ? d : 0.0);
}

QString fmt_money(const char* text)
{
    return fmt_money(text ? QString::fromUtf8(text) : QString());
}

QString fmt_money(const QVariant& value)
{
    if (value.isNull() || !value.isValid()) return fmt_money(0.0);
    // Text goes through the overload that trims it first.
    if (value.metaType().id() == QMetaType::QString) return fmt_money(value.toString());
    bool ok = false;
    const double d = value.toDouble(&ok);
    return fmt_money(ok ? d : 0.0);
}

QString fmt_money(const std::optional<double>& value)
{
    return fmt_money(value ? *value : 0.0);
}

QString get_store_name()
{
    return installation_settings().store_name;
}

} // namespace pos
