/*
 * Runs SQL on one connection and decides when its transaction starts and ends. Statements go
 * through query(), which prepares them, opens a transaction if they write, then binds and
 * executes; exec(), scalar(), insert() and update() build on it. A session that only reads has
 * nothing to commit. The flags in_tx and wrote_settings live on the connection and are cleared by
 * commit() and rollback(). Work left uncommitted is rolled back on close, after which the
 * connection may return to the pool.
 */
#include "core/db/connection.h"
#include "core/db/datetime.h"
#include "core/db/schema.h"

#include <string>
#include <unordered_map>

namespace pos {

// An empty string becomes a null value, so the column gets NULL and not empty text.
QVariant opt_text(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

Session::Session(std::shared_ptr<Connection> conn)
    : conn_(std::move(conn))
{
}

Session::Session(Session&& other) noexcept
    : conn_(std::move(other.conn_))
{
}

Session& Session::operator=(Session&& other) noexcept
{
    if (this != &other) {
        // Rolls back this session's uncommitted work and gives up its connection before taking
        // over the other one.
        close();
        conn_ = std::move(other.conn_);
    }
    return *this;
}

Session::~Session()
{
    close();
}

void Session::begin()
{
    if (conn_->in_tx) return;
    conn_->ensure_not_replaced();
    conn_->run("BEGIN");
    // Set after BEGIN, so a BEGIN that throws leaves the session marked as outside a transaction.
    conn_->in_tx = true;
}

void Session::begin_if_writing(const QString& sql, const Statement& stmt)
{
    // The backend says whether a statement writes, so a write that does not start with INSERT, UPDATE
    // or DELETE (a WITH clause, a leading comment, DDL) is held for the commit like any other.
    if (!stmt.writes()) return;
    begin();
    if (sql.contains(QLatin1String("store_settings"))) conn_->wrote_settings = true;
}

Query Session::query(const QString& sql, const QVariantList& binds)
{
    if (!conn_) throw DbError("session is closed");
    Statement* stmt = conn_->prepare(sql);
    Query q(conn_, stmt);
    // Must come before execute(), so that the first write already falls inside the transaction.
    begin_if_writing(sql, *stmt);
    for (int i = 0; i < binds.size(); ++i)
        stmt->bind(i + 1, binds.at(i));
    stmt->execute();
    return q;
}

int Session::exec(const QString& sql, const QVariantList& binds)
{
    Query q = query(sql, binds);
    // Steps through any rows, so the statement has run to its end before the count is read.
    while (q.next()) { }
    return conn_->changes();
}

QVariant Session::scalar(const QString& sql, const QVariantList& binds)
{
    Query q = query(sql, binds);
    // No row gives an invalid QVariant, which lets callers use isValid() as an existence test.
    if (!q.next()) return QVariant();
    return q.value(0);
}

namespace {

// The defaults of one table, in the order of column_defaults().
const std::vector<const ColumnDefault*>* defaults_for(const char* table)
{
    // Built once, on the first call. The std::string keys match tables by text, not by pointer;
    // the values point into column_defaults(), whose entries must stay in place.
    static const auto by_table = [] {
        std::unordered_map<std::string, std::vector<const ColumnDefault*>> map;
        for (const ColumnDefault& d : column_defaults())
            map[d.table].push_back(&d);
        return map;
    }();
    auto it = by_table.find(table);
    return it == by_table.end() ? nullptr : &it->second;
}

} // namespace

qint64 Session::insert(const char* table, std::initializer_list<std::pair<const char*, QVariant>> values)
{
    QString sql = QStringLiteral("INSERT INTO ") + QLatin1String(table) + QStringLiteral(" (");
    QString marks;
    QVariantList binds;
    binds.reserve(int(values.size()));
    bool first = true;
    for (const auto& [column, value] : values) {
        if (!first) {
            sql += QLatin1Char(',');
            marks += QLatin1Char(',');
        }
        first = false;
        sql += QLatin1String(column);
        marks += QLatin1Char('?');
        binds.append(value);
    }
    if (const auto* defaults = defaults_for(table)) {
        QString now;
        for (const ColumnDefault* dp : *defaults) {
            const ColumnDefault& d = *dp;
            bool given = false;
            // Only the name counts: a column passed with a null value is given, so its default is
            // not applied.
            for (const auto& v : values)
                if (qstrcmp(v.first, d.column) == 0) given = true;
            if (given) continue;
            if (!first) {
                sql += QLatin1Char(',');
                marks += QLatin1Char(',');
            }
            first = false;
            sql += QLatin1String(d.column);
            marks += QLatin1Char('?');
            if (d.value.isNull()) {
                // A null default stands for the current time, read once so that such columns in
                // one row get the same value.
                if (now.isEmpty()) now = utc_now_db();
                binds.append(now);
            } else {
                binds.append(d.value);
            }
        }
    }
    sql += QStringLiteral(") VALUES (") + marks + QLatin1Char(')');
    if (conn_ && conn_->insert_returns_id()) {
        // One round trip on the server: the insert hands back its id.
        sql += QStringLiteral(" RETURNING id");
        return scalar(sql, binds).toLongLong();
    }
    exec(sql, binds);
    return last_insert_id();
}

int Session::update(
    const char* table, qint64 id, std::initializer_list<std::pair<const char*, QVariant>> values)
{
    QString sql = QStringLiteral("UPDATE ") + QLatin1String(table) + QStringLiteral(" SET ");
    QVariantList binds;
    binds.reserve(int(values.size()) + 1);
    bool first = true;
    for (const auto& [column, value] : values) {
        if (!first) sql += QLatin1Char(',');
        first = false;
        sql += QLatin1String(column) + QStringLiteral(" = ?");
        binds.append(value);
    }
    sql += QStringLiteral(" WHERE id = ?");
    // Bound last because its placeholder follows the SET list, as in "UPDATE expense_categories
    // SET name = ? WHERE id = ?".
    binds.append(id);
    return exec(sql, binds);
}

Session::Savepoint Session::savepoint()
{
    if (!conn_) throw DbError("session is closed");
    // A savepoint outside a transaction would open one of its own; start ours first so the commit rule
    // (one BEGIN at the first write, one COMMIT) holds.
    begin();
    // The counter belongs to the connection, so nested savepoints get different names: sp1, then
    // sp2.
    const QString name = QStringLiteral("sp%1").arg(++conn_->savepoint_counter);
    conn_->run(("SAVEPOINT " + name).toUtf8().constData());
    return Savepoint(this, name);
}

Session::Savepoint::Savepoint(Session* session, QString name)
    : session_(session)
    , name_(std::move(name))
{
}

// Marks the source as done, so that only the new object ends the savepoint.
Session::Savepoint::Savepoint(Savepoint&& other) noexcept
    : session_(other.session_)
    , name_(std::move(other.name_))
    , done_(std::exchange(other.done_, true))
{
}

Session::Savepoint::~Savepoint()
{
    if (done_ || !session_->conn_ || !session_->conn_->in_tx) return;
    Connection& conn = *session_->conn_;
    // ROLLBACK TO undoes the work but leaves the savepoint open; RELEASE then removes it. Both run
    // quietly because a destructor must not throw.
    conn.run_quietly(("ROLLBACK TO " + name_).toUtf8().constData());
    conn.run_quietly(("RELEASE " + name_).toUtf8().constData());
}

void Session::Savepoint::release()
{
    if (done_) return;
    done_ = true;
    session_->conn_->run(("RELEASE " + name_).toUtf8().constData());
}

qint64 Session::last_insert_id() const
{
    return conn_ ? conn_->last_insert_id() : 0;
}

void Session::commit()
{
    if (!conn_) throw DbError("session is closed");
    if (!conn_->in_tx) return;
    conn_->run("COMMIT");
    // Reached only when COMMIT succeeded; after a failure in_tx stays set, so close() still rolls
    // back. Settings changes are announced after this point, never for work that could yet be
    // undone.
    conn_->in_tx = false;
    if (conn_->wrote_settings) {
        conn_->wrote_settings = false;
        note_settings_committed();
    }
}

void Session::rollback()
{
    if (!conn_ || !conn_->in_tx) return;
    conn_->in_tx = false;
    conn_->wrote_settings = false;
    conn_->run_quietly("ROLLBACK");
}

void Session::write_lock(const char* name)
{
    if (!conn_) throw DbError("session is closed");
    if (conn_->backend() == DatabaseBackend::Sqlite) return;
    begin();
    conn_->write_lock(name);
}

DatabaseBackend Session::backend() const
{
    return conn_ ? conn_->backend() : database_backend();
}

bool Session::in_transaction() const
{
    return conn_ && conn_->in_tx;
}

sqlite3* Session::handle() const
{
    return conn_ ? conn_->sqlite_handle() : nullptr;
}

void Session::close()
{
    if (!conn_) return;
    rollback();
    // Ends a transaction begun directly on the handle, which in_tx does not know about.
    if (conn_->backend_in_transaction()) conn_->run_quietly("ROLLBACK");
    Pool& p = pool();
    // Pooled only if it still fits the current target, has no other owner and is neither broken
    // nor stale. Otherwise the reset below just drops this session's reference.
    if (conn_->target() == p.target && conn_.use_count() == 1 && !conn_->broken() && !conn_->stale)
        p.free.push_back(std::move(conn_));
    conn_.reset();
}

void init_db()
{
    Session s = get_session();
    if (s.backend() == DatabaseBackend::Sqlite)
        sqlite_init_db(s);
    else
        server_init_db(s);
}

} // namespace pos
