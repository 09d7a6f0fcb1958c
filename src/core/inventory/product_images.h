#pragma once

#include <QString>

namespace pos {

// The folder of copied product pictures: product_images in the application folder.
QString PRODUCT_IMAGE_DIR();

// The name a copied picture gets: a random version-4 UUID as 32 lowercase hexadecimal digits, then the
// source name's extension exactly as written (dot included, letter case kept; nothing without one).
QString product_image_name(const QString& source_path);

// Copies the file's bytes into PRODUCT_IMAGE_DIR (created when missing) under a new product_image_name
// and returns the copy's full path. The content is not examined. Throws FileError with the system's
// description when the folder cannot be created or the file cannot be read or written.
QString copy_product_image(const QString& source_path);

} // namespace pos
