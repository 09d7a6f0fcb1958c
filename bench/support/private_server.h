#pragma once

#include <QString>
#include <QTemporaryDir>

namespace pos::bench {

// A private PostgreSQL server for a benchmark, started with the test fixture's tests/postgres/start.sh
// (its own folder, a Unix socket only; commits wait for the disk) and stopped when this goes.
class PrivateServer {
public:
    PrivateServer();
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // Whether it runs; when not, the reason went to the error output.
    bool running() const { return !conninfo_.isEmpty(); }
    // A libpq connection string for its database.
    const QString& conninfo() const { return conninfo_; }

private:
    QTemporaryDir work_;
    QString env_file_;
    QString conninfo_;
};

// Copies every table of the pos.db in `sqlite_dir` into the server's empty database (made by init_db),
// ids included, in one transaction of multi-row inserts, moves the id counters past the copied ids and
// analyses the tables. Missing tables and columns of an older pos.db are added first, as start-up does.
void copy_database_to_server(const QString& sqlite_dir, const QString& conninfo);

} // namespace pos::bench
