#include "support/app_fixture.h"

#include "core/app/app_paths.h"
#include "core/app/clock.h"
#include "core/db/database.h"
#include "core/app/startup.h"

#include <QDir>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace pos::test {

TempApp::TempApp(bool prepare)
{
    close_all_connections();
    set_app_dir_for_tests(dir_.path());
    if (prepare) prepare_quietly();
}

TempApp::~TempApp()
{
    close_all_connections();
    set_app_dir_for_tests(QString());
    Clock::set_fixed(std::nullopt);
}

QString TempApp::path(const QString& name) const { return QDir(dir_.path()).filePath(name); }

bool prepare_quietly()
{
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, STDOUT_FILENO);
    close(devnull);
    bool first = false;
    try {
        first = prepare_database();
    } catch (...) {
        std::fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
        throw;
    }
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    return first;
}

} // namespace pos::test
