#include "support/bench_util.h"

#include "core/app/app_paths.h"
#include "core/app/startup.h"
#include "core/db/database.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <string>

namespace pos::bench {

bool smoke_run()
{
    const char* v = std::getenv("POS_BENCH_SMOKE");
    return v && std::string(v) == "1";
}

void prepare_silently()
{
    prepare_database(silent_console);
}

namespace {
QString marker_path(const QString& dir, const QString& tag)
{
    return generated_database_path(dir) + QLatin1Char('.') + tag;
}
} // namespace

QString generated_database_path(const QString& dir)
{
    return QDir(dir).filePath(QStringLiteral("pos.db"));
}

sqlite3* begin_generated_database(const QString& dir, const QString& tag)
{
    QDir().mkpath(dir);
    const QString path = generated_database_path(dir);
    if (QFile::exists(path) && QFile::exists(marker_path(dir, tag))) return nullptr;
    QFile::remove(path);
    for (const QString& old : QDir(dir).entryList({ QStringLiteral("pos.db.*") }))
        QDir(dir).remove(old);

    close_all_connections();
    set_app_dir_for_tests(dir);
    prepare_silently();
    close_all_connections();

    sqlite3* db = open_direct_connection(path);
    exec_direct(db, "PRAGMA synchronous = OFF; BEGIN");
    return db;
}

void finish_generated_database(sqlite3* db, const QString& dir, const QString& tag)
{
    exec_direct(db, "COMMIT");
    sqlite3_close_v2(db);
    QFile m(marker_path(dir, tag));
    if (m.open(QIODevice::WriteOnly)) m.close();
}

void check_sqlite(sqlite3* db, int rc, const char* who)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", who, sqlite3_errmsg(db));
        std::abort();
    }
}

} // namespace pos::bench
