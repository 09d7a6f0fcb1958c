// Backups of a till that keeps its data on the shop's database server: the database travels in the
// archive as the server's own dump (pg_dump's custom format) of the till's schema, and is restored
// by psql in one transaction that drops the schema and rebuilds it from the dump, so that a failure
// anywhere leaves the database as it was.
//
// The tools run without a shell, with their arguments as a list. The connection string is the
// till's own, which never holds a password (the backend refuses one); the password comes the ways
// libpq reads it (passfile=, PGPASSFILE, ~/.pgpass), and no tool ever asks for one.
#include "services/backup_internal.h"
#include "services/backup_service.h"

#include "core/db/database.h"
#include "core/db/schema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QVersionNumber>
#include <algorithm>
#include <optional>

namespace pos {

using namespace backup_internal;

namespace {

QString g_extra_restore_sql_for_tests;

// How long a backend that just closed (the safety backup's dump, this till's own pooled connections)
// may still be listed as connected.
constexpr int CLOSING_BACKEND_WAIT_MS = 3000;
constexpr int POLL_MS = 100;
// A dump waits this long for a table that another till holds locked exclusively.
const QString DUMP_LOCK_WAIT = QStringLiteral("20s");
// The longest part of a tool's error output shown to the user, in characters.
constexpr int TOOL_MESSAGE_CHARS = 800;

// A program's connection, not one of the server's own workers. A role that may not see another role's
// sessions in full sees their kind as NULL, and the server's own workers (autovacuum) without a user.
const QString OTHER_CLIENT_CONDITION
    = QStringLiteral("(backend_type = 'client backend' OR (backend_type IS NULL AND usename IS NOT NULL))");

QString quote_ident(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The client program of the newest PostgreSQL installed (a dump must be made by a pg_dump at least as
// new as the server), else the one on PATH.
QString server_tool(const QString& name)
{
    QDir base(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = base.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(), [](const QString& a, const QString& b) {
        return QVersionNumber::fromString(a) > QVersionNumber::fromString(b);
    });
    for (const QString& v : versions) {
        const QFileInfo fi(base.filePath(v + QStringLiteral("/bin/") + name));
        if (fi.isFile() && fi.isExecutable()) return fi.absoluteFilePath();
    }
    const QString on_path = QStandardPaths::findExecutable(name);
    if (!on_path.isEmpty()) return on_path;
    throw BackupError(
        QStringLiteral("the program %1 is not installed (Debian package postgresql-client-15)").arg(name));
}

struct ToolResult {
    QByteArray out;
    QString errors; // what the tool said went wrong, for the user
};

// The lines of a tool's error output that say what failed, cut to a readable length.
QString error_lines(const QByteArray& stderr_bytes)
{
    QStringList kept;
    QStringList all;
    // psql names the script file and line before each message.
    static const QRegularExpression script_position(QStringLiteral("^psql:[^:]*:\\d+: "));
    for (const QString& line : QString::fromUtf8(stderr_bytes).split(QLatin1Char('\n'))) {
        const QString t = line.trimmed().remove(script_position);
        if (t.isEmpty()) continue;
        all << t;
        if (t.contains(QLatin1String("error:")) || t.contains(QLatin1String("ERROR:"))
            || t.contains(QLatin1String("FATAL:")) || t.contains(QLatin1String("DETAIL:")))
            kept << t;
    }
    if (kept.isEmpty()) kept = all.mid(std::max<qsizetype>(0, all.size() - 3));
    QString text = kept.join(QLatin1Char('\n'));
    const QList<uint> chars = text.toUcs4();
    if (chars.size() > TOOL_MESSAGE_CHARS)
        text = QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), TOOL_MESSAGE_CHARS)
            + QStringLiteral("…");
    return text;
}

// Runs a client program to its end, reporting `what` while it runs; `on_error_line` sees each line of
// its error output as it comes. Throws BackupError when it cannot be started, crashes or exits with a
// failure; the message starts with `failure`.
ToolResult run_tool(const QString& name, const QStringList& args, const ProgressFn& progress,
    const QString& what, const QString& failure, bool keep_output,
    const std::function<void(const QString&)>& on_error_line = {})
{
    QProcess p;
    p.setProgram(server_tool(name));
    p.setArguments(args);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGCLIENTENCODING"), QStringLiteral("UTF8"));
    p.setProcessEnvironment(env);
    if (!keep_output) p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted(30000))
        throw BackupError(
            QStringLiteral("%1: %2 could not be started: %3").arg(failure, name, p.errorString()));
    ToolResult r;
    QByteArray err;
    qsizetype scanned = 0;
    auto scan = [&] {
        err += p.readAllStandardError();
        if (keep_output) r.out += p.readAllStandardOutput();
        for (;;) {
            const qsizetype nl = err.indexOf('\n', scanned);
            if (nl < 0) break;
            if (on_error_line) on_error_line(QString::fromUtf8(err.mid(scanned, nl - scanned)));
            scanned = nl + 1;
        }
    };
    report(progress, 0, 0, what);
    while (p.state() != QProcess::NotRunning) {
        p.waitForFinished(POLL_MS);
        scan();
        report(progress, 0, 0, what);
    }
    scan();
    if (p.exitStatus() != QProcess::NormalExit)
        throw BackupError(QStringLiteral("%1: %2 stopped unexpectedly").arg(failure, name));
    r.errors = error_lines(err);
    if (p.exitCode() != 0)
        throw BackupError(QStringLiteral("%1: %2").arg(failure,
            r.errors.isEmpty() ? QStringLiteral("%1 ended with code %2").arg(name).arg(p.exitCode())
                               : r.errors));
    return r;
}

QString current_schema()
{
    Session s = get_session();
    return s.scalar(QStringLiteral("SELECT current_schema()")).toString();
}

struct OtherClient {
    QString name;
    QString address;
};

std::vector<OtherClient> other_clients()
{
    std::vector<OtherClient> out;
    Session s = get_session();
    Query q = s.query(
        QStringLiteral(
            "SELECT COALESCE(application_name, '') AS name, COALESCE(host(client_addr), '') AS address "
            "FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid() AND ")
        + OTHER_CLIENT_CONDITION + QStringLiteral(" ORDER BY 1, 2"));
    while (q.next())
        out.push_back({ q.text(0), q.text(1) });
    return out;
}

} // namespace

