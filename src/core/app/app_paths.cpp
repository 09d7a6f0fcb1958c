/*
 * Resolves the application folder and builds paths under it. A single process-wide override, when
 * not empty, wins over the executable's folder. ScopedAppDir and set_app_dir_for_tests both write
 * that override, so nested scopes must end in reverse order.
 */
#include "core/app/app_paths.h"

#include <QDir>
#include <QFileInfo>

#ifdef _WIN32
#include <windows.h>
#else
#include <climits>
#include <unistd.h>
#endif

namespace pos {

namespace {

// A function-local static is built on first use, whatever the start-up order.
QString& override_dir()
{
    static QString dir;
    return dir;
}

QString executable_dir()
{
#ifdef _WIN32
    wchar_t buf[MAX_PATH * 4];
    DWORD n = GetModuleFileNameW(nullptr, buf, DWORD(std::size(buf)));
    QString exe = QString::fromWCharArray(buf, int(n));
#else
    char buf[PATH_MAX + 1];
    ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
    // readlink adds no terminating zero, so the length is passed along.
    QString exe = n > 0 ? QString::fromLocal8Bit(buf, int(n)) : QString();
#endif
    if (exe.isEmpty()) return QDir::currentPath();
    return QFileInfo(exe).absolutePath();
}

} // namespace

QString get_app_dir()
{
    if (!override_dir().isEmpty()) return override_dir();
    // Looked up once, since the executable's folder is kept for the whole run.
    static const QString dir = executable_dir();
    return dir;
}

QString app_path(const QStringList& parts)
{
    QString p = get_app_dir();
    for (const QString& part : parts)
        p = QDir(p).filePath(part);
    return QDir::cleanPath(p);
}

ScopedAppDir::ScopedAppDir(const QString& dir)
    : previous_(override_dir())
{
    override_dir() = QFileInfo(dir).absoluteFilePath();
}

ScopedAppDir::~ScopedAppDir()
{
    override_dir() = previous_;
}

void set_app_dir_for_tests(const QString& dir)
{
    override_dir() = dir.isEmpty() ? QString() : QFileInfo(dir).absoluteFilePath();
}

} // namespace pos
