/*
 * Reads and writes the theme kept in the single settings row with id 1, each call in its own
 * session.
 */
#include "core/app/theme_prefs.h"

#include "core/db/database.h"

namespace pos {

QString get_theme_mode()
{
    Session s = get_session();
    const QVariant v = s.scalar(QStringLiteral("SELECT theme_mode FROM store_settings WHERE id = 1"));
    const QString mode = v.isNull() ? QString() : v.toString();
    return mode.isEmpty() ? QStringLiteral("dark") : mode;
}

QString set_theme_mode(const QString& mode)
{
    const QString stored = mode == QLatin1String("light") ? QStringLiteral("light") : QStringLiteral("dark");
    Session s = get_session();
    const int changed
        = s.exec(QStringLiteral("UPDATE store_settings SET theme_mode = ? WHERE id = 1"), { stored });
    // No row changed means row 1 does not exist yet, so it is created with the id that the reader
    // looks for.
    if (changed == 0) s.insert("store_settings", { { "id", qlonglong(1) }, { "theme_mode", stored } });
    s.commit();
    return stored;
}

} // namespace pos
