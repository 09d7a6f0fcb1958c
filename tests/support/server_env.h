#pragma once

#include <QString>

namespace pos::test {

// The core tests run a second time against the private database server that tests/postgres/start.sh
// runs (the CTest fixture "postgres", label "postgresql"): that run names the fixture's file in
// POS_TEST_PG_ENV. Each TempApp then gets a schema of its own on that server.

// Whether this test program runs against the database server.
bool on_server();

// Creates an empty schema on the private server and returns a connection string whose search path is
// that schema; the name goes to *schema.
QString create_server_schema(QString* schema);
// Drops a schema made by create_server_schema, with everything in it.
void drop_server_schema(const QString& schema);
// A connection string for the private server itself (no schema of its own).
QString server_conninfo();
// Creates an empty database of its own on the private server (for tests that look at every connection
// to one database) and returns its connection string; the name goes to *name.
QString create_server_database(QString* name);
// Drops a database made by create_server_database, ending the connections still open to it.
void drop_server_database(const QString& name);

} // namespace pos::test
