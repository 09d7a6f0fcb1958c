// Restores the archive given as the second argument into the application folder given as the first, for
// the crash test, which kills it at random moments. Each step of the swap is held for a few milliseconds so
// that random kills also land between the renames. Prints "go" once it starts restoring, then the name of
// each step as it reaches it.
#include "core/app/app_paths.h"
#include "services/backup_service.h"

#include <chrono>
#include <cstdio>
#include <thread>

using namespace pos;

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: backup_restore_runner <application folder> <archive>\n");
        return 2;
    }
    try {
        set_app_dir_for_tests(QString::fromLocal8Bit(argv[1]));
        set_restore_step_hook_for_tests([](const char* step) {
            std::printf("%s\n", step);
            std::fflush(stdout);
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
        });
        std::printf("go\n");
        std::fflush(stdout);
        restore_backup(QString::fromLocal8Bit(argv[2]));
        std::printf("restored\n");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
