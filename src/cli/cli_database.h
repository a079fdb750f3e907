#pragma once

#include "cli/cli_app.h"
#include "engine/database.h"
#include "engine/session.h"

// The program's database as the command line opens it: the data module's session and database
// on the database folder, with the built-in table password registered.
namespace tovik::cli {

class CliDatabase {
public:
    CliDatabase();
    engine::Session& session() { return m_session; }
    engine::Database& database() { return m_database; }

private:
    engine::Session m_session;
    engine::Database m_database;
};

// The exit code for a failure: 3 for a wrong password, 1 for anything else.
int exitCodeFor(const Failure& failure);

// Reports a failure on standard error as one line and gives its exit code.
int report(Streams streams, const QString& command, const Failure& failure);

} // namespace tovik::cli
