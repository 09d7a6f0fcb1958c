/*
 * Gives the benchmarks their common ground: reusable generated databases, settled windows, memory
 * figures and SQLite calls that abort on failure. A generator calls begin_generated_database(),
 * fills the tables through the returned connection, then calls finish_generated_database(), which
 * commits and leaves a marker file. A null connection means the existing data can be used as it
 * is. The application folder is process-wide state, so connections are closed before it is moved.
 */
#include "support/bench_util.h"

#include "core/app/app_paths.h"
#include "core/app/startup.h"
#include "core/db/database.h"
#include "services/theme.h"
#include "ui/common/prompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QWidget>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>
#include <string>

namespace pos::bench {

// Only the exact value "1" counts; unset, empty or "true" all give a full run.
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
// With the tag "a1" the marker is pos.db.a1, a name the pos.db.* clean-up pattern also matches.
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
    // Both files are required. The marker is written last, so a generation that was interrupted is
    // started afresh.
    if (QFile::exists(path) && QFile::exists(marker_path(dir, tag))) return nullptr;
    QFile::remove(path);
    // Old markers must go too, or the new database would later pass as one made under another tag.
    for (const QString& old : QDir(dir).entryList({ QStringLiteral("pos.db.*") }))
        QDir(dir).remove(old);

    close_all_connections();
    set_app_dir_for_tests(dir);
    prepare_silently();
    // Preparation may have left connections open; the bulk load should have the file to itself.
    close_all_connections();

    sqlite3* db = open_direct_connection(path);
    exec_direct(db, "PRAGMA synchronous = OFF; BEGIN");
    return db;
}

void finish_generated_database(sqlite3* db, const QString& dir, const QString& tag)
{
    exec_direct(db, "COMMIT");
    sqlite3_close_v2(db);
    // Opening for writing creates the file; its existence is the whole message, so it stays empty.
    QFile m(marker_path(dir, tag));
    if (m.open(QIODevice::WriteOnly)) m.close();
}

void use_app_dir(const QString& dir)
{
    close_all_connections();
    set_app_dir_for_tests(dir);
}

void settle()
{
    // Handling one event can post others, such as a paint after a layout, so a single pass may not
    // be enough.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void show_settled(QWidget* w)
{
    w->resize(1280, 760);
    w->show();
    settle();
}

long status_kb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    // A line "VmRSS:   2048 kB" loses its field name and padding, and the first word left, 2048,
    // is returned.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    return 0;
}

double peak_rss_mb()
{
    return double(status_kb("VmHWM:")) / 1024.0;
}

int run_screen_benchmarks(int argc, char** argv, ui::Prompts* prompts)
{
    // Installed before the application object exists, so messages from its construction are
    // filtered as well.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type != QtDebugMsg && type != QtInfoMsg && !msg.contains(QLatin1String("propagateSizeHints")))
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    });
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setStyleSheet(get_stylesheet(QStringLiteral("dark")));
    if (prompts) ui::set_prompts(prompts);
    benchmark::Initialize(&argc, argv);
    // The library has already removed its own flags, so anything left is a mistyped option, and
    // nothing is run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

void check_sqlite(sqlite3* db, int rc, const char* who)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", who, sqlite3_errmsg(db));
        std::abort();
    }
}

sqlite3_stmt* prepare_checked(sqlite3* db, const char* sql, const char* who)
{
    sqlite3_stmt* stmt = nullptr;
    check_sqlite(db, sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), who);
    return stmt;
}

void step_checked(sqlite3* db, sqlite3_stmt* stmt, const char* who)
{
    check_sqlite(db, sqlite3_step(stmt), who);
    sqlite3_reset(stmt);
}

// SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the caller may pass a temporary.
void bind_utf8(sqlite3_stmt* stmt, int index, const QByteArray& text)
{
    sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

} // namespace pos::bench
