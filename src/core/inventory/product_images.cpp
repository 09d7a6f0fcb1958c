/*
 * Copies a picture into the application's product_images folder under a fresh random name and
 * returns the path of the copy. The source is read in full first, so an unreadable file fails
 * before the folder is created or anything is written.
 */
#include "core/inventory/product_images.h"

#include "core/app/app_paths.h"
#include "core/app/files.h"
#include "core/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <filesystem>
#include <system_error>

namespace pos {

QString PRODUCT_IMAGE_DIR()
{
    return app_path(QStringLiteral("product_images"));
}

QString product_image_name(const QString& source_path)
{
    const QString suffix = QFileInfo(source_path).suffix();
    QString name = QUuid::createUuid().toString(QUuid::Id128).toLower();
    // The suffix is what follows the last dot and keeps its case: "a.b.PNG" adds ".PNG".
    if (!suffix.isEmpty()) name += QLatin1Char('.') + suffix;
    return name;
}

QString copy_product_image(const QString& source_path)
{
    QFile source(source_path);
    if (!source.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("%1 could not be read: %2").arg(source_path, source.errorString()));
    const QByteArray bytes = source.readAll();
    // readAll returns the bytes it got even on failure, so error() is what reveals a partial read.
    if (source.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("%1 could not be read: %2").arg(source_path, source.errorString()));

    const QString dir = PRODUCT_IMAGE_DIR();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(dir.toStdString()), ec);
    if (ec)
        throw FileError(
            QStringLiteral("%1 could not be created: %2").arg(dir, QString::fromStdString(ec.message())));
    const QString target = QDir(dir).filePath(product_image_name(source_path));
    write_file_atomically(target, bytes);
    return target;
}

} // namespace pos
