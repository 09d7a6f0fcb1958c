#pragma once

// The pooled SQLite connections behind Session and Query; private to core/db.

#include "core/db/database.h"

#include <memory>
#include <sqlite3.h>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pos {

[[noreturn]] void throw_db(sqlite3* db);

// One open SQLite handle and its prepared-statement cache.
class Connection {
public:
    explicit Connection(const QString& path);
    ~Connection();

    // Whether this connection holds a lock on the file: a write transaction, or a statement that is
    // part-way through its rows.
    bool holds_lock() const;

    [[noreturn]] void fail();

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

struct Pool {
    QString path;
    std::vector<std::shared_ptr<Connection>> free;
};

// The program has one thread; sessions are only ever used from it.
Pool& pool();

// A session committed a write to store_settings.
void note_settings_committed();

} // namespace pos
