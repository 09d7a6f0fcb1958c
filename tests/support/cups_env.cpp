/*
 * Connects tests to a private print scheduler and drives it with the CUPS command line tools.
 * use_private_cups() reads the server and capture folder from a file and keeps them in a
 * process-wide CupsEnv, which the path helpers read afterwards. It also sets CUPS_SERVER, which
 * the tools inherit as child processes, so it has to run before the other functions. Job queries
 * run lpstat and parse the ids from its output.
 */
#include "support/cups_env.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

namespace pos::test {

namespace {

CupsEnv& env()
{
    static CupsEnv e;
    return e;
}

QString& last_error()
{
    static QString e;
    return e;
}

QString env_file()
{
    return QStringLiteral(POS_BINARY_DIR "/cups/cups_env");
}

// First column of each line of lpstat -o: the job ids.
QStringList job_ids(const QString& lpstat_output)
{
    QStringList ids;
    for (const QString& line : lpstat_output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Takes "office-12" from a line such as "office-12  anna  1024"; skipping empty sections
        // makes leading or repeated blanks harmless.
        const QString id = line.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
        if (!id.isEmpty()) ids << id;
    }
    return ids;
}

} // namespace

bool use_private_cups(QString* error)
{
    // Clears the result of an earlier call first, so that after a failure private_cups_found()
    // says false.
    env() = CupsEnv {};
    const auto fail = [&](const QString& why) {
        last_error() = why;
        if (error) *error = why;
        return false;
    };
    QFile f(env_file());
    if (!f.open(QIODevice::ReadOnly))
        return fail(
            QStringLiteral("The private print scheduler is not running (no %1). Run the tests through "
                           "ctest, which starts it (fixture test cups_start).")
                .arg(env_file()));
    CupsEnv e;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const QString key = line.section(QLatin1Char('='), 0, 0);
        // Everything after the first equals sign, so a value may contain one itself:
        // "POS_CUPS_CAPTURE=/tmp/a=b" gives "/tmp/a=b".
        const QString value = line.section(QLatin1Char('='), 1);
        if (key == QLatin1String("POS_CUPS_SERVER")) e.server = value;
        if (key == QLatin1String("POS_CUPS_CAPTURE")) e.capture_dir = value;
    }
    if (e.server.isEmpty() || e.capture_dir.isEmpty())
        return fail(QStringLiteral("%1 is incomplete.").arg(env_file()));
    last_error().clear();
    // Stored only once both values are present, so env() is either complete or empty, and testing
    // the server alone is enough in private_cups_found().
    env() = e;
    qputenv("CUPS_SERVER", e.server.toUtf8());
    // A default printer named in the environment would hide the "no default printer" case.
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    return true;
}

const CupsEnv& cups_env()
{
    return env();
}

bool private_cups_found()
{
    return !env().server.isEmpty();
}

const QString& private_cups_error()
{
    return last_error();
}

QString captured_pdf(const QString& queue)
{
    return QDir(env().capture_dir).filePath(queue + QStringLiteral(".pdf"));
}

QString cups_fixture_dir()
{
    return QStringLiteral(POS_TEST_DATA_DIR "/../cups");
}

// -1 covers a tool that did not start, crashed or ran past 30 seconds; *output then ends with Qt's
// description of the error. Other results are the tool's own exit code.
int run_cups_tool(const QString& program, const QStringList& args, QString* output)
{
    // lpadmin lives in sbin, which the search path of a user who is not root often leaves out.
    QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(
            program, { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin") });
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // With no match the bare name is started anyway, so the failure is reported through the same
    // path below.
    p.start(found.isEmpty() ? program : found, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit) {
        if (output) *output = QString::fromLocal8Bit(p.readAll()) + p.errorString();
        return -1;
    }
    if (output) *output = QString::fromLocal8Bit(p.readAll());
    return p.exitCode();
}

// The position of -E matters to lpadmin: after -p it enables the queue and lets it accept jobs,
// before it the option asks for encryption.
bool add_capture_queue(const QString& name, const QString& ppd_file)
{
    return run_cups_tool(QStringLiteral("lpadmin"),
               { QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                   QStringLiteral("file:") + captured_pdf(name), QStringLiteral("-P"),
                   QDir(cups_fixture_dir()).filePath(ppd_file) })
        == 0;
}

bool remove_queue(const QString& name)
{
    return run_cups_tool(QStringLiteral("lpadmin"), { QStringLiteral("-x"), name }) == 0;
}

QStringList finished_jobs(const QString& queue)
{
    QString out;
    run_cups_tool(QStringLiteral("lpstat"),
        { QStringLiteral("-W"), QStringLiteral("completed"), QStringLiteral("-o"), queue }, &out);
    return job_ids(out);
}

bool has_pending_jobs(const QString& queue)
{
    QString out;
    run_cups_tool(QStringLiteral("lpstat"), { QStringLiteral("-o"), queue }, &out);
    return !job_ids(out).isEmpty();
}

// Take `before` from finished_jobs() ahead of printing; a job that is already in the list is never
// reported. The queue is polled about every 50 ms, and the deadline is checked only between polls,
// so the call can last somewhat longer than timeout_ms.
QString wait_for_new_job(const QString& queue, const QStringList& before, int timeout_ms)
{
    const QDeadlineTimer deadline(timeout_ms);
    while (!deadline.hasExpired()) {
        // Pending jobs are asked for first: a job that finishes between the two queries still
        // shows up in the second.
        if (!has_pending_jobs(queue)) {
            for (const QString& id : finished_jobs(queue))
                if (!before.contains(id)) return id;
        }
        QThread::msleep(50);
    }
    return QString();
}

} // namespace pos::test
