// Start-up: prepare the database before any window, then the look, the icon, the first-run notice and
// the login/logout loop.
#include "core/app/app_paths.h"
#include "core/app/startup.h"
#include "core/app/theme_prefs.h"
#include "core/db/copy_to_server.h"
#include "core/db/database.h"
#include "services/backup_service.h"
#include "services/theme.h"
#include "ui/common/prompts.h"
#include "ui/shell/session_loop.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>
#include <QWidget>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace {

void print_failure(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::fflush(stderr);
}

// ulvio-pos --copy-to-server "postgresql://...": moves the shop's pos.db to its server and ends; no window.
int copy_to_server_command(const char* conninfo)
{
    try {
        pos::copy_to_server(pos::DB_PATH(), QString::fromUtf8(conninfo), [](const QString& line) {
            std::fprintf(stdout, "%s\n", line.toUtf8().constData());
            std::fflush(stdout);
        });
        return 0;
    } catch (const std::exception& e) {
        print_failure((std::string("Could not copy the database to the server: ") + e.what()).c_str());
        return 1;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--copy-to-server") == 0) {
        if (argc != 3) {
            print_failure("usage: ulvio-pos --copy-to-server \"postgresql://user@host/database\"");
            return 2;
        }
        return copy_to_server_command(argv[2]);
    }
    bool first_run = false;
    try {
        // A restore cut off between its renames is finished (or undone) before pos.db is opened.
        const QString restore_line = pos::finish_interrupted_restore();
        if (!restore_line.isEmpty()) {
            std::fprintf(stdout, "%s\n", restore_line.toUtf8().constData());
            std::fflush(stdout);
        }
        const QString leftovers_line
            = pos::interrupted_backup_note(pos::remove_interrupted_backup_files(pos::get_app_dir()));
        if (!leftovers_line.isEmpty()) {
            std::fprintf(stdout, "%s\n", leftovers_line.toUtf8().constData());
            std::fflush(stdout);
        }
        first_run = pos::prepare_database();
    } catch (const std::exception& e) {
        // A database that cannot be created, opened or altered ends the program before any window.
        print_failure(e.what());
        // A till on the shop's server also says so in a window: the server, not this PC, is at fault.
        if (pos::database_backend() == pos::DatabaseBackend::Server) {
            QApplication app(argc, argv);
            pos::ui::prompts().critical(nullptr, QStringLiteral("Database Server"),
                QStringLiteral("Could not open the database on the server %1: %2")
                    .arg(pos::database_server_display(), QString::fromUtf8(e.what())));
        }
        return 1;
    } catch (...) {
        print_failure("unknown failure while preparing the database");
        return 1;
    }

    QApplication app(argc, argv);
    // The application object set the C library's locale from the environment; numbers are written the
    // same under any language anyway, and a library that formats with printf follows suit.
    std::setlocale(LC_NUMERIC, "C");
    try {
        app.setStyleSheet(pos::get_stylesheet(pos::get_theme_mode()));
        const QString icon = pos::app_path(QStringLiteral("app_icon.ico"));
        if (QFileInfo::exists(icon)) QApplication::setWindowIcon(QIcon(icon));
        if (first_run && pos::ui::exit_at_login_requested())
            QTimer::singleShot(0, [] {
                if (QWidget* notice = QApplication::activeModalWidget()) {
                    std::puts("first-run notice shown");
                    notice->close();
                }
            });
        if (first_run)
            pos::ui::prompts().information(
                nullptr, QStringLiteral("First-Time Setup"), pos::first_run_notice());
        return pos::ui::run_session_loop();
    } catch (const std::exception& e) {
        print_failure(e.what());
        return 1;
    }
}
