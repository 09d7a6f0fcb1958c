#pragma once

#include <QString>
#include <QStringList>

namespace pos {

// Values the installation supplies outside the database, from the optional file installation.ini in the
// application folder:
//   [store]      name=...
//   [first_run]  admin_pin=...  cashier_pin=...
//   [database]   server=...   a libpq connection string or URI of the shop's database server; absent or
//                             empty: pos.db in the application folder
// The program only reads this file.
struct InstallationSettings {
    QString store_name = QStringLiteral("My Store");
    QString admin_pin = QStringLiteral("5926");
    QString cashier_pin = QStringLiteral("3807");
    // The database server's connection string, or empty for pos.db. Its password never comes from here:
    // the server backend refuses a string that carries one (libpq reads passfile=, PGPASSFILE or ~/.pgpass).
    QString database_server;
    // Console lines naming settings that were refused (a first-run PIN the login keypad cannot type:
    // anything but 1 to 8 digits); the default stands in for each.
    QStringList refused;
};

// The longest PIN the login keypad takes.
constexpr int MAX_PIN_DIGITS = 8;
// Whether the login keypad can type this PIN: 1 to MAX_PIN_DIGITS digits 0-9.
bool is_keypad_pin(const QString& pin);

const InstallationSettings& installation_settings();

QString DEFAULT_ADMIN_PIN();
QString DEFAULT_CASHIER_PIN();

} // namespace pos
