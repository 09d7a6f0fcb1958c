#pragma once

#include <QString>
#include <QTemporaryDir>

namespace pos::test {

// A private database server of the test's own (tests/postgres/start.sh), for tests that stop, restart or
// pause it: the shared server of the postgresql run must keep answering the other test programs. Gone,
// resumed first, when the object goes. The methods may be called from a second thread (they only run the
// control script).
class OwnServer {
public:
    OwnServer();
    ~OwnServer();
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;

    // A connection string for its database "postgres".
    QString conninfo() const { return conninfo_; }

    // A fast shutdown (open sessions are ended) / the stopped server again on the same address.
    void stop();
    void start();
    // Every process of the server stopped (it answers nothing, as on a cut network) / going on.
    void pause();
    void resume();

private:
    void control(const char* action);
    QTemporaryDir dir_;
    QString env_file_;
    QString conninfo_;
};

} // namespace pos::test
