// The embedded backend: pooled sqlite3 handles on pos.db.
#include "core/db/connection.h"
#include "core/db/datetime.h"
#include "core/db/schema.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <sqlite3.h>
#include <string>
#include <unordered_map>

namespace pos {

namespace {

constexpr int BUSY_TIMEOUT_MS = 5000;
constexpr const char* SIBLING_LOCK_MESSAGE = "another open session of this program holds the database";

[[noreturn]] void throw_db(sqlite3* db)
{
    throw DbError(db ? sqlite3_errmsg(db) : "out of memory");
}

unsigned char ascii_lower(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

// pos_contains(text, needle): 1 when needle occurs in text, ignoring the case of A to Z only (as
// LIKE '%needle%' does, but with no wildcard characters to escape), NULL when either is NULL. The product
// search runs it over every name it passes, so it is a plain byte scan; UTF-8 keeps it exact beyond ASCII.
void pos_contains(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* hay = sqlite3_value_text(argv[0]);
    const int hay_len = sqlite3_value_bytes(argv[0]);
    const auto* needle = sqlite3_value_text(argv[1]);
    const int needle_len = sqlite3_value_bytes(argv[1]);
    if (needle_len == 0) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    const unsigned char first = ascii_lower(needle[0]);
    for (int i = 0; i + needle_len <= hay_len; ++i) {
        if (ascii_lower(hay[i]) != first) continue;
        int j = 1;
        while (j < needle_len && ascii_lower(hay[i + j]) == ascii_lower(needle[j]))
            ++j;
        if (j == needle_len) {
            sqlite3_result_int(ctx, 1);
            return;
        }
    }
    sqlite3_result_int(ctx, 0);
}

class SqliteConnection;

// Every pooled connection of the process, checked out or free: a connection that has to wait for a lock
// looks here whether one of its own siblings holds it.
std::vector<SqliteConnection*>& live_connections()
{
    // Never destroyed: pooled connections are closed by the pool's own static at exit, which may be
    // destroyed after this list would be.
    static auto* all = new std::vector<SqliteConnection*>;
    return *all;
}

int busy_wait(void* self, int attempt);

void bind_value(sqlite3* db, sqlite3_stmt* stmt, int index, const QVariant& v)
{
    int rc = SQLITE_OK;
    if (v.isNull() || !v.isValid()) {
        rc = sqlite3_bind_null(stmt, index);
    } else {
        switch (v.metaType().id()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(stmt, index, v.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            rc = sqlite3_bind_int64(stmt, index, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt, index, v.toDouble());
            break;
        case QMetaType::QDateTime:
            rc = sqlite3_bind_text(
                stmt, index, to_db_datetime(v.toDateTime()).toUtf8().constData(), -1, SQLITE_TRANSIENT);
            break;
        case QMetaType::QDate:
            // A calendar day is midnight in the stored form, so it sorts with that day's range bounds.
            rc = sqlite3_bind_text(
                stmt, index, qdate_to_dt(v.toDate()).toUtf8().constData(), -1, SQLITE_TRANSIENT);
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray t = v.toString().toUtf8();
            rc = sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK) throw_db(db);
}

class SqliteStatement final : public Statement {
public:
    SqliteStatement(SqliteConnection* conn, sqlite3_stmt* stmt)
        : conn_(conn)
        , stmt_(stmt)
    {
    }
    ~SqliteStatement() override { sqlite3_finalize(stmt_); }

    bool writes() const override { return !sqlite3_stmt_readonly(stmt_); }
    void bind(int index, const QVariant& value) override;
    bool step() override;
    void reset() override
    {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    int column_count() const override { return sqlite3_column_count(stmt_); }
    const char* column_name(int column) const override { return sqlite3_column_name(stmt_, column); }
    int type(int column) const override { return sqlite3_column_type(stmt_, column); }
    qint64 int64(int column) const override { return sqlite3_column_int64(stmt_, column); }
    double real(int column) const override { return sqlite3_column_double(stmt_, column); }
    QString text(int column) const override
    {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        if (!t) return QString();
        return QString::fromUtf8(t, sqlite3_column_bytes(stmt_, column));
    }
    QByteArray blob(int column) const override
    {
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, column)),
            sqlite3_column_bytes(stmt_, column));
    }

private:
    SqliteConnection* conn_;
    sqlite3_stmt* stmt_;
};

// One open SQLite handle and its prepared-statement cache.
class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(const QString& path)
        : Connection(DatabaseBackend::Sqlite, path)
        , db(open_direct_connection(path))
    {
        sqlite3_create_function_v2(db, "pos_contains", 2,
            SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, pos_contains, nullptr, nullptr,
            nullptr);
        sqlite3_busy_handler(db, busy_wait, this);
        live_connections().push_back(this);
    }
    ~SqliteConnection() override
    {
        auto& all = live_connections();
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
        for (auto& [sql, stmt] : cache)
            delete stmt;
        cache.clear();
        sqlite3_close_v2(db);
    }

    // Whether this connection holds a lock on the file: a write transaction, or a statement that is
    // part-way through its rows.
    bool holds_lock() const
    {
        if (!sqlite3_get_autocommit(db)) return true;
        for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st))
            if (sqlite3_stmt_busy(st)) return true;
        return false;
    }