namespace backup_internal {

void dump_server_database(const QString& file, const ProgressFn& progress)
{
    const QString schema = current_schema();
    // The dump must not wait behind this till's own pooled connections.
    close_all_connections();
    const qint64 tables = qint64(schema_tables().size());
    qint64 done = 0;
    const QString failure = QStringLiteral("the database server could not be dumped");
    run_tool(
        QStringLiteral("pg_dump"),
        { QStringLiteral("--format=custom"), QStringLiteral("--compress=0"), QStringLiteral("--no-password"),
            QStringLiteral("--verbose"), QStringLiteral("--lock-wait-timeout=") + DUMP_LOCK_WAIT,
            QStringLiteral("--schema=") + quote_ident(schema), QStringLiteral("--file=") + file,
            QStringLiteral("--dbname=") + server_tool_conninfo(database_server()) },
        [&](qint64, qint64, const QString& what) { report(progress, done, tables, what); },
        QStringLiteral("Dumping the database on the server…"), failure, false,
        [&](const QString& line) {
            static const QRegularExpression table(QStringLiteral("dumping contents of table \"([^\"]*)\""));
            const auto m = table.match(line);
            if (!m.hasMatch()) return;
            done = std::min(done + 1, tables);
            report(progress, done, tables, QStringLiteral("Dumping the table %1…").arg(m.captured(1)));
        });
    // The custom format starts with its signature; anything else is not a dump.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.read(5) != "PGDMP")
        throw BackupError(failure + QStringLiteral(": pg_dump wrote no dump"));
}

std::optional<QString> server_dump_schema(const QString& file, const ProgressFn& progress)
{
    ToolResult r;
    try {
        r = run_tool(QStringLiteral("pg_restore"), { QStringLiteral("--list"), file }, progress,
            QStringLiteral("Checking the database…"), QStringLiteral("the dump cannot be read"), true);
    } catch (const BackupError&) {
        return std::nullopt;
    }
    // "215; 1259 16386 TABLE public sales owner": the shop's sales table, in the schema it was dumped from.
    static const QRegularExpression sales(
        QStringLiteral("^\\d+;\\s+\\d+\\s+\\d+\\s+TABLE\\s+(\\S+)\\s+sales\\s"),
        QRegularExpression::MultilineOption);
    const auto m = sales.match(QString::fromUtf8(r.out));
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1);
}

void refuse_while_other_tills_connected()
{
    QElapsedTimer waited;
    waited.start();
    std::vector<OtherClient> others = other_clients();
    // Connections that this till closed a moment ago may take a little while to leave the list.
    while (!others.empty() && waited.elapsed() < CLOSING_BACKEND_WAIT_MS) {
        QThread::msleep(POLL_MS);
        others = other_clients();
    }
    close_all_connections();
    if (others.empty()) return;
    QStringList names;
    for (const OtherClient& c : others) {
        const QString name = c.name.isEmpty() ? QStringLiteral("(unnamed program)") : c.name;
        names << (c.address.isEmpty() ? QStringLiteral("%1 (on the server itself)").arg(name)
                                      : QStringLiteral("%1 (%2)").arg(name, c.address));
    }
    names.removeDuplicates();
    throw BackupError(QStringLiteral("other tills are connected to the shop's database: %1. Close the "
                                     "program on them, then restore again.")
                          .arg(names.join(QStringLiteral(", "))));
}

