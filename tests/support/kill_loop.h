#pragma once

#include <QString>

namespace pos::test {

struct KillLoopResult {
    QString error; // empty when every round went as planned
    int hot_journals = 0; // kills that left pos.db-journal behind, i.e. landed mid-write
};

// Starts the writer program on the application folder `kills` times; each time waits for its "ready"
// line, lets it write for a random 5 to 150 ms and kills it with SIGKILL. The random seed is logged.
KillLoopResult kill_writer_repeatedly(const QString& writer_path, const QString& app_dir, int kills);

} // namespace pos::test
