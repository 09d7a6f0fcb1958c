#include "support/bench_util.h"

#include "core/startup.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

namespace pos::bench {

bool smoke_run()
{
    const char* v = std::getenv("POS_BENCH_SMOKE");
    return v && std::string(v) == "1";
}

void prepare_silently()
{
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, STDOUT_FILENO);
    close(devnull);
    prepare_database();
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
}

void check_sqlite(sqlite3* db, int rc, const char* who)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", who, sqlite3_errmsg(db));
        std::abort();
    }
}

} // namespace pos::bench
