#pragma once

#include <QString>

namespace pos {

// Values the installation supplies outside the database, from the optional file installation.ini in the
// application folder:
//   [store]      name=...
//   [first_run]  admin_pin=...  cashier_pin=...
// The program only reads this file.
struct InstallationSettings {
    QString store_name = QStringLiteral("My Store");
    QString admin_pin = QStringLiteral("5926");
    QString cashier_pin = QStringLiteral("3807");
};

const InstallationSettings& installation_settings();

QString DEFAULT_ADMIN_PIN();
QString DEFAULT_CASHIER_PIN();

} // namespace pos