QString check_server_dump_fits(const QString& dump, const ProgressFn& progress)
{
    const std::optional<QString> from = server_dump_schema(dump, progress);
    if (!from) throw BackupError(QStringLiteral("the dump cannot be read"));
    const QString into = current_schema();
    if (*from != into) {
        // The dump rebuilds its own schema, which is then renamed to the till's; a schema of that name
        // that is something else on this database is never touched.
        Session s = get_session();
        if (s.scalar(QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = ?"), { *from }).isValid())
            throw BackupError(
                QStringLiteral("the backup holds the schema \"%1\", which this database already "
                               "has besides this till's schema \"%2\"")
                    .arg(*from, into));
    }
    close_all_connections();
    return *from;
}

void restore_server_database(
    const QString& dump, const QString& from, const QString& work_folder, const ProgressFn& progress)
{
    const QString into = current_schema();
    close_all_connections();

    // The dump as SQL, written completely before anything on the server changes.
    const QString script = QDir(work_folder).filePath(QStringLiteral("restore.sql"));
    struct RemoveScript {
        QString path;
        ~RemoveScript() { QFile::remove(path); }
    } remove_script { script };
    run_tool(QStringLiteral("pg_restore"),
        { QStringLiteral("--no-owner"), QStringLiteral("--file=") + script, dump }, progress,
        QStringLiteral("Reading the backup's database…"), QStringLiteral("the dump cannot be read"), false);

    // The script comes from outside (the archive): psql must run none of its own commands that a crafted
    // dump could smuggle into it. pg_restore since 15.14 fences the script with \restrict and a random
    // key, which psql honours; an older one does not, and its script is not run.
    {
        QFile f(script);
        if (!f.open(QIODevice::ReadOnly) || !f.read(4096).contains("\n\\restrict "))
            throw BackupError(
                QStringLiteral("the installed pg_restore is too old to restore a backup safely; "
                               "update the package postgresql-client-15"));
    }

    // One transaction: no other till connected, the till's schema dropped with everything in it, the
    // dump's objects created and filled. psql rolls it all back at the first failure.
    const QString guard = QStringLiteral(
        "DO $$DECLARE n integer; BEGIN "
        "FOR i IN 1..%1 LOOP "
        "PERFORM pg_catalog.pg_stat_clear_snapshot(); "
        "SELECT count(*) INTO n FROM pg_catalog.pg_stat_activity WHERE datname = "
        "pg_catalog.current_database() "
        "AND pid <> pg_catalog.pg_backend_pid() AND %2; "
        "EXIT WHEN n = 0; PERFORM pg_catalog.pg_sleep(0.1); END LOOP; "
        "IF n > 0 THEN RAISE EXCEPTION 'another till connected to the database during the restore'; END IF; "
        "END$$")
                              .arg(CLOSING_BACKEND_WAIT_MS / POLL_MS)
                              .arg(OTHER_CLIENT_CONDITION);
    QStringList args { QStringLiteral("-X"), QStringLiteral("--quiet"), QStringLiteral("--no-password"),
        QStringLiteral("--set=ON_ERROR_STOP=1"), QStringLiteral("--single-transaction"),
        QStringLiteral("--dbname=") + server_tool_conninfo(database_server()),
        // Only what goes wrong is said; the drop's list of what it drops is not.
        QStringLiteral("--command=SET LOCAL client_min_messages = warning"),
        QStringLiteral("--command=") + guard,
        QStringLiteral("--command=DROP SCHEMA IF EXISTS %1 CASCADE").arg(quote_ident(into)),
        QStringLiteral("--file=") + script };
    if (from != into)
        args << QStringLiteral("--command=ALTER SCHEMA %1 RENAME TO %2")
                    .arg(quote_ident(from), quote_ident(into));
    if (!g_extra_restore_sql_for_tests.isEmpty())
        args << QStringLiteral("--command=") + g_extra_restore_sql_for_tests;
    run_tool(QStringLiteral("psql"), args, progress, QStringLiteral("Restoring the database on the server…"),
        QStringLiteral("the database could not be restored on the server"), false);
}

} // namespace backup_internal

void set_server_restore_extra_sql_for_tests(const QString& sql)
{
    g_extra_restore_sql_for_tests = sql;
}

} // namespace pos
