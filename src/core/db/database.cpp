#include "core/db/database.h"

#include "core/app/app_paths.h"
#include "core/db/datetime.h"
#include "core/db/schema.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>
#include <thread>
#include <unordered_map>
#include <vector>

namespace pos {

namespace {

constexpr int BUSY_TIMEOUT_MS = 5000;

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

} // namespace

// Connections open in this process, pooled or held by a session.
static std::atomic<int> g_open_connections { 0 };

class Connection;

namespace {

// Every pooled connection of the process, checked out or free: a connection that has to wait for a lock
// looks here whether one of its own siblings holds it.
std::vector<Connection*>& live_connections()
{
    // Never destroyed: pooled connections are closed by the pool's own static at exit, which may be
    // destroyed after this list would be.
    static auto* all = new std::vector<Connection*>;
    return *all;
}

int busy_wait(void* self, int attempt);

} // namespace

// One open SQLite handle and its prepared-statement cache.
class Connection {
public:
    explicit Connection(const QString& path)
        : db(open_direct_connection(path))
        , path(path)
    {
        sqlite3_create_function_v2(db, "pos_contains", 2,
            SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, pos_contains, nullptr, nullptr,
            nullptr);
        sqlite3_busy_handler(db, busy_wait, this);
        live_connections().push_back(this);
        ++g_open_connections;
    }
    ~Connection()
    {
        --g_open_connections;
        auto& all = live_connections();
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
        for (auto& [sql, entry] : cache)
            sqlite3_finalize(entry.stmt);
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

    // Whether pos.db at this connection's path is no longer the file it opened (renamed over or
    // removed); SQLite itself then refuses to write through it.
    bool file_replaced() const
    {
        int moved = 0;
        return sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
    }

    // Before a write: a replaced file is said as such, never written.
    void ensure_not_replaced()
    {
        if (!file_replaced()) return;
        stale = true;
        throw_replaced();
    }

    [[noreturn]] static void throw_replaced()
    {
        if (database_replaced_handler()) database_replaced_handler()();
        throw DatabaseReplacedError(DATABASE_REPLACED_MESSAGE);
    }

    static std::function<void()>& database_replaced_handler()
    {
        static std::function<void()> handler;
        return handler;
    }

    [[noreturn]] void fail()
    {
        if (sqlite3_extended_errcode(db) == SQLITE_READONLY_DBMOVED) {
            stale = true;
            throw_replaced();
        }
        if (blocked_by_sibling && sqlite3_errcode(db) == SQLITE_BUSY) {
            blocked_by_sibling = false;
            throw DbError(SIBLING_LOCK_MESSAGE);
        }
        blocked_by_sibling = false;
        throw_db(db);
    }

    static constexpr const char* SIBLING_LOCK_MESSAGE
        = "another open session of this program holds the database";

    struct Cached {
        sqlite3_stmt* stmt = nullptr;
        bool in_use = false;
    };

    sqlite3* db;
    QString path;
    bool blocked_by_sibling = false; // the last wait was given up because a session of ours holds the lock
    bool no_wait = false; // probes: give up at once when the file is locked
    bool stale = false; // its file was replaced: never pooled again
    bool in_tx = false;
    bool wrote_settings = false;
    int savepoint_counter = 0;
    std::unordered_map<std::string, Cached> cache;

    // A prepared statement for the SQL, reusing the cached one when it is free, and the cache entry's
    // in-use flag (nullptr for a statement that is not cached and is finalized after use).
    std::pair<sqlite3_stmt*, bool*> prepare(const QString& sql)
    {
        const QByteArray utf8 = sql.toUtf8();
        std::string key(utf8.constData(), size_t(utf8.size()));
        auto it = cache.find(key);
        if (it != cache.end() && !it->second.in_use) {
            it->second.in_use = true;
            return { it->second.stmt, &it->second.in_use };
        }
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(
                db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr)
            != SQLITE_OK)
            fail();
        if (!stmt) throw DbError("empty statement");
        if (it == cache.end() && cache.size() < 256) {
            // Map nodes stay put, so the flag's address stays valid while the entry lives.
            auto inserted = cache.emplace(std::move(key), Cached { stmt, true }).first;
            return { stmt, &inserted->second.in_use };
        }
        return { stmt, nullptr };
    }

