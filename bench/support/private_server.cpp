/*
 * Runs a temporary PostgreSQL server for benchmarks and fills it from a generated SQLite database.
 * The constructor runs a start script, which leaves the connection details in an env file, and
 * builds the connection string from them; the destructor stops the server. The copy works by
 * switching the process-wide database setting between two sessions, so the order of those switches
 * matters.
 */
#include "support/private_server.h"

#include "core/app/app_paths.h"
#include "core/app/console.h"
#include "core/db/database.h"
#include "core/db/migrate_schema.h"
#include "core/db/schema.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <cstdio>

namespace pos::bench {

namespace {

// Returns the script's exit code, or -1 when it cannot start, crashes or takes longer than 120
// seconds.
int run_script(const QString& script, const QString& env_file)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Commits wait for the disk on the server too, as they do on pos.db.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("POS_PG_DURABLE"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("bash"), { QStringLiteral(POS_SOURCE_DIR "/tests/postgres/") + script, env_file });
    if (!p.waitForFinished(120000)) return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QString server_from_env_file(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    QString host, port, user;
    // Each of the three prefixes is 12 characters long, hence mid(12): "POS_PG_PORT=5433" gives
    // "5433".
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("POS_PG_HOST=")) host = QString::fromUtf8(line.mid(12));
        if (line.startsWith("POS_PG_PORT=")) port = QString::fromUtf8(line.mid(12));
        if (line.startsWith("POS_PG_USER=")) user = QString::fromUtf8(line.mid(12));
    }
    return QStringLiteral("host=%1 port=%2 user=%3 dbname=postgres").arg(host, port, user);
}

} // namespace

PrivateServer::PrivateServer()
    : env_file_(work_.filePath(QStringLiteral("pg_env")))
{
    // On failure the connection string stays empty and the object is still constructed, so callers
    // have to check before using the server.
    if (run_script(QStringLiteral("start.sh"), env_file_) != 0) {
        std::fputs("no private database server could be started\n", stderr);
        return;
    }
    conninfo_ = server_from_env_file(env_file_);
}

PrivateServer::~PrivateServer()
{
    // Connections are closed and the setting cleared before the stop script runs, so nothing in
    // this process still holds the server.
    close_all_connections();
    set_database_server_for_tests(QString());
    if (running()) run_script(QStringLiteral("stop.sh"), env_file_);
}

void copy_database_to_server(const QString& sqlite_dir, const QString& conninfo)
{
    close_all_connections();
    set_app_dir_for_tests(sqlite_dir);
    set_database_server_for_tests(QString());
    // A file made by an earlier build may lack newer tables and columns: start-up adds them.
    migrate_schema(silent_console);
    // Taken while the server setting is empty, so it reads the SQLite file; the second session is
    // opened after the switch and writes to the server.
    Session from = get_session();
    set_database_server_for_tests(conninfo);
    init_db();
    Session to = get_session();
    for (const TableDef& t : schema_tables()) {
        Query q = from.query(QStringLiteral("SELECT * FROM ") + QLatin1String(t.name));
        const int n = q.column_count();
        QString columns;
        // Columns are named in the order the source returns them, so the two databases need not
        // store them in the same order.
        for (int c = 0; c < n; ++c)
            columns += (c ? QStringLiteral(",") : QString()) + q.column_name(c);
        // PostgreSQL accepts at most 65,535 parameters in a statement, and this stays well below.
        // A table of 12 columns goes in batches of 2,500 rows.
        const int per_statement = std::max(1, 30000 / std::max(1, n));
        QVariantList binds;
        int rows = 0;
        auto flush = [&] {
            if (!rows) return;
            QString sql = QStringLiteral("INSERT INTO ") + QLatin1String(t.name) + QStringLiteral(" (")
                + columns + QStringLiteral(") VALUES ");
            // Three columns give "(?,?,?)", repeated once per row to match the flat list of binds.
            QString one = QStringLiteral("(") + QStringLiteral("?,").repeated(n - 1) + QStringLiteral("?)");
            for (int r = 0; r < rows; ++r)
                sql += (r ? QStringLiteral(",") : QString()) + one;
            to.exec(sql, binds);
            binds.clear();
            rows = 0;
        };
        while (q.next()) {
            for (int c = 0; c < n; ++c)
                binds << q.value(c);
            if (++rows == per_statement) flush();
        }
        // Sends the last partial batch; with no rows waiting it does nothing.
        flush();
        // Rows were inserted with their own ids, which does not advance the sequence. With a
        // highest id of 42 the next generated id is 43; an empty table starts at 1.
        to.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence('") + QLatin1String(t.name)
            + QStringLiteral("', 'id'), COALESCE((SELECT MAX(id) FROM ") + QLatin1String(t.name)
            + QStringLiteral("), 0) + 1, false)"));
    }
    to.commit();
    // Gives the query planner statistics on the rows just loaded, so that timings do not rest on
    // its default guesses.
    to.exec(QStringLiteral("ANALYZE"));
}

} // namespace pos::bench
