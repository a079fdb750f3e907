/*
 * Runs the import and export commands of the command-line tool. Each runner declares its own
 * allowed formats, parses and checks its options, opens the database through CliDatabase and
 * checks site access before calling the transfer services. Import prints a summary to standard
 * output and ends with ExitFailure when any row was skipped. Export writes a clear-text warning to
 * the error stream first. When exporting to standard output, it moves its status lines to the
 * error stream.
 */
#include "cli/command_transfer.h"

#include "cli/cli_database.h"
#include "cli/command_line.h"
#include "cli/input_checks.h"
#include "data/catalogue.h"
#include "engine/engine_codes.h"
#include "security/password_prompts.h"
#include "security/program_password.h"
#include "transfer/export_service.h"
#include "transfer/import_service.h"

#include <cstdio>
#include <unistd.h>

namespace tovik::cli {

namespace {

using transfer::TransferFormat;

// Size limit handed to textProblem when checking the --group name.
constexpr int kGroupNameSize = 100;

// Shared by both commands; each one checks the parsed value against its own list of allowed
// formats.
const QCommandLineOption kFormat(QStringLiteral("format"), QStringLiteral("The file's format."),
                                 QStringLiteral("F"));

// The format named by --format, when it is one the command takes.
std::optional<TransferFormat> chosenFormat(const CommandLine& command,
                                           const QList<TransferFormat>& allowed) {
    // An unknown name and a known name outside the allowed list both give nullopt, so the caller
    // reports both as the same usage error; for example, BitwardenCsv is refused by export.
    const std::optional<TransferFormat> format = transfer::formatFromName(command.value(kFormat));
    if (!format || !allowed.contains(*format))
        return std::nullopt;
    return format;
}

// Joins the format names with ", " for the help text and the --format error message.
QString formatList(const QList<TransferFormat>& formats) {
    QStringList names;
    for (const TransferFormat format : formats)
        names.append(transfer::formatName(format));
    return names.join(QStringLiteral(", "));
}

// Reading the records' sites needs the program password: given at the start, and not so long
// ago that the confidential fields are closed again.
Result<void> checkSiteAccess(const QString& what) {
    // Access is refused only when a program password exists and the confidential fields are
    // closed; without a program password this always passes.
    if (Hay_Password_Programa() && !Acceso_Campos_Confidenciales())
        return Failure{QStringLiteral("The program password is needed to %1.").arg(what),
                       engine::kWrongPassword};
    return {};
}

// The export streamed: whatever the command printed before goes out first.
Result<transfer::ExportSummary> exportToStandardOutput(engine::Database& database, Streams streams,
                                                       TransferFormat format) {
    // QTextStream buffers its text, so anything not flushed would reach descriptor 1 after the
    // export bytes written there directly.
    streams.out.flush();
    return transfer::exportToStream(database, STDOUT_FILENO, format);
}

int reportTransfer(Streams streams, const QString& command, Failure failure) {
    // Swaps the transfer service's refusal code for the command line's kRefusedInput before report
    // sees it.
    if (failure.code == transfer::kFileRefused)
        failure = Failure{failure.message, kRefusedInput};
    // Ensures a full stop before the suffix: "Bad header" becomes "Bad header. Nothing was
    // imported."
    if (!failure.message.endsWith(QLatin1Char('.')))
        failure.message += QLatin1Char('.');
    failure.message += QStringLiteral(" Nothing was imported.");
    return report(streams, command, failure);
}

// "written of total" on one line that is rewritten, on a terminal only.
transfer::ImportProgress terminalProgress(Streams streams) {
    // On a pipe or file the callback is empty, so logs get no carriage-return lines.
    if (!isatty(STDERR_FILENO))
        return {};
    // The callback copies streams. Each call returns the cursor to the line start with \r and
    // overwrites the previous count. It ends the line once written reaches total, and it always
    // returns true.
    return [streams](qsizetype written, qsizetype total) {
        streams.err << "\rImporting: " << written << " of " << total << " records";
        if (written == total)
            streams.err << '\n';
        streams.err.flush();
        return true;
    };
}

// "1 record", "2 records".
QString counted(qsizetype count, const char* noun) {
    // A count of 1 drops the "s": 1 gives "1 record", while 0 and 2 give "0 records" and "2
    // records".
    return QStringLiteral("%1 %2%3")
        .arg(count)
        .arg(QLatin1String(noun))
        .arg(count == 1 ? QString() : QStringLiteral("s"));
}

void printSummary(Streams streams, const transfer::ImportSummary& summary) {
    QTextStream& out = streams.out;
    if (summary.dryRun)
        out << "Dry run: nothing was written.\n";
    // counted only appends "s", so 3 gives "3 entrys", and replace turns that into "3 entries"; 1
    // stays "1 entry".
    out << "Read " << counted(summary.entries, "entry").replace("entrys", "entries") << " as "
        << transfer::formatName(summary.format) << ".\n"
        << (summary.dryRun ? "Would import " : "Imported ") << counted(summary.records, "record")
        << " with " << counted(summary.sites, "site");
    // The group part appears only when groups were created, and each name goes through visibleText
    // before printing.
    if (!summary.groupsCreated.isEmpty()) {
        QStringList shown;
        for (const QString& name : summary.groupsCreated)
            shown.append(visibleText(name));
        out << "; " << (summary.dryRun ? "would create " : "created ")
            << counted(summary.groupsCreated.size(), "group") << " ("
            << shown.join(QStringLiteral(", ")) << ")";
    }
    // Closes the "Imported …" sentence whether or not the group part was written.
    out << ".\n";
    // Reports values that went whole into the notes, only when there were any.
    if (summary.movedToNotes > 0)
        out << counted(summary.movedToNotes, "value")
            << " did not fit a field and went whole into the notes.\n";
    if (!summary.skipped.isEmpty()) {
        out << "Skipped " << counted(summary.skipped.size(), "row") << ":\n";
        // Each skipped row is listed with its line and reason, after the totals.
        for (const transfer::SkippedRow& row : summary.skipped)
            out << "  line " << row.line << ": " << row.reason << '\n';
    }
    out.flush();
}

} // namespace

// Validates every option before opening the database, so a bad format or group name stops with a
// usage error and nothing is imported.
int runImport(const QStringList& arguments, Streams streams) {
    const QList<TransferFormat> formats = {
        TransferFormat::KeepassxcCsv, TransferFormat::BitwardenCsv, TransferFormat::ChromeCsv,
        TransferFormat::FirefoxCsv,   TransferFormat::KeepassXml,   TransferFormat::Auto};
    CommandLine command(
        QStringLiteral("import"),
        QStringLiteral(
            "Imports the records of another password manager's export file.\n"
            "\n"
            "Formats: %1 (auto chooses from the header line or the root element). Entries\n"
            "of one title in one group become one record with a site for each. Values that\n"
            "do not fit a field are kept whole in the notes. The import is written whole or\n"
            "not at all. A row that cannot be read is skipped and named; the command then\n"
            "ends with 1 after importing the rest.")
            .arg(formatList(formats)));
    const QCommandLineOption group(QStringLiteral("group"),
                                   QStringLiteral("Put every record in this group (created when "
                                                  "missing) instead of the file's groups."),
                                   QStringLiteral("NAME"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"),
                                    QStringLiteral("Read and count, write nothing."));
    command.addOptions({kFormat, group, dryRun});
    command.addArgument(QStringLiteral("FILE"), QStringLiteral("The file to import."));
    // Exactly one FILE argument is taken.
    command.takeArguments(1, 1);
    // A value here is an exit code from parsing, which stops the command before any work.
    if (auto stop = command.parse(arguments, streams))
        return *stop;
    const std::optional<TransferFormat> format = chosenFormat(command, formats);
    if (!format)
        return command.usageError(
            streams, QStringLiteral("--format must be one of %1.").arg(formatList(formats)));
    const QString groupName = command.value(group);
    // The group is checked only when --group was given. An undecodable argument is reported ahead
    // of emptiness or textProblem's finding, and a name of only spaces counts as empty.
    if (command.isSet(group)) {
        const bool undecodable = fromUndecodableArgument(groupName, streams.undecodable);
        const std::optional<QString> problem =
            groupName.trimmed().isEmpty() ? std::optional<QString>(QStringLiteral("is empty"))
                                          : textProblem(groupName, {kGroupNameSize, false});
        if (undecodable || problem)
            return command.usageError(
                streams, QStringLiteral("the group %1; nothing was imported.")
                             .arg(undecodable ? QStringLiteral("is not valid UTF-8") : *problem));
    }

    CliDatabase program(streams);
    // Order matters: the database must be open before site access is checked, and both come before
    // anything is read from FILE.
    if (auto opened = program.open(); !opened)
        return report(streams, "import", opened.failure());
    if (auto access = checkSiteAccess(QStringLiteral("import sites")); !access)
        return report(streams, "import", access.failure());
    transfer::ImportOptions options;
    options.format = *format;
    options.group = groupName;
    options.dryRun = command.isSet(dryRun);
    // Empty unless standard error is a terminal, per terminalProgress.
    options.progress = terminalProgress(streams);
    const Result<transfer::ImportSummary> summary =
        transfer::importFile(program.database(), command.arguments().first(), options);
    if (!summary)
        return reportTransfer(streams, "import", summary.failure());
    printSummary(streams, *summary);
    // Skipped rows still print the full summary, and then the command ends with ExitFailure even
    // though the rest was imported or, in a dry run, would be.
    if (!summary->skipped.isEmpty()) {
        const qsizetype skipped = summary->skipped.size();
        streams.err << "tovik-cli import: " << counted(skipped, "row")
                    << (skipped == 1 ? " was" : " were") << " skipped; the rest "
                    << (summary->dryRun ? "would be" : "was") << " imported." << Qt::endl;
        return ExitFailure;
    }
    return ExitOk;
}

// Export takes only the two formats below; FILE "-" selects standard output.
int runExport(const QStringList& arguments, Streams streams) {
    const QList<TransferFormat> formats = {TransferFormat::KeepassxcCsv,
                                           TransferFormat::KeepassXml};
    CommandLine command(
        QStringLiteral("export"),
        QStringLiteral(
            "Writes every record, passwords in clear, for another password manager to import.\n"
            "\n"
            "Formats: %1. One entry per site. The file is readable by its owner alone.\n"
            "keepassxc-csv has no column for a site's own name or its second password:\n"
            "these go into the notes. FILE - writes to standard output; an existing FILE\n"
            "that is not a regular file (a link, a device, a pipe) is not replaced.")
            .arg(formatList(formats)));
    command.addOption(kFormat);
    command.addArgument(QStringLiteral("FILE"),
                        QStringLiteral("The file to write, or - for standard output."));
    command.takeArguments(1, 1);
    if (auto stop = command.parse(arguments, streams))
        return *stop;
    const std::optional<TransferFormat> format = chosenFormat(command, formats);
    if (!format)
        return command.usageError(
            streams, QStringLiteral("--format must be one of %1.").arg(formatList(formats)));
    const QString path = command.arguments().first();

    CliDatabase program(streams);
    if (auto opened = program.open(); !opened)
        return report(streams, "export", opened.failure());
    if (auto access = checkSiteAccess(QStringLiteral("export the sites")); !access)
        return report(streams, "export", access.failure());
    // Only the exact argument "-" means standard output; any other text is a path.
    const bool toStdout = path == QLatin1String("-");
    // The warning is written before the export runs, so it appears even when the export then
    // fails.
    streams.err << "tovik-cli export: warning: " << (toStdout ? QStringLiteral("the output") : path)
                << " holds every password in clear; keep it safe and delete it once imported."
                << Qt::endl;
    // The standard output path goes through exportToStandardOutput so that buffered text is
    // flushed first.
    const Result<transfer::ExportSummary> summary =
        toStdout ? exportToStandardOutput(program.database(), streams, *format)
                 : transfer::exportFile(program.database(), path, *format);
    if (!summary)
        return report(streams, "export", summary.failure());
    // Standard output carries the records alone.
    QTextStream& said = toStdout ? streams.err : streams.out;
    said << "Exported " << summary->records << " records (" << summary->entries << " entries) to "
         << (toStdout ? QStringLiteral("standard output") : path) << "." << Qt::endl;
    // Printed only when something was moved into the notes, on the same stream as the line above.
    if (summary->movedToNotes > 0)
        said << summary->movedToNotes
             << " site names and second passwords have no column in this format and "
                "were written into the notes."
             << Qt::endl;
    return ExitOk;
}

} // namespace tovik::cli
