#pragma once

// The product pictures on the shop's server: the table product_images (name -> bytes, updated_at) that
// every till reads and writes. Only the server has it; with pos.db pictures are files and nothing here is
// used.

#include <QByteArray>
#include <QString>
#include <optional>
#include <unordered_map>

namespace pos {

class Session;

// The most a picture may hold in the shop's database. Every till fetches each picture it shows, so the
// table keeps pictures of an ordinary size; a larger file is refused with a message rather than sent.
inline constexpr qint64 MAX_STORED_PICTURE_BYTES = 20LL * 1024 * 1024;

// Whether `name` may stand as the name of a file directly inside the pictures folder: not empty, at most
// 255 bytes in UTF-8, no folder separator (/ \), no colon, no control character, and not starting with
// a dot (".", "..", hidden and temporary files). The names the program gives (32 hex digits and the
// source's extension) always pass; a name read from a product or the table that fails is never used.
bool is_safe_picture_name(const QString& name);

// One picture's entry, without its bytes.
struct StoredPictureInfo {
    QString updated_at; // the stored-form UTC time stamp of the last write
    qint64 size = 0; // bytes
};

// Every picture's entry, by name (a name that is not safe is left out).
std::unordered_map<QString, StoredPictureInfo> read_picture_index(Session& s);
struct StoredPicture {
    QByteArray data;
    QString updated_at;
};
// One picture with its time stamp, or nothing when the table has no picture of that name of at most
// max_bytes (a larger one is never brought over).
std::optional<StoredPicture> read_picture(
    Session& s, const QString& name, qint64 max_bytes = MAX_STORED_PICTURE_BYTES);
// Stores a picture under `name`, replacing one of the same name. Throws DbError; the caller commits.
void write_picture(Session& s, const QString& name, const QByteArray& data, const QString& updated_at);

} // namespace pos
