#pragma once

#include <QString>
#include <QTemporaryDir>

namespace pos::test {

// A temporary application folder for one test: pos.db and every file the program keeps live there.
// With prepare=true the database is prepared as start-up prepares it (first-run data included).
// In the run against the database server (on_server()), the database is a fresh schema of its own on
// the private server instead of pos.db.
class TempApp {
public:
    explicit TempApp(bool prepare = true);
    ~TempApp();
    TempApp(const TempApp&) = delete;
    TempApp& operator=(const TempApp&) = delete;

    QString dir() const { return dir_.path(); }
    QString path(const QString& name) const;

    // The server schema of this folder's database, or empty for pos.db.
    const QString& server_schema() const { return schema_; }

private:
    QTemporaryDir dir_;
    QString schema_;
};

// Runs prepare_database() with its console lines swallowed; returns the first-run flag.
bool prepare_quietly();

// Call before the application object exists: the offscreen platform gets one screen of this size instead
// of its small default, so that windows sized like a real screen's are not moved and shrunk to fit.
void use_offscreen_screen(int width, int height);

} // namespace pos::test
