#pragma once

// The backend interface behind Session and Query; private to core/db. One Connection is one open
// connection of a backend (an SQLite handle on pos.db, or a libpq connection to the shop's server) with
// its prepared-statement cache; a Statement is one prepared statement of it.

#include "core/db/database.h"

#include <memory>
#include <vector>

namespace pos {

class Connection;

class Statement {
public:
    virtual ~Statement() = default;

    // Whether running the statement writes (the session starts its transaction first).
    virtual bool writes() const = 0;
    // Binds the value of parameter `index` (1-based).
    virtual void bind(int index, const QVariant& value) = 0;
    // Runs the statement once every value is bound: a backend may run it here, or at the first step().
    virtual void execute() { }
    // Advances to the next row: true when there is one; throws DbError on failure.
    virtual bool step() = 0;
    // Ready for the next use: results dropped, bindings cleared.
    virtual void reset() = 0;

    virtual int column_count() const = 0;
    virtual const char* column_name(int column) const = 0;
    virtual int type(int column) const = 0; // a ColumnType
    virtual qint64 int64(int column) const = 0;
    virtual double real(int column) const = 0;
    virtual QString text(int column) const = 0;
    virtual QByteArray blob(int column) const = 0;

    bool cached = false; // kept in the connection's cache, rather than deleted after use
    bool in_use = false; // a live Query holds it
};

class Connection {
public:
    Connection(DatabaseBackend backend, QString target);
    virtual ~Connection();

    DatabaseBackend backend() const { return backend_; }
    // The pool key: the file's path, or the server's connection string.
    const QString& target() const { return target_; }

    // A statement for the SQL, reusing the cached one when it is free.
    virtual Statement* prepare(const QString& sql) = 0;
    // Called when a Query is done with the statement.
    void release(Statement* stmt);

    // Runs transaction control without binds (BEGIN, COMMIT, SAVEPOINT ...); throws DbError.
    virtual void run(const char* sql) = 0;
    // The same, for rolling back: failures are ignored.
    virtual void run_quietly(const char* sql) noexcept = 0;
    // Whether the backend itself has a transaction open (also one left by a failure).
    virtual bool backend_in_transaction() const = 0;
    // Rows changed by the last statement that ran to completion.
    virtual int changes() const = 0;
    virtual qint64 last_insert_id() = 0;
    // The form of an insert that hands back the new row's id: SQL plus a clause, or nothing extra.
    virtual bool insert_returns_id() const { return false; }
    // On the server, takes the transaction's lock of that name (see Session::write_lock).
    virtual void write_lock(const char* name) = 0;
    // Whether the connection can no longer be used (the server went away): it is not pooled again.
    virtual bool broken() const { return false; }
    // Looks, without waiting, whether a pooled connection is still there (the server may have ended it
    // while it sat in the pool).
    virtual bool still_open() { return true; }
    // The SQLite handle, or nullptr on the server.
    virtual sqlite3* sqlite_handle() const { return nullptr; }
    // Whether the database file this connection opened is no longer the one at its path (a restore by
    // another copy of the program renamed a new pos.db into place).
    virtual bool file_replaced() const { return false; }
    // Before a write: throws DatabaseReplacedError, and keeps the connection out of the pool, when the
    // file was replaced.
    void ensure_not_replaced();

    bool in_tx = false;
    bool wrote_settings = false;
    bool stale = false; // its file was replaced: never pooled again
    int savepoint_counter = 0;

protected:
    // Takes a cached statement out of the cache for a new use, or returns false.
    static bool take_cached(Statement* stmt);

private:
    DatabaseBackend backend_;
    QString target_;
};

struct Pool {
    QString target; // the path of pos.db, or "server:" and the connection string
    std::vector<std::shared_ptr<Connection>> free;
};

// The program has one thread; sessions are only ever used from it.
Pool& pool();

// Tells the window (set_database_replaced_handler) and throws DatabaseReplacedError.
[[noreturn]] void throw_database_replaced();

// A session committed a write to store_settings.
void note_settings_committed();

// The backends. Each opens one connection of its own kind.
std::shared_ptr<Connection> open_sqlite_connection(const QString& path);
std::shared_ptr<Connection> open_server_connection(const QString& conninfo);

// Creates the missing tables and indexes of the schema, in the session's connection.
void sqlite_init_db(Session& s);
void server_init_db(Session& s);
// Whether a table of the server's schema has the column.
bool server_column_exists(Session& s, const char* table, const char* column);

// Connections open in this process, pooled or held by a session.
int open_connection_count();

} // namespace pos
