#pragma once

#include "cli/cli_app.h"
#include "cli/cli_password_entry.h"
#include "data/modulo_datos.h"

#include <memory>

// The program's database as the command line opens it: the same data modules, start-up unlock
// and record rules as the desktop program, with passwords read from the terminal (or standard
// input with --password-stdin).
namespace tovik::cli {

class CliDatabase {
public:
    explicit CliDatabase(const Streams& streams);
    ~CliDatabase();

    // Reads the options, opens the main table (asking for the program password when one is
    // set) and the permanent tables.
    Result<void> open();

    TFormModuloDatos& module() { return *m_module; }
    engine::Database& database() { return m_module->DbBds; }
    engine::Session& session() { return m_module->SesionBds; }

private:
    bool openPermanentTables();

    TerminalPasswordEntry m_entry;
    ScopedService<PasswordEntry> m_entryScope;
    std::unique_ptr<TFormModuloDatos> m_module;
};

// The code of a failure that refuses what the command was given (a value that cannot be kept as
// it is): bad usage, reported without an error number.
inline constexpr int kRefusedInput = -2;

// The exit code for a failure: 3 for a wrong password, 2 for refused input, 1 for anything else.
int exitCodeFor(const Failure& failure);

// Reports a failure on standard error as one line and gives its exit code.
int report(Streams streams, const QString& command, const Failure& failure);

} // namespace tovik::cli
