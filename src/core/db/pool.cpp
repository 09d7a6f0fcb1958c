#include "core/app/app_paths.h"
#include "core/app/installation.h"
#include "core/db/connection.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace pos {

std::unique_ptr<ChangeProbe> open_sqlite_change_probe();
std::unique_ptr<ChangeProbe> open_server_change_probe();

namespace {

// Connections open in this process, pooled or held by a session.
std::atomic<int> g_open_connections { 0 };

std::atomic<quint64> g_settings_generation { 1 };

std::function<void()>& database_replaced_handler()
{
    static std::function<void()> handler;
    return handler;
}

} // namespace

void set_database_replaced_handler(std::function<void()> handler)
{
    database_replaced_handler() = std::move(handler);
}

void throw_database_replaced()
{
    if (database_replaced_handler()) database_replaced_handler()();
    throw DatabaseReplacedError(DATABASE_REPLACED_MESSAGE);
}

void Connection::ensure_not_replaced()
{
    if (!file_replaced()) return;
    stale = true;
    throw_database_replaced();
}

int open_connection_count()
{
    return g_open_connections.load();
}

Connection::Connection(DatabaseBackend backend, QString target)
    : backend_(backend)
    , target_(std::move(target))
{
    ++g_open_connections;
}

Connection::~Connection()
{
    --g_open_connections;
}

bool Connection::take_cached(Statement* stmt)
{
    if (stmt->in_use) return false;
    stmt->in_use = true;
    return true;
}

void Connection::release(Statement* stmt)
{
    if (!stmt->cached) {
        delete stmt;
        return;
    }
    stmt->reset();
    stmt->in_use = false;
}

namespace {

// The thread of the first session, the only one that may use the pool; no thread before it.
std::atomic<std::thread::id> g_pool_thread;

} // namespace

Pool& pool()
{
    static Pool p;
    std::thread::id none;
    g_pool_thread.compare_exchange_strong(none, std::this_thread::get_id());
    if (std::this_thread::get_id() != g_pool_thread.load()) {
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

namespace {

QString& server_for_tests()
{
    static QString conninfo;
    return conninfo;
}

} // namespace

void set_database_server_for_tests(const QString& conninfo)
{
    server_for_tests() = conninfo;
}

QString database_server()
{
    if (!server_for_tests().isEmpty()) return server_for_tests();
    return installation_settings().database_server;
}

DatabaseBackend database_backend()
{
    return database_server().isEmpty() ? DatabaseBackend::Sqlite : DatabaseBackend::Server;
}

Session get_session()
{
    Pool& p = pool();
    const QString server = database_server();
    // The pool key tells the two kinds apart: a connection string never starts with '/'.
    const QString target = server.isEmpty() ? DB_PATH() : QStringLiteral("server:") + server;
    if (p.target != target) {
        p.free.clear();
        p.target = target;
        ++g_settings_generation;
    }
    // A restore by another copy of the program replaced the file: the pooled connections still read the
    // old one. The work of the user logged in on the old file ends here; the next session opens the new one.
    if (!p.free.empty() && p.free.back()->file_replaced()) {
        p.free.clear();
        throw_database_replaced();
    }
    while (!p.free.empty()) {
        auto conn = std::move(p.free.back());
        p.free.pop_back();
        // A server connection ended while pooled is dropped: the action gets a new one.
        if (conn->still_open()) return Session(std::move(conn));
    }
    return Session(server.isEmpty() ? open_sqlite_connection(target) : open_server_connection(server));
}

void close_all_connections()
{
    pool().free.clear();
    pool().target.clear();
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

namespace {

// Another till's commit on the server (a new currency, store profile or scale settings among them) moves
// the server's change counter; asked at most once a second, a move raises the generation so the caches
// read the settings again. pos.db has one till: its own commits raise the generation already.
void notice_other_tills()
{
    struct Watch {
        QString target;
        std::unique_ptr<ChangeProbe> probe;
        std::optional<qint64> version;
        std::chrono::steady_clock::time_point asked;
    };
    // Never destroyed: the probe would otherwise outlive, at exit, the server backend's list of probes.
    static Watch& watch = *new Watch;
    // Only the thread of the sessions asks (none before the first session): money formatted on another
    // thread (a background export) shows what that thread last saw.
    if (std::this_thread::get_id() != g_pool_thread.load()) return;
    const auto now = std::chrono::steady_clock::now();
    if (watch.target == pool().target && now - watch.asked < SETTINGS_PROBE_INTERVAL) return;
    watch.asked = now;
    if (database_backend() != DatabaseBackend::Server) {
        watch.probe.reset();
        watch.target = pool().target;
        return;
    }
    if (!watch.probe || watch.target != pool().target) {
        watch.probe = open_server_change_probe();
        watch.version.reset();
    }
    const std::optional<qint64> version = watch.probe->version();
    // The probe's session sets the pool's target when it is the first.
    watch.target = pool().target;
    if (!version) return; // the server cannot be asked now: next time
    if (watch.version && *watch.version != *version) ++g_settings_generation;
    watch.version = version;
}

} // namespace

quint64 store_settings_generation()
{
    notice_other_tills();
    return g_settings_generation.load();
}

std::unique_ptr<ChangeProbe> open_change_probe()
{
    return database_backend() == DatabaseBackend::Sqlite ? open_sqlite_change_probe()
                                                         : open_server_change_probe();
}

} // namespace pos
