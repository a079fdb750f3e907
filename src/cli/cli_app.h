#pragma once

#include <QStringList>
#include <QTextStream>

// The command line: global options, then one command with its own options.
namespace tovik::cli {

enum ExitCode {
    ExitOk = 0,
    ExitFailure = 1,
    ExitUsage = 2,
    ExitWrongPassword = 3,
};

struct Streams {
    QTextStream& out;
    QTextStream& err;
    bool passwordFromStdin = false; // passwords are read from standard input, one a line
    // The arguments whose bytes were not valid UTF-8, as decoded (see undecodableArguments).
    QStringList undecodable = {};
};

// The names of the commands, in the order of the help.
QStringList commandNames();

// arguments[0] is the program name, as in QCoreApplication::arguments().
int run(const QStringList& arguments, Streams streams);

} // namespace tovik::cli
