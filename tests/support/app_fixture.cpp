/*
 * Gives a test its own application folder and database for the life of one TempApp, and resets the
 * process-wide overrides when it ends. Folder, server and clock are global settings, so two
 * TempApp objects must not overlap: the first to go would reset them for both.
 */
#include "support/app_fixture.h"

#include "core/app/app_paths.h"
#include "core/app/clock.h"
#include "core/app/startup.h"
#include "core/db/database.h"
#include "support/server_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

namespace pos::test {

TempApp::TempApp(bool prepare)
{
    close_all_connections();
    set_app_dir_for_tests(dir_.path());
    if (on_server()) set_database_server_for_tests(create_server_schema(&schema_));
    if (prepare) prepare_quietly();
}

TempApp::~TempApp()
{
    // Connections close before the schema is dropped, and before dir_ deletes the folder, which
    // happens after this body.
    close_all_connections();
    if (!schema_.isEmpty()) {
        set_database_server_for_tests(QString());
        drop_server_schema(schema_);
    }
    set_app_dir_for_tests(QString());
    Clock::set_fixed(std::nullopt);
}

QString TempApp::path(const QString& name) const
{
    return QDir(dir_.path()).filePath(name);
}

void use_offscreen_screen(int width, int height)
{
    // Static, because the file is deleted with its object and Qt reads it only later, when the
    // application object is made.
    static QTemporaryFile config(QDir::temp().filePath(QStringLiteral("offscreen-XXXXXX.json")));
    if (!config.open()) return;
    config.resize(0);
    config.write(QStringLiteral(R"({ "screens": [ { "name": "test", "x": 0, "y": 0, "width": %1, "height": %2,
        "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] })")
                     .arg(width)
                     .arg(height)
                     .toUtf8());
    // The text must be on disk before the platform plugin opens the file by name.
    config.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
}

bool prepare_quietly()
{
    return prepare_database(silent_console);
}

} // namespace pos::test
