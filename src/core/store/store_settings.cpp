/*
 * Reads and writes the one settings row, the one with id 1, each function through a session of its
 * own. Saving refuses unusable scale settings before it opens a session, then writes the form's
 * columns in one commit. Columns the form does not carry, such as those of the automatic backups,
 * keep their values.
 */
#include "core/store/store_settings.h"

#include "core/db/database.h"
#include "core/db/loaders.h"

namespace pos {

std::optional<StoreSettings> read_store_settings()
{
    Session s = get_session();
    return load_store_settings(s);
}

void save_store_settings(const StoreSettingsInput& in)
{
    const auto text = [](const QString& t) { return opt_text(t.trimmed()); };
    if (const QString problem = scale_settings_problem(in.scale); !problem.isEmpty()) throw Error(problem);
    Session s = get_session();
    const bool exists = !s.scalar(QStringLiteral("SELECT id FROM store_settings WHERE id = 1")).isNull();
    // The currency symbol goes in untrimmed, because some symbols end with the space that
    // separates them from the number.
    const std::initializer_list<std::pair<const char*, QVariant>> values = {
        { "address", text(in.address) },
        { "city", text(in.city) },
        { "country", text(in.country) },
        { "phone", text(in.phone) },
        { "email", text(in.email) },
        { "website", text(in.website) },
        { "receipt_printer_name", opt_text(in.receipt_printer_name) },
        { "currency_country", in.currency_country },
        { "currency_code", in.currency_code },
        { "currency_symbol", in.currency_symbol },
        { "scale_enabled", in.scale.enabled },
        { "scale_prefixes", in.scale.prefixes.trimmed() },
        { "scale_item_digits", in.scale.item_digits },
        { "scale_value_digits", in.scale.value_digits },
        { "scale_value_kind", in.scale.value_kind },
        { "scale_value_decimals", in.scale.value_decimals },
        { "scale_price_check", in.scale.price_check },
    };
    if (exists) {
        s.update("store_settings", 1, values);
    } else {
        // The new row starts with its id alone and is then filled by the same update as an
        // existing one; the commit comes after both, so no half-filled row is left behind.
        s.insert("store_settings", { { "id", qlonglong(1) } });
        s.update("store_settings", 1, values);
    }
    s.commit();
}

std::optional<QString> configured_printer_name()
{
    Session s = get_session();
    const QVariant v
        = s.scalar(QStringLiteral("SELECT receipt_printer_name FROM store_settings WHERE id = 1"));
    if (v.isNull()) return std::nullopt;
    return v.toString();
}

} // namespace pos
