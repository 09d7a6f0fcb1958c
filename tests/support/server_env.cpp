/*
 * Gives tests schemas and databases of their own on the PostgreSQL server described by the file in
 * POS_TEST_PG_ENV. The server's address is read once and cached, and the create and drop commands
 * share one connection opened at first use. A failed command prints its reason and ends the
 * process with code 2, so callers get no error to handle.
 */
#include "support/server_env.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>

namespace pos::test {

namespace {

// Splits at the first '=', so a value may contain more of them. A file that cannot be opened gives
// an empty map, which server_conninfo() then reports as no running server.
QHash<QString, QString> read_env_file()
{
    QHash<QString, QString> values;
    const QByteArray path = qgetenv("POS_TEST_PG_ENV");
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::ReadOnly)) return values;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq > 0) values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return values;
}

[[noreturn]] void give_up(const QByteArray& why)
{
    std::fprintf(stderr, "private database server: %s\n", why.constData());
    std::exit(2);
}

// One connection of the test program's own, for creating and dropping schemas.
PGconn* admin()
{
    // Opened once and kept until the process ends. libpq forbids two threads using one connection
    // at the same time, so calls that create or drop must not overlap.
    static PGconn* conn = [] {
        PGconn* c = PQconnectdb(server_conninfo().toUtf8().constData());
        if (PQstatus(c) != CONNECTION_OK) give_up(PQerrorMessage(c));
        // Silences notices, such as those DROP ... IF EXISTS raises for a missing name, which
        // libpq would print to stderr.
        PQsetNoticeProcessor(
            c, [](void*, const char*) {}, nullptr);
        return c;
    }();
    return conn;
}

void run(const QByteArray& sql)
{
    PGresult* r = PQexec(admin(), sql.constData());
    // Only statements that return no rows pass; a SELECT would give PGRES_TUPLES_OK and end the
    // program.
    if (PQresultStatus(r) != PGRES_COMMAND_OK) give_up(sql + ": " + PQresultErrorMessage(r));
    PQclear(r);
}

} // namespace

bool on_server()
{
    return !qgetenv("POS_TEST_PG_ENV").isEmpty();
}

QString server_conninfo()
{
    static const QString info = [] {
        const auto env = read_env_file();
        if (env.value(QStringLiteral("POS_PG_HOST")).isEmpty())
            give_up("POS_TEST_PG_ENV names no running server (is the fixture pg_start run?)");
        return QStringLiteral("host=%1 port=%2 user=%3 dbname=postgres")
            .arg(env.value(QStringLiteral("POS_PG_HOST")), env.value(QStringLiteral("POS_PG_PORT")),
                env.value(QStringLiteral("POS_PG_USER")));
    }();
    return info;
}

QString create_server_schema(QString* schema)
{
    static int counter = 0;
    // Test programs run side by side on one server: the process id keeps their schemas apart.
    const QString name = QStringLiteral("t%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    // Process ids are reused, so an earlier run that ended early may have left a schema of this
    // name.
    run("DROP SCHEMA IF EXISTS " + name.toLatin1() + " CASCADE");
    run("CREATE SCHEMA " + name.toLatin1());
    if (schema) *schema = name;
    return server_conninfo() + QStringLiteral(" options='-c search_path=%1'").arg(name);
}

QString create_server_database(QString* name)
{
    static int counter = 0;
    const QString db = QStringLiteral("d%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    run("DROP DATABASE IF EXISTS " + db.toLatin1() + " WITH (FORCE)");
    run("CREATE DATABASE " + db.toLatin1());
    if (name) *name = db;
    QString info = server_conninfo();
    // Depends on the exact text "dbname=postgres" written by server_conninfo(); if that changes,
    // the string keeps naming the wrong database.
    info.replace(QStringLiteral("dbname=postgres"), QStringLiteral("dbname=") + db);
    return info;
}

void drop_server_database(const QString& name)
{
    if (name.isEmpty()) return;
    run("DROP DATABASE IF EXISTS " + name.toLatin1() + " WITH (FORCE)");
}

void drop_server_schema(const QString& schema)
{
    if (schema.isEmpty()) return;
    run("DROP SCHEMA IF EXISTS " + schema.toLatin1() + " CASCADE");
}

} // namespace pos::test
