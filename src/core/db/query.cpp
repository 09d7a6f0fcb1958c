#include "core/db/connection.h"

#include <cstring>

namespace pos {

Query::Query(std::shared_ptr<Connection> conn, sqlite3_stmt* stmt, bool* in_use)
    : conn_(std::move(conn))
    , stmt_(stmt)
    , in_use_(in_use)
{
}

Query::Query(Query&& other) noexcept
    : conn_(std::move(other.conn_))
    , stmt_(std::exchange(other.stmt_, nullptr))
    , in_use_(other.in_use_)
    , done_(other.done_)
    , names_(std::move(other.names_))
    , hint_(other.hint_)
{
}

Query::~Query()
{
    if (stmt_ && conn_) conn_->release(stmt_, in_use_);
}

bool Query::next()
{
    if (done_ || !stmt_) return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    done_ = true;
    if (rc == SQLITE_DONE) return false;
    conn_->fail();
}

int Query::column_count() const
{
    return stmt_ ? sqlite3_column_count(stmt_) : 0;
}

QString Query::column_name(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(stmt_, column));
}

QVariant Query::value(int column) const
{
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt_, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt_, column));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column)),
            sqlite3_column_bytes(stmt_, column)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, column)),
            sqlite3_column_bytes(stmt_, column)));
    default:
        return QVariant();
    }
}

QVariant Query::value(const char* name) const
{
    return value(column(name));
}

int Query::column(const char* name) const
{
    if (names_.empty() && stmt_) {
        const int n = sqlite3_column_count(stmt_);
        names_.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            names_.push_back(sqlite3_column_name(stmt_, i));
    }
    const int n = int(names_.size());
    for (int k = 0; k < n; ++k) {
        const int i = (hint_ + k) % n;
        if (std::strcmp(names_[size_t(i)], name) == 0) {
            hint_ = i + 1 == n ? 0 : i + 1;
            return i;
        }
    }
    throw DbError(std::string("no such column in result: ") + name);
}

bool Query::is_null(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

qint64 Query::int64(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

double Query::real(int column) const
{
    return sqlite3_column_double(stmt_, column);
}

QString Query::text(int column) const
{
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!t) return QString();
    return QString::fromUtf8(t, sqlite3_column_bytes(stmt_, column));
}

int Query::type(int column) const
{
    return sqlite3_column_type(stmt_, column);
}

} // namespace pos
