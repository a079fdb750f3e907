/*
 * Runs the command line: run reads the global options that stand before the command, looks the
 * command up in a fixed table, points the program at its data folder and hands the rest of the
 * arguments to the command. One table in commands() feeds the help text, the lookup and
 * commandNames, so a row added there shows up in all three. The data folder must pass
 * checkDataFolderIsOwn before any command runs. While the command runs, a watcher stands in front
 * of the dialog service, so an error shown during a command that returned 0 still ends the program
 * with 1.
 */
#include "cli/cli_app.h"

#include "cli/collected_dialogs.h"
#include "cli/command_archive.h"
#include "cli/command_backup.h"
#include "cli/command_database.h"
#include "cli/command_generate.h"
#include "cli/command_maintenance.h"
#include "cli/command_passwd.h"
#include "cli/command_records.h"
#include "cli/command_transfer.h"
#include "security/builtin_values.h"
#include "util/private_data_folder.h"
#include "util/program_folders.h"

#include <functional>

namespace tovik::cli {

namespace {

// One row of the command table: the name typed after the global options, its line of the help, and
// the function that gets the arguments from the command name on.
struct Command {
    const char* name;
    const char* summary;
    std::function<int(const QStringList&, Streams)> run;
};

// A function-local static is built once, on the first call, so the pointers that findCommand
// returns stay valid for the whole run.
const std::vector<Command>& commands() {
    static const std::vector<Command> list = {
        {"init", "Prepare the database folder from the initial database.", runInit},
        {"tables", "List the tables: format, user version, encryption, rows.", runTables},
        {"list", "List the records, sites masked (--format text|csv|json).", runList},
        {"show", "Show one record (NAME or --id N; --reveal shows the passwords).", runShow},
        {"add", "Add a record (--name, --group, --notes, --site or --sites-stdin).", runAdd},
        {"edit", "Change a record (NAME or --id N, then the fields to change).", runEdit},
        {"delete", "Delete a record (NAME or --id N; asks unless --yes).", runDelete},
        {"passwd", "Set, change or remove the program password (--remove).", runPasswd},
        {"generate", "Print one random password.", runGenerate},
        {"compact", "Compress the tables, releasing the space of deleted records.", runCompact},
        {"repair", "Check the tables and rebuild the damaged ones.", runRepair},
        {"archive", "List the entries of a backup archive and check every block.", runArchive},
        {"backup", "Write a backup archive of the tables (--to, --no-date, --volume-size).",
         runBackup},
        {"restore", "Put the tables of a backup archive in place (asks unless --yes).", runRestore},
        {"import", "Import another password manager's file (--format, --group, --dry-run).",
         runImport},
        {"export", "Write the records for another password manager, passwords in clear.",
         runExport},
    };
    return list;
}

QString usage() {
    QString text =
        QStringLiteral(
            "Usage: tovik-cli [--data DIR] COMMAND [OPTIONS]\n"
            "\n"
            "The command line of %1: the same data as the desktop program.\n"
            "\n"
            "Global options:\n"
            "  --data DIR     The program data folder (options, error log, the \"Datos\" folder).\n"
            "  --password-stdin  Read passwords from standard input, one a line, instead of the\n"
            "                 terminal: the program password first when one is set, then\n"
            "                 what the command asks for.\n"
            "  -h, --help     Show this help; COMMAND --help shows a command's options.\n"
            "  -v, --version  Show the version.\n"
            "\n"
            "Commands:\n")
            .arg(Nombre_Programa());
    // A field width of -12 pads the name on the right to 12 characters. For example, "init" gets
    // eight spaces, so the summaries line up; a longer name pushes its summary to the right.
    for (const Command& command : commands())
        text += QStringLiteral("  %1  %2\n")
                    .arg(QString::fromLatin1(command.name), -12)
                    .arg(QString::fromLatin1(command.summary));
    text += QStringLiteral(
        "\nPasswords are never taken from an argument or the environment. Masked values are\n"
        "always eight asterisks, whatever their length (an empty value stays empty).\n"
        "\nStored text reaches the terminal escaped: in listings (text and CSV) and in show,\n"
        "control characters, bidirectional and zero-width characters are written as \\n, \\r,\n"
        "\\t, \\xHH, \\uHHHH or \\UHHHHHHHH, and a backslash as \\\\, so \"\\x00\" typed as text\n"
        "reads \\\\x00. In CSV a value beginning with = + - @, a tab or a carriage return is\n"
        "preceded by ' so that a spreadsheet does not run it. JSON uses its own \\u escapes.\n"
        "\nExit codes: 0 done, 1 failed (an error was reported, or standard output could not be\n"
        "written), 2 bad usage, 3 wrong password.\n");
    return text;
}

// Exact, case-sensitive match against each name in table order. An unknown name gives nullptr.
const Command* findCommand(const QString& name) {
    for (const Command& command : commands()) {
        if (name == QLatin1String(command.name))
            return &command;
    }
    return nullptr;
}

} // namespace

QStringList commandNames() {
    QStringList names;
    for (const Command& command : commands())
        names.append(QString::fromLatin1(command.name));
    return names;
}

int run(const QStringList& arguments, Streams streams) {
    // Global options stand before the command; everything after it belongs to the command.
    int at = 1;
    QString dataFolder;
    // The first argument that does not begin with '-' is taken as the command. Options written
    // after it are left for the command.
    while (at < arguments.size() && arguments.at(at).startsWith(QLatin1Char('-'))) {
        const QString option = arguments.at(at);
        // Help and version end the run with 0 at once, even when no command follows, and before
        // any data folder is touched.
        if (option == QStringLiteral("-h") || option == QStringLiteral("--help")) {
            streams.out << usage();
            return ExitOk;
        }
        if (option == QStringLiteral("-v") || option == QStringLiteral("--version")) {
            streams.out << "tovik-cli " << Version_Programa() << " (" << Nombre_Programa() << ")"
                        << Qt::endl;
            return ExitOk;
        }
        if (option == QStringLiteral("--password-stdin")) {
            streams.passwordFromStdin = true;
            ++at;
            continue;
        }
        // Takes both "--data DIR" and "--data=DIR". A later --data replaces an earlier one.
        if (option == QStringLiteral("--data") || option.startsWith(QStringLiteral("--data="))) {
            if (option.contains(QLatin1Char('='))) {
                // Everything after the first '=' is kept, so "--data=a=b" gives the folder "a=b".
                dataFolder = option.section(QLatin1Char('='), 1);
            } else if (++at < arguments.size()) {
                dataFolder = arguments.at(at);
            }
            if (dataFolder.isEmpty()) {
                streams.err << "tovik-cli: --data needs a folder." << Qt::endl;
                return ExitUsage;
            }
            // In the two-argument form, at already points at the folder here, so this step moves
            // past the folder as well.
            ++at;
            continue;
        }
        streams.err << "tovik-cli: unknown option \"" << option << "\". Try tovik-cli --help."
                    << Qt::endl;
        return ExitUsage;
    }
    // Options alone with no command: the help goes to standard error with exit code 2.
    if (at >= arguments.size()) {
        streams.err << usage();
        return ExitUsage;
    }
    const Command* command = findCommand(arguments.at(at));
    if (!command) {
        streams.err << "tovik-cli: unknown command \"" << arguments.at(at)
                    << "\". Try tovik-cli --help." << Qt::endl;
        return ExitUsage;
    }
    // The folder is set only once the command is known, so a usage error never touches a data
    // folder. Without --data, the folder is the one Elegir_Directorio_Datos gives for an empty
    // argument.
    setDirectorioDatosPrograma(dataFolder.isEmpty() ? Elegir_Directorio_Datos({}) : dataFolder);
    // A data folder that fails the ownership check stops the run with 1. Failing to tighten its
    // permissions is only a warning.
    if (auto own = checkDataFolderIsOwn(); !own) {
        streams.err << "tovik-cli: " << own.message() << Qt::endl;
        return ExitFailure;
    }
    if (auto tightened = makeDataFolderPrivate(); !tightened)
        streams.err << "tovik-cli: warning: " << tightened.message() << Qt::endl;
    // An error shown while the command ran means it did not do its work whole.
    WatchedDialogs watched(Service<DialogService>::get());
    const ScopedService<DialogService> watching(watched);
    // mid(at) keeps the command name as the first element, as the program name is for run.
    const int code = command->run(arguments.mid(at), streams);
    // Only a success is turned into 1 by a shown error. Any other code, such as 3 for a wrong
    // password, is returned as it is.
    return code == ExitOk && watched.errorShown() ? int(ExitFailure) : code;
}

} // namespace tovik::cli
