/*
 * Reads the optional installation.ini into one settings object kept for the life of the process,
 * and answers which PINs the login keypad can type. The first call to installation_settings()
 * parses the file into a flat table of "section/key" entries and lays the usable values over the
 * built-in defaults. Later calls return the same object, and the two default-PIN functions read
 * from it. A refused PIN only adds a line to the settings; showing it is left to the caller.
 */
#include "core/app/installation.h"

#include "core/app/app_paths.h"

#include <QFile>
#include <QHash>

namespace pos {

namespace {

// A small INI reader: "[section]" lines, "key=value" pairs, ";" or "#" comment lines. Values are taken
// as written (trimmed), commas included.
QHash<QString, QString> read_ini(const QString& path)
{
    QHash<QString, QString> values;
    QFile f(path);
    // An absent or unreadable file gives an empty table, so every setting keeps its default.
    if (!f.open(QIODevice::ReadOnly)) return values;
    QString section;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.startsWith(QChar(0xFEFF))) line.remove(0, 1);
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line without "=" or with nothing before it is skipped without a message.
        if (eq <= 0) continue;
        QString value = line.mid(eq + 1).trimmed();
        // One pair of quotes is removed after trimming, so blanks inside the quotes survive. The
        // size check keeps a lone quote from counting as both ends.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        // "Name = Corner" under "[Store]" is stored as "store/name" with the value "Corner"; a
        // repeated key keeps its last value.
        values.insert(section + QLatin1Char('/') + line.left(eq).trimmed().toLower(), value);
    }
    return values;
}

} // namespace

const InstallationSettings& installation_settings()
{
    static QString loaded_for;
    static InstallationSettings settings;
    const QString path = app_path(QStringLiteral("installation.ini"));
    // The file is read again only when the path changes, so an edit made while the program runs
    // has no effect until a restart.
    if (loaded_for != path) {
        loaded_for = path;
        settings = InstallationSettings();
        const auto values = read_ini(path);
        if (!values.value(QStringLiteral("store/name")).isEmpty())
            settings.store_name = values.value(QStringLiteral("store/name"));
        auto take_pin = [&](const char* key, QString& pin) {
            const QString value = values.value(QStringLiteral("first_run/") + QLatin1String(key));
            if (value.isEmpty()) return;
            if (is_keypad_pin(value)) {
                pin = value;
                return;
            }
            // The login keypad could never type it: both first-run accounts would be locked out.
            settings.refused << QStringLiteral("installation.ini: %1 in [first_run] must be 1 to %2 digits; "
                                               "the default PIN is used instead.")
                                    .arg(QLatin1String(key))
                                    .arg(MAX_PIN_DIGITS);
        };
        settings.database_server = values.value(QStringLiteral("database/server"));
        take_pin("admin_pin", settings.admin_pin);
        take_pin("cashier_pin", settings.cashier_pin);
    }
    return settings;
}

bool is_keypad_pin(const QString& pin)
{
    if (pin.isEmpty() || pin.size() > MAX_PIN_DIGITS) return false;
    // Compared with 0 to 9 directly because QChar::isDigit also accepts the digits of other
    // scripts.
    for (const QChar c : pin)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

QString DEFAULT_ADMIN_PIN()
{
    return installation_settings().admin_pin;
}
QString DEFAULT_CASHIER_PIN()
{
    return installation_settings().cashier_pin;
}

} // namespace pos
