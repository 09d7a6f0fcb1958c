// Writes backups of the pos.db of the folder given as the argument in an endless loop, for the test that
// kills it at random moments: by turns a restore's safety backup into the application folder and a backup
// into its "backups" folder.
#include "core/app/app_paths.h"
#include "services/backup_service.h"

#include <cstdio>

using namespace pos;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: backup_kill_writer <application folder>\n");
        return 2;
    }
    try {
        set_app_dir_for_tests(QString::fromLocal8Bit(argv[1]));
        std::printf("ready\n");
        std::fflush(stdout);
        for (int n = 0;; ++n) {
            create_backup(app_path(QStringLiteral("pre_restore_backup_20250131_174502.zip")));
            create_backup(
                app_path({ QStringLiteral("backups"), QStringLiteral("Ulvio_POS_Backup_%1.zip").arg(n) }));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "backup_kill_writer: %s\n", e.what());
        return 1;
    }
}
