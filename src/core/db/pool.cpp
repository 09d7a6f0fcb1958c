#include "core/app/app_paths.h"
#include "core/db/connection.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace pos {

namespace {

constexpr int BUSY_TIMEOUT_MS = 5000;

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

void throw_db(sqlite3* db)
{
    throw DbError(db ? sqlite3_errmsg(db) : "out of memory");
}

// Connections open in this process, pooled or held by a session.
static std::atomic<int> g_open_connections { 0 };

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

Connection::Connection(const QString& path)
    : db(open_direct_connection(path))
    , path(path)
{
    sqlite3_create_function_v2(db, "pos_contains", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
        nullptr, pos_contains, nullptr, nullptr, nullptr);
    sqlite3_busy_handler(db, busy_wait, this);
    live_connections().push_back(this);
    ++g_open_connections;
}

Connection::~Connection()
{
    --g_open_connections;
    auto& all = live_connections();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    for (auto& [sql, entry] : cache)
        sqlite3_finalize(entry.stmt);
    sqlite3_close_v2(db);
}

bool Connection::holds_lock() const
{
    if (!sqlite3_get_autocommit(db)) return true;
    for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st))
        if (sqlite3_stmt_busy(st)) return true;
    return false;
}

void Connection::fail()
{
    if (blocked_by_sibling && sqlite3_errcode(db) == SQLITE_BUSY) {
        blocked_by_sibling = false;
        throw DbError(SIBLING_LOCK_MESSAGE);
    }
    blocked_by_sibling = false;
    throw_db(db);
}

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

} // namespace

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

void note_settings_committed()
{
    ++g_settings_generation;
}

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

} // namespace pos
