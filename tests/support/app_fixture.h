#pragma once

#include <QString>
#include <QTemporaryDir>

namespace pos::test {

// A temporary application folder for one test: pos.db and every file the program keeps live there.
// With prepare=true the database is prepared as start-up prepares it (first-run data included).
class TempApp {
public:
    explicit TempApp(bool prepare = true);
    ~TempApp();
    TempApp(const TempApp&) = delete;
    TempApp& operator=(const TempApp&) = delete;

    QString dir() const { return dir_.path(); }
    QString path(const QString& name) const;

private:
    QTemporaryDir dir_;
};

// Runs prepare_database() with its console lines swallowed; returns the first-run flag.
bool prepare_quietly();

} // namespace pos::test
