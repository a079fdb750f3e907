#pragma once

#include "cli/cli_app.h"

#include <QCommandLineParser>
#include <optional>

// The options of one command, parsed the same way by every command: --help, the usage line, the
// count of arguments after the options.
namespace tovik::cli {

class CommandLine {
public:
    CommandLine(QString command, QString description);

    QCommandLineParser& parser() { return m_parser; }
    const QCommandLineParser& parser() const { return m_parser; }
    const QString& command() const { return m_command; }

    void addOption(const QCommandLineOption& option) { m_parser.addOption(option); }
    void addOptions(const QList<QCommandLineOption>& options) { m_parser.addOptions(options); }
    // An argument after the options, shown in the usage line as its name.
    void addArgument(const QString& name, const QString& description);

    // How many arguments the command takes, and what it says when fewer are given.
    void takeArguments(int minimum, int maximum, QString missing = {});
    // What it says when more are given, instead of naming the unexpected argument.
    void sayOnExtraArgument(QString text) { m_extra = std::move(text); }

    // Parses the arguments (the command's name first); an exit code when the command must stop
    // here: its help was printed, or the command line is wrong.
    std::optional<int> parse(const QStringList& arguments, Streams streams);

    // "Usage: tovik-cli COMMAND [options] ARGUMENTS", the description, then the options.
    QString helpText() const;

    // Prints "tovik-cli COMMAND: text" on standard error and gives the exit code of bad usage.
    int usageError(Streams streams, const QString& text) const;

    bool isSet(const QCommandLineOption& option) const { return m_parser.isSet(option); }
    QString value(const QCommandLineOption& option) const { return m_parser.value(option); }
    QStringList values(const QCommandLineOption& option) const { return m_parser.values(option); }
    QStringList arguments() const { return m_parser.positionalArguments(); }

private:
    QString m_command;
    QString m_description;
    QCommandLineParser m_parser;
    QStringList m_argumentNames;
    int m_minimum = 0;
    int m_maximum = 0;
    QString m_missing;
    QString m_extra;
};

} // namespace tovik::cli
