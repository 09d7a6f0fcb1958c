/*
 * Leaves the making and reading of workbooks to a Python script run as a child process. The first
 * argument names the action; sheets travel as compact JSON on the command line and an inspection
 * comes back as JSON.
 */
#include "workbook_fixtures.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtGlobal>

namespace pos::test {

namespace {
// Debian's interpreter carries openpyxl; another python3 earlier on PATH may not.
QString python()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}
} // namespace

QByteArray run_workbooks_script(const QStringList& args, bool* ok)
{
    QProcess p;
    p.start(python(), QStringList { QStringLiteral(POS_TEST_SCRIPTS_DIR "/workbooks.py") } + args);
    const bool done = p.waitForFinished(60000);
    // The exit code means something only after a normal exit, so a timeout of 60 seconds and a
    // crash are ruled out first.
    const bool good = done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!good)
        qWarning(
            "workbooks.py %s failed: %s", qPrintable(args.value(0)), p.readAllStandardError().constData());
    if (ok) *ok = good;
    return good ? p.readAllStandardOutput() : QByteArray();
}

bool write_workbook(const QString& path, const QJsonArray& sheets, int active)
{
    const QJsonObject layout { { QStringLiteral("sheets"), sheets }, { QStringLiteral("active"), active } };
    bool ok = false;
    run_workbooks_script({ QStringLiteral("rows"), path,
                             QString::fromUtf8(QJsonDocument(layout).toJson(QJsonDocument::Compact)) },
        &ok);
    return ok;
}

bool write_sheet(const QString& path, const QJsonArray& rows)
{
    return write_workbook(path,
        QJsonArray { QJsonObject {
            { QStringLiteral("name"), QStringLiteral("Sheet1") }, { QStringLiteral("rows"), rows } } });
}

QString bad_workbook(const QString& kind)
{
    // Static, so the files last until the process ends, and declared before `written`, whose
    // initialiser needs its path.
    static QTemporaryDir dir;
    // Runs on the first call only. A failure is remembered too: later calls return an empty path
    // without another try.
    static const bool written = [] {
        bool ok = false;
        run_workbooks_script({ QStringLiteral("bad_all"), dir.path() }, &ok);
        return ok;
    }();
    return written ? dir.filePath(kind + QStringLiteral(".xlsx")) : QString();
}

QJsonObject inspect_workbook(const QString& path)
{
    // A failed run gives no bytes, which parse to a null document and so to an empty object.
    return QJsonDocument::fromJson(run_workbooks_script({ QStringLiteral("inspect"), path })).object();
}

} // namespace pos::test
