/*
 * Runs a database server that belongs to one object, so a test can stop or pause it without
 * disturbing others. Shell scripts do the work, and the path of the environment file is what ties
 * them together: it is passed to each of them, and the constructor reads the connection values
 * from it after the start.
 */
#include "support/own_server.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <cstdio>
#include <cstdlib>

namespace pos::test {

namespace {

QString script(const char* name)
{
    return QDir::cleanPath(QStringLiteral(POS_TEST_DATA_DIR "/../postgres/") + QLatin1String(name));
}

// Runs a script of tests/postgres; a failure ends the test program (nothing sensible can follow).
void run_script(const QString& command)
{
    const QByteArray line = command.toLocal8Bit();
    if (std::system(line.constData()) != 0) {
        std::fprintf(stderr, "own database server: %s failed\n", line.constData());
        std::exit(2);
    }
}

} // namespace

// env_file_ is built from dir_, so dir_ has to be declared before it in the class.
OwnServer::OwnServer()
    : env_file_(dir_.filePath(QStringLiteral("pg_env")))
{
    run_script(QStringLiteral("bash '%1' '%2' > /dev/null").arg(script("start.sh"), env_file_));
    QFile f(env_file_);
    QHash<QString, QString> env;
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& line : f.readAll().split('\n')) {
            // Splits at the first equals sign; blank lines and lines without a name are skipped.
            const qsizetype eq = line.indexOf('=');
            if (eq > 0) env.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
        }
    conninfo_ = QStringLiteral("host=%1 port=%2 user=%3 dbname=postgres")
                    .arg(env.value(QStringLiteral("POS_PG_HOST")), env.value(QStringLiteral("POS_PG_PORT")),
                        env.value(QStringLiteral("POS_PG_USER")));
}

OwnServer::~OwnServer()
{
    // A test may end with the server paused, so it is resumed before it is stopped. Both calls
    // bypass run_script(), which would end the program on a failure.
    std::system(QStringLiteral("bash '%1' '%2' resume 2> /dev/null")
                    .arg(script("control.sh"), env_file_)
                    .toLocal8Bit()
                    .constData());
    std::system(QStringLiteral("bash '%1' '%2'").arg(script("stop.sh"), env_file_).toLocal8Bit().constData());
}

void OwnServer::control(const char* action)
{
    run_script(
        QStringLiteral("bash '%1' '%2' %3").arg(script("control.sh"), env_file_, QLatin1String(action)));
}

void OwnServer::stop()
{
    control("stop");
}
void OwnServer::start()
{
    control("start");
}
void OwnServer::pause()
{
    control("pause");
}
void OwnServer::resume()
{
    control("resume");
}

} // namespace pos::test