    [[noreturn]] void fail()
    {
        // SQLite refuses to write to a file that was renamed over or removed since it opened it.
        if (sqlite3_extended_errcode(db) == SQLITE_READONLY_DBMOVED) {
            stale = true;
            throw_database_replaced();
        }
        if (blocked_by_sibling && sqlite3_errcode(db) == SQLITE_BUSY) {
            blocked_by_sibling = false;
            throw DbError(SIBLING_LOCK_MESSAGE);
        }
        blocked_by_sibling = false;
        throw_db(db);
    }

    // A prepared statement for the SQL, reusing the cached one when it is free.
    Statement* prepare(const QString& sql) override
    {
        const QByteArray utf8 = sql.toUtf8();
        std::string key(utf8.constData(), size_t(utf8.size()));
        auto it = cache.find(key);
        if (it != cache.end() && take_cached(it->second)) return it->second;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(
                db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr)
            != SQLITE_OK)
            fail();
        if (!stmt) throw DbError("empty statement");
        auto* s = new SqliteStatement(this, stmt);
        s->in_use = true;
        if (it == cache.end() && cache.size() < 256) {
            s->cached = true;
            cache.emplace(std::move(key), s);
        }
        return s;
    }

    void run(const char* sql) override
    {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail();
    }
    void run_quietly(const char* sql) noexcept override { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    bool backend_in_transaction() const override { return !sqlite3_get_autocommit(db); }
    int changes() const override { return sqlite3_changes(db); }
    qint64 last_insert_id() override { return sqlite3_last_insert_rowid(db); }
    // The file's write lock, taken at the first write, already keeps such units apart.
    void write_lock(const char*) override { }
    sqlite3* sqlite_handle() const override { return db; }
    bool file_replaced() const override
    {
        int moved = 0;
        return sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
    }

    sqlite3* db;
    bool blocked_by_sibling = false; // the last wait was given up because a session of ours holds the lock
    bool no_wait = false; // probes: give up at once when the file is locked
    std::unordered_map<std::string, SqliteStatement*> cache;
};

void SqliteStatement::bind(int index, const QVariant& value)
{
    bind_value(conn_->db, stmt_, index, value);
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    conn_->fail();
}

// The busy handler of pooled connections. Waiting on a lock that another session of this process holds
// can never end (there is one thread), so that gives up at once; a lock of another program is waited for
// up to the busy timeout, as sqlite3_busy_timeout would.
int busy_wait(void* self, int attempt)
{
    auto* conn = static_cast<SqliteConnection*>(self);
    if (conn->no_wait) return 0;
    for (const SqliteConnection* other : live_connections()) {
        if (other != conn && other->target() == conn->target() && other->holds_lock()) {
            conn->blocked_by_sibling = true;
            return 0;
        }
    }
    static constexpr int DELAYS[] = { 1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100 };
    constexpr int N = int(sizeof DELAYS / sizeof DELAYS[0]);
    int waited = 0;
    for (int i = 0; i < attempt && i < N; ++i)
        waited += DELAYS[i];
    if (attempt >= N) waited += (attempt - N) * DELAYS[N - 1];
    if (waited >= BUSY_TIMEOUT_MS) return 0;
    const int delay = std::min(attempt < N ? DELAYS[attempt] : DELAYS[N - 1], BUSY_TIMEOUT_MS - waited);
    sqlite3_sleep(delay);
    return 1;
}

// PRAGMA data_version, asked on a connection of its own that never waits.
class SqliteChangeProbe final : public ChangeProbe {
public:
    ~SqliteChangeProbe() override
    {
        if (probe_) sqlite3_close_v2(probe_);
    }
    std::optional<qint64> version() override
    {
        // data_version is per connection, so one connection of its own asks it every time.
        if (!probe_) {
            probe_ = open_direct_connection(DB_PATH());
            sqlite3_busy_timeout(probe_, 0);
        }
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(probe_, "PRAGMA data_version", -1, &st, nullptr) != SQLITE_OK)
            return std::nullopt;
        std::optional<qint64> version;
        if (sqlite3_step(st) == SQLITE_ROW) version = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return version;
    }

private:
    sqlite3* probe_ = nullptr;
};

} // namespace

std::shared_ptr<Connection> open_sqlite_connection(const QString& path)
{
    return std::make_shared<SqliteConnection>(path);
}

std::unique_ptr<ChangeProbe> open_sqlite_change_probe()
{
    return std::make_unique<SqliteChangeProbe>();
}

sqlite3* open_direct_connection(const QString& path)
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
        msg += ": " + path.toStdString();
        sqlite3_close_v2(db);
        throw DbError(msg);
    }
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
    sqlite3_extended_result_codes(db, 0);
    return db;
}

void exec_direct(sqlite3* db, const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errmsg(db);
        sqlite3_free(err);
        throw DbError(msg);
    }
}

void sqlite_init_db(Session& s)
{
    sqlite3* db = s.handle();
    exec_direct(db, "BEGIN");
    try {
        const bool new_products
            = !s.scalar(
                    QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'products'"))
                   .isValid();
        for (const TableDef& t : schema_tables())
            exec_direct(db, t.create_sql.toUtf8().constData());
        if (new_products) exec_direct(db, PRODUCTS_BARCODE_INDEX);
        for (const char* index : schema_indexes())
            exec_direct(db, index);
        exec_direct(db, "COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace pos
