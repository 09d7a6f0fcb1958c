#pragma once

#include "core/error.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

struct sqlite3;

namespace pos {

// A failed database operation. what() is the database's own description, for example
// "UNIQUE constraint failed: products.sku"; screens show it where a message says "{error}".
class DbError : public Error {
public:
    using Error::Error;
};

// The database server gave up the transaction because another till's transaction wanted the same rows the
// other way round (a deadlock) or could not be put in one order with it (a serialization failure): nothing
// of it was written. run_unit_of_work runs such a unit once more; what() is CONFLICT_MESSAGE.
class DbConflictError : public DbError {
public:
    using DbError::DbError;
};
inline constexpr const char* CONFLICT_MESSAGE
    = "another till was changing the same records at the same moment; nothing was saved, please try again";

// The database server stopped answering, or the connection broke, after it was sent a commit and before
// it said it was done: the writes may be stored (or be stored when it answers again), so they must be
// looked for before they are entered again.
inline constexpr const char* COMMIT_UNCONFIRMED_MESSAGE
    = "the database server stopped answering before it confirmed the save, which it may still complete: "
      "look whether it was saved before entering it again";

// The database file was replaced under this process (a restore by another copy of the program on the same
// folder): what() is DATABASE_REPLACED_MESSAGE. Nothing was written; the user must log in again.
class DatabaseReplacedError : public DbError {
public:
    using DbError::DbError;
};
inline constexpr const char* DATABASE_REPLACED_MESSAGE
    = "The database was restored by another copy of the program: please log in again";

// Called (on the program's one thread) each time a DatabaseReplacedError is thrown, so that the window
// can end the user's session; empty for none.
void set_database_replaced_handler(std::function<void()> handler);

// Absolute path of pos.db in the application folder.
QString DB_PATH();

// Where the process's database lives: pos.db in the application folder (the default), or the shop's
// database server named by "server=" in the [database] section of installation.ini.
enum class DatabaseBackend { Sqlite, Server };
DatabaseBackend database_backend();
// The server's libpq connection string, or empty for pos.db.
QString database_server();
// The server as shown in messages: host, port and database, never a password.
QString database_server_display();
// `conninfo` (a connection string or URI) as one key=value string for the server's client programs
// (pg_dump, psql), carrying the limits the till's own connections have: the connect timeout, keepalives
// and the TCP user timeout, so that a cut network ends them too. Settings of `conninfo` win.
QString server_tool_conninfo(const QString& conninfo);
// Tests only: points the process at a server (a connection string) in place of installation.ini's
// setting; empty goes back to that setting.
void set_database_server_for_tests(const QString& conninfo);

// The kinds of a result value (the same numbers as SQLite's).
enum ColumnType : int {
    COLUMN_INTEGER = 1,
    COLUMN_FLOAT = 2,
    COLUMN_TEXT = 3,
    COLUMN_BLOB = 4,
    COLUMN_NULL = 5
};

class Connection;
class Statement;

// A running statement. Iterate with next(); values by column index or name. Integers come back as
// qlonglong, reals as double, text as QString, NULL as a null QVariant. A name the result lacks throws
// DbError (for value() and the record readers alike); names are resolved to indexes once per statement.
class Query {
public:
    Query(Query&& other) noexcept;
    Query& operator=(Query&&) = delete;
    Query(const Query&) = delete;
    ~Query();

    bool next();
    QVariant value(int column) const;
    QVariant value(const char* name) const;
    int column_count() const;
    QString column_name(int column) const;

    // The index of a result column by name; throws DbError when the result has no such column.
    int column(const char* name) const;
    // Typed reads of the current row, without a QVariant.
    bool is_null(int column) const;
    qint64 int64(int column) const;
    double real(int column) const;
    QString text(int column) const;
    // A ColumnType: COLUMN_INTEGER, COLUMN_FLOAT, COLUMN_TEXT, COLUMN_BLOB or COLUMN_NULL.
    int type(int column) const;

private:
    friend class Session;
    Query(std::shared_ptr<Connection> conn, Statement* stmt);
    std::shared_ptr<Connection> conn_;
    Statement* stmt_ = nullptr;
    bool done_ = false;
    mutable std::vector<const char*> names_; // column names, read at the first lookup by name
    mutable int hint_ = 0; // where the next lookup starts: readers ask for columns in their order
};

// One unit of work on pos.db (see get_session). Statements are always prepared with bound values.
// A transaction starts with the first statement that writes; reads before it see committed data only.
// commit() makes the changes durable; a session destroyed or closed without commit rolls back.
//
// The rule for combining them: every unit of work opens its own session and commits once. A function that
// takes a Session& reads and writes in it but never commits or rolls it back; only the permission
// operations (core/users/permissions.h) commit the caller's session, as their header says.
//
// Two sessions of this program never wait on each other: a write or commit that would wait for a lock
// that another open session of this program holds (a write not yet committed, a query not read to its
// end) fails at once with DbError "another open session of this program holds the database". A lock of
// another program is waited for up to the busy timeout.
class Session {
public:
    Session(Session&& other) noexcept;
    Session& operator=(Session&& other) noexcept;
    Session(const Session&) = delete;
    ~Session();

