// Imports the workbook given as the second argument into a fresh application folder given as the first and
// prints the outcome and the process's peak resident memory, for the test that bounds an import's memory
// whatever the file holds.
#include "core/app/app_paths.h"
#include "core/app/startup.h"
#include "services/bulk_import.h"

#include <cstdio>
#include <sys/resource.h>

using namespace pos;

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: import_memory_probe <application folder> <workbook>\n");
        return 2;
    }
    set_app_dir_for_tests(QString::fromLocal8Bit(argv[1]));
    prepare_database([](const QString&) {});
    QString outcome;
    try {
        const ImportResult r = import_products_from_excel(QString::fromLocal8Bit(argv[2]));
        outcome = QStringLiteral("created=%1 updated=%2").arg(r.created).arg(r.updated);
        for (const QString& e : r.errors)
            outcome += QStringLiteral("\nerror: ") + e;
    } catch (const std::exception& e) {
        outcome = QStringLiteral("failed: ") + QString::fromUtf8(e.what());
    }
    struct rusage usage { };
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%s\npeak_kb=%ld\n", outcome.toUtf8().constData(), usage.ru_maxrss);
    return 0;
}
