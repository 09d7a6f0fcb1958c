/*
 * Turns a text value into a Code 128 picture with the zint library, either as a grayscale image or
 * as PNG bytes. The PNG route calls the image route first, so both share the same trimming and the
 * same errors.
 */
#include "services/barcode_generator.h"

#include <QBuffer>
#include <memory>
#include <zint.h>

namespace pos {

QImage generate_barcode_image(const QString& value)
{
    // Only the ends are trimmed: " A 1 " is encoded as "A 1", while a value of blanks alone is
    // refused.
    const QByteArray data = value.trimmed().toUtf8();
    if (data.isEmpty()) throw BarcodeError(QStringLiteral("Empty barcode value."));

    // The deleter frees the symbol on each throw below as well.
    const std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol) throw BarcodeError(QStringLiteral("The barcode renderer could not start."));
    symbol->symbology = BARCODE_CODE128;
    symbol->input_mode = UNICODE_MODE; // UTF-8 in; Code 128 itself carries Latin-1
    symbol->show_hrt = 0;
    symbol->whitespace_width = BARCODE_QUIET_ZONE_MODULES;
    const int rc = ZBarcode_Encode_and_Buffer(
        symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()), 0);
    // Codes below ZINT_ERROR are warnings and still yield a usable barcode.
    if (rc >= ZINT_ERROR) throw BarcodeError(QString::fromUtf8(symbol->errtxt));
    if (!symbol->bitmap || symbol->bitmap_width <= 0 || symbol->bitmap_height <= 0)
        throw BarcodeError(QStringLiteral("The barcode renderer produced no image."));

    // zint's bitmap: rows of RGB triplets without padding.
    const QImage rgb(symbol->bitmap, symbol->bitmap_width, symbol->bitmap_height, symbol->bitmap_width * 3,
        QImage::Format_RGB888);
    return rgb.convertToFormat(QImage::Format_Grayscale8); // a deep copy: the bitmap goes with the symbol
}

QByteArray generate_barcode_png_bytes(const QString& value)
{
    // A BarcodeError from here passes straight to the caller.
    const QImage image = generate_barcode_image(value);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw BarcodeError(QStringLiteral("The barcode image could not be encoded."));
    return bytes;
}

} // namespace pos
