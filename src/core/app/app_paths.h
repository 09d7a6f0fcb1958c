#pragma once

#include <QString>
#include <QStringList>

namespace pos {

// The folder holding the executable, as an absolute path. Works before any Qt application object exists.
QString get_app_dir();

// The application folder joined with one or more path parts: app_path({"pos.db"}).
QString app_path(const QStringList& parts);
inline QString app_path(const QString& part)
{
    return app_path(QStringList { part });
}

// Points the application folder at another folder while it lives, then back at the one before: a restore
// prepares an extracted database in its own folder exactly as start-up prepares pos.db.
class ScopedAppDir {
public:
    explicit ScopedAppDir(const QString& dir);
    ~ScopedAppDir();
    ScopedAppDir(const ScopedAppDir&) = delete;
    ScopedAppDir& operator=(const ScopedAppDir&) = delete;

private:
    QString previous_;
};

// Tests only: point the application folder elsewhere. An empty path restores the executable's folder.
void set_app_dir_for_tests(const QString& dir);

} // namespace pos
