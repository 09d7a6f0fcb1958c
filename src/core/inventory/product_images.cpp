#include "core/inventory/product_images.h"

#include "core/app/app_paths.h"
#include "core/app/clock.h"
#include "core/app/files.h"
#include "core/db/database.h"
#include "core/db/datetime.h"
#include "core/db/picture_table.h"
#include "core/error.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUuid>
#include <filesystem>
#include <system_error>
#include <unordered_map>

namespace pos {

namespace {

QByteArray read_source(const QString& source_path)
{
    QFile source(source_path);
    if (!source.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("%1 could not be read: %2").arg(source_path, source.errorString()));
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("%1 could not be read: %2").arg(source_path, source.errorString()));
    return bytes;
}

QString make_image_dir()
{
    const QString dir = PRODUCT_IMAGE_DIR();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(dir.toStdString()), ec);
    if (ec)
        throw FileError(
            QStringLiteral("%1 could not be created: %2").arg(dir, QString::fromStdString(ec.message())));
    return dir;
}

// The file name an image_path ends in, whichever separator the till that stored it used.
QString picture_name_of(const QString& image_path)
{
    const qsizetype cut
        = std::max(image_path.lastIndexOf(QLatin1Char('/')), image_path.lastIndexOf(QLatin1Char('\\')));
    return image_path.mid(cut + 1);
}

// A cached copy carries the database's time stamp of its picture as its modification time, so the cache
// needs no list of its own and a copy older (or newer, after a restore) than the database is noticed.
void stamp_cached_copy(const QString& path, const QString& updated_at)
{
    const std::optional<QDateTime> moment = from_db_datetime(updated_at);
    if (!moment) return;
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) f.setFileTime(*moment, QFileDevice::FileModificationTime);
}

// The size is compared too: a copy cut short by a power cut (the cache does not wait for the disk) is
// fetched again.
bool copy_is_current(const QFileInfo& cached, const StoredPictureInfo& stored)
{
    const std::optional<QDateTime> moment = from_db_datetime(stored.updated_at);
    return moment && cached.size() == stored.size
        && cached.lastModified().toMSecsSinceEpoch() == moment->toMSecsSinceEpoch();
}

class FolderImageStore final : public ProductImageStore {
public:
    QString add(const QString& source_path) override { return copy_product_image(source_path); }
    QString local_file(const QString& image_path) override { return image_path; }
};

class ServerImageStore final : public ProductImageStore {
public:
    explicit ServerImageStore(int index_max_age_ms)
        : index_max_age_ms_(index_max_age_ms)
    {
    }

    QString add(const QString& source_path) override
    {
        const QByteArray bytes = read_source(source_path);
        if (bytes.size() > MAX_STORED_PICTURE_BYTES)
            throw FileError(
                QStringLiteral("%1 is larger than %2 MB, the most a picture may hold in the shop's "
                               "database")
                    .arg(source_path, QLocale::c().toString(MAX_STORED_PICTURE_BYTES >> 20)));
        const QString name = product_image_name(source_path);
        if (!is_safe_picture_name(name))
            throw FileError(QStringLiteral("%1: the file's extension cannot be part of a picture's name")
                                .arg(source_path));
        // The cache first: a full disk here is reported before anything reaches the other tills.
        const QString target = QDir(make_image_dir()).filePath(name);
        write_file_atomically(target, bytes);
        const QString updated_at = utc_now_db();
        Session s = get_session();
        write_picture(s, name, bytes, updated_at);
        s.commit();
        stamp_cached_copy(target, updated_at);
        follow_server();
        index_[name] = { updated_at, bytes.size() };
        missing_.erase(name);
        return target;
    }

    QString local_file(const QString& image_path) override
    {
        const QString name = picture_name_of(image_path);
        if (!is_safe_picture_name(name)) return {};
        const QString path = QDir(PRODUCT_IMAGE_DIR()).filePath(name);
        const QFileInfo cached(path);
        const QString fallback = cached.isFile() ? path : QString();
        follow_server();
        if (!clock_.isValid()) clock_.start();
        // While the server cannot be asked, every tile shows what the cache holds at once, rather than
        // each waiting on the connection in turn.
        if (failed_ms_ && clock_.elapsed() - *failed_ms_ < index_max_age_ms_) return fallback;
        try {
            refresh_index();
            const auto known = index_.find(name);
            if (known != index_.end()) {
                if (cached.isFile() && copy_is_current(cached, known->second)) return path;
                if (known->second.size > MAX_STORED_PICTURE_BYTES) return fallback;
            } else if (const auto asked = missing_.find(name);
                       asked != missing_.end() && clock_.elapsed() - asked->second < index_max_age_ms_) {
                return fallback;
            }
            // Not known yet (added on another till since the index was read), or the copy is stale.
            std::optional<StoredPicture> picture;
            {
                Session s = get_session();
                picture = read_picture(s, name);
            }
            if (!picture) {
                index_.erase(name);
                missing_[name] = clock_.elapsed();
                return fallback;
            }
            write_file_atomically(
                QDir(make_image_dir()).filePath(name), picture->data, FileDurability::Remakeable);
            stamp_cached_copy(path, picture->updated_at);
            index_[name] = { picture->updated_at, picture->data.size() };
            missing_.erase(name);
            return path;
        } catch (const DbError&) {
            failed_ms_ = clock_.elapsed();
            return fallback;
        } catch (const std::exception&) {
            return fallback;
        }
    }

private:
    // Forgets what it knew when the process now works on another server (tests, a changed setting).
    void follow_server()
    {
        const QString server = database_server();
        if (server == server_) return;
        server_ = server;
        index_.clear();
        missing_.clear();
        index_read_ms_.reset();
        failed_ms_.reset();
    }

    void refresh_index()
    {
        if (index_read_ms_ && clock_.elapsed() - *index_read_ms_ < index_max_age_ms_) return;
        Session s = get_session();
        index_ = read_picture_index(s);
        missing_.clear();
        index_read_ms_ = clock_.elapsed();
    }

    const qint64 index_max_age_ms_;
    QString server_;
    std::unordered_map<QString, StoredPictureInfo> index_;
    std::unordered_map<QString, qint64> missing_; // names the table lacked, when that was seen
    QElapsedTimer clock_;
    std::optional<qint64> index_read_ms_;
    std::optional<qint64> failed_ms_; // when the database last failed to answer
};

} // namespace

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
    const QByteArray bytes = read_source(source_path);
    const QString target = QDir(make_image_dir()).filePath(product_image_name(source_path));
    write_file_atomically(target, bytes);
    return target;
}

ProductImageStore& product_image_store()
{
    static FolderImageStore folder;
    static const std::unique_ptr<ProductImageStore> server = make_server_image_store();
    return database_backend() == DatabaseBackend::Server ? *server : static_cast<ProductImageStore&>(folder);
}

std::unique_ptr<ProductImageStore> make_server_image_store(int index_max_age_ms)
{
    return std::make_unique<ServerImageStore>(index_max_age_ms);
}

} // namespace pos