    // Runs a statement and returns it positioned before its first row.
    Query query(const QString& sql, const QVariantList& binds = {});
    // Runs a statement to completion; returns the number of rows it changed.
    int exec(const QString& sql, const QVariantList& binds = {});
    // The first column of the first row, or a null QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& binds = {});
    // INSERT INTO table (columns...) VALUES (...); returns the new row's id. Columns with a default that
    // are not given get it (created_at and the like: the current UTC time). Table and column names are
    // the program's own constants, never input.
    qint64 insert(const char* table, std::initializer_list<std::pair<const char*, QVariant>> values);
    qint64 last_insert_id() const;
    // UPDATE table SET column = value, ... WHERE id = ?; returns the number of rows changed (0 or 1).
    // Table and column names are the program's own constants, never input.
    int update(const char* table, qint64 id, std::initializer_list<std::pair<const char*, QVariant>> values);

    // A savepoint inside the session's transaction: destroyed without release() it rolls back to where it
    // was taken (the writes before it stay), so one failing row of a batch can be undone alone.
    class Savepoint {
    public:
        Savepoint(Savepoint&& other) noexcept;
        Savepoint(const Savepoint&) = delete;
        Savepoint& operator=(const Savepoint&) = delete;
        Savepoint& operator=(Savepoint&&) = delete;
        ~Savepoint();
        void release();

    private:
        friend class Session;
        Savepoint(Session* session, QString name);
        Session* session_;
        QString name_;
        bool done_ = false;
    };
    Savepoint savepoint();

    // Read-check-then-write units of work (receiving, the over-return check, resuming a held sale, user
    // administration) call this before their first read: it starts the transaction and, on the server,
    // takes a lock of that name until the commit, so two tills run such units one after the other. On
    // pos.db the whole file's write lock at the first write does this already, and nothing changes.
    void write_lock(const char* name);

    void commit();
    void rollback();
    void close();
    bool is_open() const { return bool(conn_); }
    bool in_transaction() const;
    DatabaseBackend backend() const;
    // The SQLite handle of the session (SQLite-only work: PRAGMAs, backups), nullptr on the server.
    sqlite3* handle() const;

private:
    friend Session get_session();
    friend Session open_server_session(const QString& conninfo);
    explicit Session(std::shared_ptr<Connection> conn);
    void begin();
    void begin_if_writing(const QString& sql, const Statement& stmt);
    std::shared_ptr<Connection> conn_;
};

// Opens a new session on the process's database. Connections are pooled and reused, never shared by two
// live sessions; a session opened while another is alive is independent of it.
Session get_session();

// Creates every table and index that does not exist yet; never alters an existing table.
void init_db();

// Closes every pooled connection (tests, restore).
void close_all_connections();

// Before pos.db is replaced on disk (a restore): closes every pooled connection and throws DbError when a
// session or query of this process is still alive, because it would go on using the replaced file.
void close_connections_for_swap();

// Rises whenever this process commits a write to store_settings or the database file changes, and on the
// server when another till has committed (looked for at most once every SETTINGS_PROBE_INTERVAL); caches of
// store settings compare it to know when to read again.
quint64 store_settings_generation();
inline constexpr std::chrono::milliseconds SETTINGS_PROBE_INTERVAL { 1000 };

// Notices that other connections wrote to the database, without waiting on a lock: version() changes
// after another connection committed, and is empty when the database cannot be asked right now.
// reachable() is false while the shop's server has stopped answering (never for pos.db).
class ChangeProbe {
public:
    virtual ~ChangeProbe() = default;
    virtual std::optional<qint64> version() = 0;
    virtual bool reachable() const { return true; }
};
std::unique_ptr<ChangeProbe> open_change_probe();

// While one is alive, every change probe of this process stays off the server: its connection is closed
// and version() is empty. A restore on the server waits for every other connection to the database to
// end, this till's own screens' probes among them. The probes connect again afterwards.
class ChangeProbesPaused {
public:
    ChangeProbesPaused();
    ~ChangeProbesPaused();
    ChangeProbesPaused(const ChangeProbesPaused&) = delete;
    ChangeProbesPaused& operator=(const ChangeProbesPaused&) = delete;
};

// Held while start-up prepares the database. On the server, a second till starting at the same moment
// waits here until the first has created, migrated and seeded everything, and then finds it done; on
// pos.db it does nothing (start-up runs before any window, on one machine).
class StartupLock {
public:
    StartupLock();
    ~StartupLock();
    StartupLock(const StartupLock&) = delete;
    StartupLock& operator=(const StartupLock&) = delete;

private:
    std::shared_ptr<Connection> conn_;
};

// Helpers to bind optional values.
template <typename T> QVariant opt(const std::optional<T>& v)
{
    return v ? QVariant::fromValue(*v) : QVariant();
}
QVariant opt_text(const QString& text); // empty text binds NULL

// Opens a direct connection of its own (migration, backups); throws DbError when it cannot be opened.
sqlite3* open_direct_connection(const QString& path);
// Runs SQL without binds on a direct connection; throws DbError on failure.
void exec_direct(sqlite3* db, const char* sql);

} // namespace pos
