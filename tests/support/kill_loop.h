#pragma once

#include <QString>
#include <functional>

namespace pos::test {

struct KillLoopResult {
    QString error; // empty when every round went as planned
    int hot_journals = 0; // kills that left pos.db-journal behind, i.e. landed mid-write
};

// Starts the writer program on the application folder `kills` times; each time waits for its "ready"
// line, lets it write for a random 5 to 150 ms and kills it with SIGKILL. The random seed is logged. When
// given, `after_each` runs after every kill; a text it returns ends the loop as the result's error.
KillLoopResult kill_writer_repeatedly(const QString& writer_path, const QString& app_dir, int kills,
    const std::function<QString()>& after_each = {});

} // namespace pos::test
