/*
 * Steps through the rows of a prepared statement and reads their columns by index or by name. A
 * Query borrows its statement from the connection and hands it back when destroyed; its shared
 * pointer keeps the connection alive until then.
 */
#include "core/db/connection.h"

#include <cstring>

namespace pos {

Query::Query(std::shared_ptr<Connection> conn, Statement* stmt)
    : conn_(std::move(conn))
    , stmt_(stmt)
{
}

// The source is left without a statement, so only the new object releases it.
Query::Query(Query&& other) noexcept
    : conn_(std::move(other.conn_))
    , stmt_(std::exchange(other.stmt_, nullptr))
    , done_(other.done_)
    , names_(std::move(other.names_))
    , hint_(other.hint_)
{
}

Query::~Query()
{
    if (stmt_ && conn_) conn_->release(stmt_);
}

bool Query::next()
{
    // The end is remembered because stepping a finished SQLite statement again would start it
    // over.
    if (done_ || !stmt_) return false;
    if (stmt_->step()) return true;
    done_ = true;
    return false;
}

int Query::column_count() const
{
    return stmt_ ? stmt_->column_count() : 0;
}

QString Query::column_name(int column) const
{
    return QString::fromUtf8(stmt_->column_name(column));
}

QVariant Query::value(int column) const
{
    switch (stmt_->type(column)) {
    case COLUMN_INTEGER:
        return QVariant(qlonglong(stmt_->int64(column)));
    case COLUMN_FLOAT:
        return QVariant(stmt_->real(column));
    case COLUMN_TEXT:
        return QVariant(stmt_->text(column));
    case COLUMN_BLOB:
        return QVariant(stmt_->blob(column));
    default:
        return QVariant();
    }
}

QVariant Query::value(const char* name) const
{
    return value(column(name));
}

// The search starts just after the last match, so reading columns in result order finds each at
// the first comparison. After a match at index 2 of 5 the next search starts at 3; after index 4
// it wraps to 0. Names in a result should be distinct, since the hint decides which duplicate is
// found.
int Query::column(const char* name) const
{
    if (names_.empty() && stmt_) {
        const int n = stmt_->column_count();
        names_.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            names_.push_back(stmt_->column_name(i));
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
    return stmt_->type(column) == COLUMN_NULL;
}

qint64 Query::int64(int column) const
{
    return stmt_->int64(column);
}

double Query::real(int column) const
{
    return stmt_->real(column);
}

QString Query::text(int column) const
{
    return stmt_->text(column);
}

int Query::type(int column) const
{
    return stmt_->type(column);
}

} // namespace pos
