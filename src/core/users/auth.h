#pragma once

#include <QString>

namespace pos {

// SHA-256 of the PIN's UTF-8 bytes as 64 lowercase hexadecimal characters (unsalted; existing databases
// hold exactly this form).
QString hash_pin(const QString& pin);

} // namespace pos
