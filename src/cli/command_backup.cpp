#include "cli/command_backup.h"

#include "backup/backup_procedure.h"
#include "backup/restore_procedure.h"
#include "cli/cli_database.h"
#include "cli/collected_dialogs.h"
#include "engine/engine_codes.h"
#include "options/options_store.h"
#include "util/dates.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <limits>
#include <unistd.h>

namespace tovik::cli {

namespace {

// Below this a volume would hold little more than its records.
constexpr qint64 kMinimoVolumen = 65536;

// Parses the options; an exit code when the command must stop here.
std::optional<int> parse(QCommandLineParser& parser, const QString& name,
                         const QStringList& arguments, Streams streams, int positional) {
    parser.addHelpOption();
    if (!parser.parse(arguments)) {
        streams.err << "tovik-cli " << name << ": " << parser.errorText() << Qt::endl;
        return ExitUsage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        streams.out << parser.helpText().replace(arguments.first(), "tovik-cli " + name);
        return ExitOk;
    }
    if (parser.positionalArguments().size() != positional) {
        streams.err << "tovik-cli " << name
                    << (positional == 0 ? ": takes no arguments." : ": name one archive.")
                    << Qt::endl;
        return ExitUsage;
    }
    return std::nullopt;
}

// The last thing the user would have been told, else the fallback.
QString lastWord(const CollectedDialogs& dialogs, const QString& fallback) {
    return dialogs.errors.isEmpty() ? fallback : dialogs.errors.join(QLatin1Char(' '));
}

} // namespace

int runBackup(const QStringList& arguments, Streams streams) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes a backup archive of every table of the database folder."));
    const QCommandLineOption to(QStringLiteral("to"),
                                QStringLiteral("The folder of the archive (default: the backup "
                                               "folder of the options)."),
                                QStringLiteral("FOLDER"));
    const QCommandLineOption noDate(QStringLiteral("no-date"),
                                    QStringLiteral("Leave the date out of the archive's name, so "
                                                   "that it replaces the previous one."));
    const QCommandLineOption volumeSize(
        QStringLiteral("volume-size"),
        QStringLiteral("Split the archive into volumes of at most BYTES (0: one file)."),
        QStringLiteral("BYTES"), QStringLiteral("0"));
    parser.addOptions({to, noDate, volumeSize});
    if (auto stop = parse(parser, QStringLiteral("backup"), arguments, streams, 0))
        return *stop;

    bool ok = false;
    const qint64 size = parser.value(volumeSize).toLongLong(&ok);
    if (!ok || size < 0 || (size > 0 && size < kMinimoVolumen) ||
        size > std::numeric_limits<qint32>::max()) {
        streams.err << "tovik-cli backup: --volume-size takes 0 or a number of bytes from "
                    << kMinimoVolumen << " to " << std::numeric_limits<qint32>::max() << "."
                    << Qt::endl;
        return ExitUsage;
    }

    CollectedDialogs dialogs;
    const ScopedService<DialogService> dialogScope(dialogs);
    CliDatabase program(streams);
    if (auto opened = program.open(); !opened)
        return report(streams, QStringLiteral("backup"), opened.failure());

    const QString folder = parser.isSet(to) ? parser.value(to) : opciones().get(opt::sDirBackup);
    if (folder.trimmed().isEmpty())
        return report(streams, QStringLiteral("backup"),
                      fail(QStringLiteral("No backup folder is set in the options; give --to.")));
    if (!QDir().mkpath(folder))
        return report(streams, QStringLiteral("backup"),
                      fail(QStringLiteral("The folder %1 could not be created.").arg(folder)));
    const QString path =
        Ruta_Fichero_Backup(folder, parser.isSet(noDate), Ahora_Sin_Milisegundos().date());
    BackupRun run;
    run.volumeSize = static_cast<qint32>(size);
    if (!Realizar_Backup(&program.module(), path, run))
        return report(streams, QStringLiteral("backup"),
                      fail(lastWord(dialogs, QStringLiteral("The backup has not been completed."))));
    streams.out << QDir::toNativeSeparators(path) << Qt::endl;
    return ExitOk;
}

int runRestore(const QStringList& arguments, Streams streams) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Puts the tables of a backup archive in place of the current ones."));
    parser.addPositionalArgument(QStringLiteral("ARCHIVE"), QStringLiteral("The backup archive."));
    const QCommandLineOption yes(QStringLiteral("yes"), QStringLiteral("Do not ask."));
    parser.addOption(yes);
    if (auto stop = parse(parser, QStringLiteral("restore"), arguments, streams, 1))
        return *stop;

    // Without --yes the questions are asked on the terminal, when there is one to ask on.
    const bool ask = !parser.isSet(yes) && !streams.passwordFromStdin && isatty(STDIN_FILENO);
    CollectedDialogs dialogs(parser.isSet(yes));
    std::optional<ScopedService<DialogService>> dialogScope;
    if (!ask)
        dialogScope.emplace(dialogs);
    CliDatabase program(streams);
    if (auto opened = program.open(); !opened)
        return report(streams, QStringLiteral("restore"), opened.failure());

    const QString archive = QFileInfo(parser.positionalArguments().first()).absoluteFilePath();
    RestoreProcedure restore(&program.module(), archive, {});
    const RestoreOutcome outcome = restore.run();
    switch (outcome) {
    case RestoreOutcome::Restored:
        streams.out << "The backup has been restored." << Qt::endl;
        return ExitOk;
    case RestoreOutcome::Declined:
        streams.err << "tovik-cli restore: nothing was restored"
                    << (ask ? "." : "; confirm with --yes.") << Qt::endl;
        return ExitFailure;
    case RestoreOutcome::AccessDenied:
        return report(streams, QStringLiteral("restore"),
                      fail(lastWord(dialogs, QStringLiteral("Access to the selected backup is not "
                                                            "granted")),
                           engine::kWrongPassword));
    default:
        return report(streams, QStringLiteral("restore"),
                      fail(lastWord(dialogs, QStringLiteral("The backup was not restored."))));
    }
}

} // namespace tovik::cli
