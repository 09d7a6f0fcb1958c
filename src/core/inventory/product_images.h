#pragma once

#include <QString>
#include <memory>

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

// Where product pictures are kept. With pos.db they are files in PRODUCT_IMAGE_DIR and a product's
// image_path is the full path of its file. On the shop's server they live in the database, shared by every
// till, and PRODUCT_IMAGE_DIR is this till's cache of them: a product's image_path is the path the till
// that chose the picture gave it, and every till finds the picture by its file name alone.
class ProductImageStore {
public:
    virtual ~ProductImageStore() = default;
    // Keeps the chosen file under a new product_image_name and returns the image_path to store with the
    // product. Throws FileError or DbError (nothing kept for the product then).
    virtual QString add(const QString& source_path) = 0;
    // The file on this computer that shows the picture `image_path` names, or empty when there is none.
    // On the server a picture missing from the cache, or older there than in the database, is fetched
    // first; a failure to fetch falls back to what the cache holds. Never throws.
    virtual QString local_file(const QString& image_path) = 0;
};

// The store of the process's database: the folder with pos.db, the database and its cache on a server.
ProductImageStore& product_image_store();

// The server's form, for a till of its own (tests and benchmarks run several in one process): it reads the
// database of the process and caches in PRODUCT_IMAGE_DIR as it is at each call. It reads the list of the
// database's pictures (names and time stamps, never bytes) again once what it read is index_max_age_ms
// old, so another till's new or changed picture shows within that time without a query per tile.
inline constexpr int PICTURE_INDEX_MAX_AGE_MS = 2000;
std::unique_ptr<ProductImageStore> make_server_image_store(int index_max_age_ms = PICTURE_INDEX_MAX_AGE_MS);

} // namespace pos
