// Makes automatic backups in an endless loop, from the pos.db of the folder given as the argument into
// its "usb" folder, keeping the newest three, for the kill test, which kills it at random moments. Each
// backup is named one second after the newest one already there, so every name is new.
#include "core/app/app_paths.h"
#include "core/app/clock.h"
#include "services/auto_backup.h"

#include <QDateTime>
#include <QDir>
#include <cstdio>
#include <exception>

using namespace pos;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: auto_backup_writer <application folder>\n");
        return 2;
    }
    try {
        const QString app = QString::fromLocal8Bit(argv[1]);
        set_app_dir_for_tests(app);
        const QString usb = QDir(app).filePath(QStringLiteral("usb"));
        QDateTime next(QDate(2024, 6, 1), QTime(10, 0, 0), Qt::LocalTime);
        QStringList names;
        for (const QString& n : QDir(usb).entryList(QDir::Files))
            if (is_backup_file_name(n)) names << n;
        names.sort();
        if (!names.isEmpty())
            next = QDateTime::fromString(names.last().mid(17, 15), QStringLiteral("yyyyMMdd_HHmmss"))
                       .addSecs(1);
        Clock::set_fixed(next);
        std::printf("ready\n");
        std::fflush(stdout);
        for (;;) {
            run_automatic_backup(usb, 3);
            Clock::advance_ms(1000);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