    void release(sqlite3_stmt* stmt, bool* in_use)
    {
        if (!in_use) {
            sqlite3_finalize(stmt);
            return;
        }
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        *in_use = false;
    }

    void run(const char* sql)
    {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail();
    }
};

namespace {

// The busy handler of pooled connections. Waiting on a lock that another session of this process holds
// can never end (there is one thread), so that gives up at once; a lock of another program is waited for
// up to the busy timeout, as sqlite3_busy_timeout would.
int busy_wait(void* self, int attempt)
{
    auto* conn = static_cast<Connection*>(self);
    if (conn->no_wait) return 0;
    for (const Connection* other : live_connections()) {
        if (other != conn && other->path == conn->path && other->holds_lock()) {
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

std::atomic<quint64> g_settings_generation { 1 };

struct Pool {
    QString path;
    std::vector<std::shared_ptr<Connection>> free;
};

// The program has one thread; sessions are only ever used from it.
Pool& pool()
{
    static Pool p;
    static const std::thread::id owner = std::this_thread::get_id();
    if (std::this_thread::get_id() != owner) {
        std::fputs("database sessions used from a second thread\n", stderr);
        std::abort();
    }
    return p;
}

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

} // namespace

QString DB_PATH()
{
    return app_path(QStringLiteral("pos.db"));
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

QVariant opt_text(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// ---- Query ----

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

// ---- Session ----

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
        close();
        conn_ = std::move(other.conn_);
    }
    return *this;
}

Session::~Session()
{
    close();
}

void Session::begin_if_writing(const QString& sql, sqlite3_stmt* stmt)
{
    // SQLite itself says whether a statement writes, so a write that does not start with INSERT, UPDATE
    // or DELETE (a WITH clause, a leading comment, DDL) is held for the commit like any other.
    if (sqlite3_stmt_readonly(stmt)) return;
    if (!conn_->in_tx) {
        conn_->ensure_not_replaced();
        conn_->run("BEGIN");
        conn_->in_tx = true;
    }
    if (sql.contains(QLatin1String("store_settings"))) conn_->wrote_settings = true;
}

Query Session::query(const QString& sql, const QVariantList& binds)
{
    if (!conn_) throw DbError("session is closed");
    auto [stmt, in_use] = conn_->prepare(sql);
    Query q(conn_, stmt, in_use);
    begin_if_writing(sql, stmt);
    for (int i = 0; i < binds.size(); ++i)
        bind_value(conn_->db, stmt, i + 1, binds.at(i));
    return q;
}

int Session::exec(const QString& sql, const QVariantList& binds)
{
    Query q = query(sql, binds);
    while (q.next()) { }
    return sqlite3_changes(conn_->db);
}

QVariant Session::scalar(const QString& sql, const QVariantList& binds)
{
    Query q = query(sql, binds);
    if (!q.next()) return QVariant();
    return q.value(0);
}

namespace {

// The defaults of one table, in the order of column_defaults().
const std::vector<const ColumnDefault*>* defaults_for(const char* table)
{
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
                if (now.isEmpty()) now = utc_now_db();
                binds.append(now);
            } else {
                binds.append(d.value);
            }
        }
    }
    sql += QStringLiteral(") VALUES (") + marks + QLatin1Char(')');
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
    binds.append(id);
    return exec(sql, binds);
}

Session::Savepoint Session::savepoint()
{
    if (!conn_) throw DbError("session is closed");
    // A savepoint outside a transaction would open one of its own; start ours first so the commit rule
    // (one BEGIN at the first write, one COMMIT) holds.
    if (!conn_->in_tx) {
        conn_->ensure_not_replaced();
        conn_->run("BEGIN");
        conn_->in_tx = true;
    }
    const QString name = QStringLiteral("sp%1").arg(++conn_->savepoint_counter);
    conn_->run(("SAVEPOINT " + name).toUtf8().constData());
    return Savepoint(this, name);
}

Session::Savepoint::Savepoint(Session* session, QString name)
    : session_(session)
    , name_(std::move(name))
{
}

Session::Savepoint::Savepoint(Savepoint&& other) noexcept
    : session_(other.session_)
    , name_(std::move(other.name_))
    , done_(std::exchange(other.done_, true))
{
}

Session::Savepoint::~Savepoint()
{
    if (done_ || !session_->conn_ || !session_->conn_->in_tx) return;
    sqlite3* db = session_->conn_->db;
    const QByteArray to = ("ROLLBACK TO " + name_).toUtf8();
    const QByteArray rel = ("RELEASE " + name_).toUtf8();
    sqlite3_exec(db, to.constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, rel.constData(), nullptr, nullptr, nullptr);
}

void Session::Savepoint::release()
{
    if (done_) return;
    done_ = true;
    session_->conn_->run(("RELEASE " + name_).toUtf8().constData());
}

qint64 Session::last_insert_id() const
{
    return conn_ ? sqlite3_last_insert_rowid(conn_->db) : 0;
}

void Session::commit()
{
    if (!conn_) throw DbError("session is closed");
    if (!conn_->in_tx) return;
    conn_->run("COMMIT");
    conn_->in_tx = false;
    if (conn_->wrote_settings) {
        conn_->wrote_settings = false;
        ++g_settings_generation;
    }
}

void Session::rollback()
{
    if (!conn_ || !conn_->in_tx) return;
    conn_->in_tx = false;
    conn_->wrote_settings = false;
    sqlite3_exec(conn_->db, "ROLLBACK", nullptr, nullptr, nullptr);
}

bool Session::in_transaction() const
{
    return conn_ && conn_->in_tx;
}

sqlite3* Session::handle() const
{
    return conn_ ? conn_->db : nullptr;
}

void Session::close()
{
    if (!conn_) return;
    rollback();
    if (!sqlite3_get_autocommit(conn_->db)) sqlite3_exec(conn_->db, "ROLLBACK", nullptr, nullptr, nullptr);
    Pool& p = pool();
    if (conn_->path == p.path && conn_.use_count() == 1 && !conn_->stale) p.free.push_back(std::move(conn_));
    conn_.reset();
}

Session get_session()
{
    Pool& p = pool();
    const QString path = DB_PATH();
    if (p.path != path) {
        p.free.clear();
        p.path = path;
        ++g_settings_generation;
    }
    // A restore by another copy of the program replaced the file: the pooled connections still read the
    // old one. The work of the user logged in on the old file ends here; the next session opens the new one.
    if (!p.free.empty() && p.free.back()->file_replaced()) {
        p.free.clear();
        Connection::throw_replaced();
    }
    if (!p.free.empty()) {
        auto conn = std::move(p.free.back());
        p.free.pop_back();
        return Session(std::move(conn));
    }
    return Session(std::make_shared<Connection>(path));
}

void set_database_replaced_handler(std::function<void()> handler)
{
    Connection::database_replaced_handler() = std::move(handler);
}

void close_all_connections()
{
    pool().free.clear();
    pool().path.clear();
    ++g_settings_generation;
}

void close_connections_for_swap()
{
    close_all_connections();
    if (const int held = g_open_connections.load(); held > 0)
        throw DbError(QStringLiteral("%1 database connection(s) still in use; close every session first")
                          .arg(held)
                          .toStdString());
}

quint64 store_settings_generation()
{
    return g_settings_generation.load();
}

void init_db()
{
    Session s = get_session();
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
