#pragma once

#include "core/error.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace pos {

// A code value could not be turned into a barcode. message() is a sentence for the user.
class BarcodeError : public Error {
public:
    using Error::Error;
};

// Quiet zone left and right of the bars, in module widths: the Code 128 minimum, so the bars still scan
// once the image is stretched onto a sticker.
inline constexpr int BARCODE_QUIET_ZONE_MODULES = 10;

// The PNG bytes of the Code 128 barcode of the value with leading and trailing blanks removed, without
// human-readable text. Throws BarcodeError "Empty barcode value." when nothing is left, or with the
// renderer's own description when it refuses the value.
QByteArray generate_barcode_png_bytes(const QString& value);

// The same barcode as an image, without the PNG round trip (for drawing many stickers).
QImage generate_barcode_image(const QString& value);

} // namespace pos
