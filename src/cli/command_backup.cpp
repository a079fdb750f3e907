/*
 * Implements the backup and restore commands. Each one parses its options through CommandLine and
 * returns at once with the exit code that parse gives back. It then keeps a CollectedDialogs in
 * scope as the DialogService, so that the shared procedures' messages are gathered instead of
 * shown, and opens the data through CliDatabase. Last, it runs the backup or restore procedure and
 * maps the result onto standard output and an exit code. On failure, the text passed to report
 * comes from dialogs.lastWord, which is given a default sentence to fall back on.
 */
#include "cli/command_backup.h"

#include "backup/backup_procedure.h"
#include "backup/restore_procedure.h"
#include "cli/cli_database.h"
#include "cli/collected_dialogs.h"
#include "cli/command_line.h"
#include "engine/engine_codes.h"
#include "options/options_store.h"
#include "util/dates.h"
#include "util/private_files.h"

#include <QDir>
#include <QFileInfo>
#include <limits>
#include <unistd.h>

namespace tovik::cli {

namespace {

// Below this a volume would hold little more than its records.
constexpr qint64 kMinVolumeSize = 65536;

} // namespace

int runBackup(const QStringList& arguments, Streams streams) {
    CommandLine command(QStringLiteral("backup"),
                        QStringLiteral("Writes a backup archive of every table of the database "
                                       "folder."));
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
    command.addOptions({to, noDate, volumeSize});
    command.sayOnExtraArgument(QStringLiteral("takes no arguments."));
    if (auto stop = command.parse(arguments, streams))
        return *stop;
    const QCommandLineParser& parser = command.parser();

    // The volume size is checked before anything is opened, so a bad value costs no password
    // prompt. For example, 0 gives one file and 65536 is the smallest split. 1000 is refused
    // because it is positive but below kMinVolumeSize, and 3000000000 is refused because it
    // exceeds 2147483647.
    bool ok = false;
    const qint64 size = parser.value(volumeSize).toLongLong(&ok);
    if (!ok || size < 0 || (size > 0 && size < kMinVolumeSize) ||
        size > std::numeric_limits<qint32>::max()) {
        streams.err << "tovik-cli backup: --volume-size takes 0 or a number of bytes from "
                    << kMinVolumeSize << " to " << std::numeric_limits<qint32>::max() << "."
                    << Qt::endl;
        return ExitUsage;
    }

    // The dialog scope is made before the database is opened and lasts to the end of the function,
    // so the procedures run while it is the DialogService.
    CollectedDialogs dialogs;
    const ScopedService<DialogService> dialogScope(dialogs);
    CliDatabase program(streams);
    if (auto opened = program.open(); !opened)
        return report(streams, QStringLiteral("backup"), opened.failure());

    // --to wins over the options record; a folder made only of spaces counts as unset, as the
    // check below shows.
    const QString folder =
        parser.isSet(to) ? parser.value(to) : optionsRecord().get(opt::sDirBackup);
    if (folder.trimmed().isEmpty())
        return report(streams, QStringLiteral("backup"),
                      fail(QStringLiteral("No backup folder is set in the options; give --to.")));
    if (!makePrivateFolder(folder))
        return report(streams, QStringLiteral("backup"),
                      fail(QStringLiteral("The folder %1 could not be created.").arg(folder)));
    // Passing the --no-date flag and today's date lets backupArchivePath build the name; the
    // folder has already been made, so the archive can be written into it.
    const QString path =
        backupArchivePath(folder, parser.isSet(noDate), Ahora_Sin_Milisegundos().date());
    BackupRun run;
    // The range check above keeps size within qint32, so this narrowing keeps its value.
    run.volumeSize = static_cast<qint32>(size);
    if (!performBackup(&program.module(), path, run))
        return report(streams, QStringLiteral("backup"),
                      fail(dialogs.lastWord(QStringLiteral("The backup has not been completed."))));
    // On success only the archive's path goes to standard output, written with the platform's
    // separators.
    streams.out << QDir::toNativeSeparators(path) << Qt::endl;
    return finish(streams, QStringLiteral("backup"), dialogs);
}

int runRestore(const QStringList& arguments, Streams streams) {
    CommandLine command(QStringLiteral("restore"),
                        QStringLiteral("Puts the tables of a backup archive in place of the "
                                       "current ones."));
    command.addArgument(QStringLiteral("ARCHIVE"), QStringLiteral("The backup archive."));
    const QCommandLineOption yes(QStringLiteral("yes"), QStringLiteral("Do not ask."));
    command.addOption(yes);
    command.takeArguments(1, 1, QStringLiteral("name one archive."));
    command.sayOnExtraArgument(QStringLiteral("name one archive."));
    if (auto stop = command.parse(arguments, streams))
        return *stop;
    const QCommandLineParser& parser = command.parser();

    // Without --yes the questions are asked on the terminal, when there is one to ask on.
    const bool ask = !parser.isSet(yes) && !streams.passwordFromStdin && isatty(STDIN_FILENO);
    CollectedDialogs dialogs(parser.isSet(yes));
    std::optional<ScopedService<DialogService>> dialogScope;
    if (!ask)
        dialogScope.emplace(dialogs);
    CliDatabase program(streams);
    if (auto opened = program.open(); !opened)
        return report(streams, QStringLiteral("restore"), opened.failure());

    // The archive path is made absolute against the current directory before the procedure runs.
    const QString archive = QFileInfo(parser.positionalArguments().first()).absoluteFilePath();
    RestoreProcedure restore(&program.module(), archive, {});
    const RestoreOutcome outcome = restore.run();
    switch (outcome) {
    case RestoreOutcome::Restored:
        streams.out << "The backup has been restored." << Qt::endl;
        return finish(streams, QStringLiteral("restore"), dialogs);
    // A refusal is a failure exit. The hint about --yes is added only when nothing could be asked.
    case RestoreOutcome::Declined:
        streams.err << "tovik-cli restore: nothing was restored"
                    << (ask ? "." : "; confirm with --yes.") << Qt::endl;
        return ExitFailure;
    // A denied access exits with the wrong-password code, not the generic failure code.
    case RestoreOutcome::AccessDenied:
        return report(streams, QStringLiteral("restore"),
                      fail(dialogs.lastWord(QStringLiteral("Access to the selected backup is not "
                                                           "granted")),
                           engine::kWrongPassword));
    // Every other outcome is reported with the last collected message, or the default sentence.
    default:
        return report(streams, QStringLiteral("restore"),
                      fail(dialogs.lastWord(QStringLiteral("The backup was not restored."))));
    }
}

} // namespace tovik::cli
