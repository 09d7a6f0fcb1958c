/*
 * Reads and writes product pictures as rows of product_images. The index gives names, times and
 * sizes so that a caller can decide which pictures to fetch singly with read_picture.
 */
#include "core/db/picture_table.h"

#include "core/db/database.h"

namespace pos {

bool is_safe_picture_name(const QString& name)
{
    // The limit counts UTF-8 bytes, not characters: 100 characters of three bytes each make 300
    // and are refused.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.toUtf8().size() > 255) return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':')) return false;
        if (c.category() == QChar::Other_Control || c == QChar::Null) return false;
    }
    return true;
}

std::unordered_map<QString, StoredPictureInfo> read_picture_index(Session& s)
{
    std::unordered_map<QString, StoredPictureInfo> out;
    // octet_length lets the database measure each picture, so the index is read without
    // transferring the pictures themselves.
    Query q = s.query(QStringLiteral("SELECT name, updated_at, octet_length(data) FROM product_images"));
    while (q.next()) {
        const QString name = q.text(0);
        if (!is_safe_picture_name(name)) continue;
        out[name] = { q.text(1), q.int64(2) };
    }
    return out;
}

std::optional<StoredPicture> read_picture(Session& s, const QString& name, qint64 max_bytes)
{
    // A row whose data is NULL fails the size comparison too, so it reads as absent, just like an
    // unknown name or a picture that is too large.
    Query q = s.query(
        QStringLiteral(
            "SELECT data, updated_at FROM product_images WHERE name = ? AND octet_length(data) <= ?"),
        { name, max_bytes });
    if (!q.next()) return std::nullopt;
    return StoredPicture { q.value(0).toByteArray(), q.text(1) };
}

void write_picture(Session& s, const QString& name, const QByteArray& data, const QString& updated_at)
{
    // Names are new random ones, so a second write of a name comes only from a copy of the same shop's
    // pictures; it replaces the first.
    s.exec(QStringLiteral(
               "INSERT INTO product_images (name, data, updated_at) VALUES (?, ?, ?) "
               "ON CONFLICT (name) DO UPDATE SET data = excluded.data, updated_at = excluded.updated_at"),
        { name, data, updated_at });
}

} // namespace pos
