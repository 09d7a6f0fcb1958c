#include "core/users/auth.h"

#include <QCryptographicHash>

namespace pos {

QString hash_pin(const QString& pin)
{
    return QString::fromLatin1(QCryptographicHash::hash(pin.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace pos
