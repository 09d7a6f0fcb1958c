#include "core/db/database.h"

#include "core/app/app_paths.h"
#include "core/db/datetime.h"
#include "core/db/schema.h"

#include <QDateTime>
#include <atomic>
#include <sqlite3.h>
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
        ++g_open_connections;
    }
    ~Connection()
    {
        --g_open_connections;
        for (auto& [sql, entry] : cache)
            sqlite3_finalize(entry.stmt);
        sqlite3_close_v2(db);
    }

    struct Cached {
        sqlite3_stmt* stmt = nullptr;
        bool in_use = false;
    };

    sqlite3* db;
    QString path;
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
            throw_db(db);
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
        char* err = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            std::string msg = err ? err : sqlite3_errmsg(db);
            sqlite3_free(err);
            throw DbError(msg);
        }
    }
};

namespace {

std::atomic<quint64> g_settings_generation { 1 };

struct Pool {
    QString path;
    std::vector<std::shared_ptr<Connection>> free;
};

Pool& pool()
{
    static Pool p;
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
    throw_db(conn_->db);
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
    const int n = sqlite3_column_count(stmt_);
    for (int i = 0; i < n; ++i)
        if (qstrcmp(sqlite3_column_name(stmt_, i), name) == 0) return value(i);
    throw DbError(std::string("no such column in result: ") + name);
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

struct ColumnDefault {
    const char* column;
    QVariant value; // a null QVariant stands for "now, UTC"
};

// Column defaults the program applies when an insert gives no value (the tables carry no SQL DEFAULTs).
const std::vector<ColumnDefault>* defaults_for(const char* table)
{
    static const QVariant now;
    static const std::unordered_map<std::string, std::vector<ColumnDefault>> defaults = {
        { "products",
            { { "cost_price", 0.0 }, { "tax_rate", 0.0 }, { "discount_percent", 0.0 }, { "stock_qty", 0.0 },
                { "reorder_level", 0.0 }, { "is_active", 1 }, { "sell_by_amount", 0 } } },
        { "users", { { "role", QStringLiteral("cashier") }, { "is_active", 1 } } },
        { "suppliers", { { "is_active", 1 } } },
        { "purchase_orders",
            { { "status", QStringLiteral("draft") }, { "order_date", now }, { "created_at", now } } },
        { "purchase_order_items", { { "qty_received", 0.0 } } },
        { "shifts", { { "opening_cash", 0.0 }, { "opened_at", now } } },
        { "customers", { { "is_active", 1 } } },
        { "sales",
            { { "subtotal", 0.0 }, { "tax_total", 0.0 }, { "discount_total", 0.0 }, { "grand_total", 0.0 },
                { "payment_status", QStringLiteral("paid") }, { "created_at", now } } },
        { "sale_items", { { "tax_amount", 0.0 } } },
        { "inventory_ledger", { { "created_at", now } } },
        { "returns", { { "restocked", 1 }, { "created_at", now } } },
        { "held_sales", { { "discount_total", 0.0 }, { "created_at", now } } },
        { "purchase_returns", { { "created_at", now } } },
        { "expenses",
            { { "payment_method", QStringLiteral("cash") }, { "expense_date", now },
                { "created_at", now } } },
        { "store_settings", { { "theme_mode", QStringLiteral("dark") } } },
    };
    auto it = defaults.find(table);
    return it == defaults.end() ? nullptr : &it->second;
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
        for (const ColumnDefault& d : *defaults) {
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
    if (conn_->path == p.path && conn_.use_count() == 1) p.free.push_back(std::move(conn_));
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
    if (!p.free.empty()) {
        auto conn = std::move(p.free.back());
        p.free.pop_back();
        return Session(std::move(conn));
    }
    return Session(std::make_shared<Connection>(path));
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
        for (const TableDef& t : schema_tables())
            exec_direct(db, t.create_sql.toUtf8().constData());
        for (const char* index : schema_indexes())
            exec_direct(db, index);
        exec_direct(db, "COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace pos
