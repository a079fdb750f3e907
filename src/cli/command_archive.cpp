/*
 * Runs the archive command. It reads the archive's header, verifies every block while listing each
 * entry, and, unless --blocks-only is given, unpacks the tables to check every page. Most failures
 * become one line on standard error with exit code 1. A refused password goes through report
 * instead and gives 3. The same volume handler serves both the block walk and the table check.
 */
#include "cli/command_archive.h"

#include "backup/backup_check.h"
#include "backup/backup_file.h"
#include "backup/dos_date_time.h"
#include "cli/cli_database.h"
#include "cli/cli_password_entry.h"
#include "cli/command_line.h"
#include "engine/engine_codes.h"

#include <QFileInfo>

namespace tovik::cli {

namespace {

// Names come from the archive: a control character must not reach the terminal.
QString printable(QString text) {
    // Replaces C0 controls, DEL and C1 controls with '?' one UTF-16 unit at a time. For example, a
    // tab or an ESC becomes '?'.
    for (QChar& ch : text) {
        if (ch.unicode() < 0x20 || (ch.unicode() >= 0x7F && ch.unicode() <= 0x9F))
            ch = QLatin1Char('?');
    }
    return text;
}

// A packed value that does not convert to a valid moment prints "-" instead of a date.
QString dateTimeText(quint32 packed) {
    const QDateTime moment = archive::fromDosDateTime(packed);
    return moment.isValid() ? moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                            : QStringLiteral("-");
}

int failure(Streams streams, const QString& message) {
    streams.err << "tovik-cli archive: " << message << Qt::endl;
    return ExitFailure;
}

} // namespace

int runArchive(const QStringList& arguments, Streams streams) {
    CommandLine command(QStringLiteral("archive"),
                        QStringLiteral("Lists the entries of a backup archive, checks every block "
                                       "and checks every page of its tables."));
    const QCommandLineOption blocksOnly(
        QStringLiteral("blocks-only"),
        QStringLiteral("Only walk the blocks: quick, but a stored (uncompressed) block carries no "
                       "checksum, so its bytes are not verified. Without it the tables are "
                       "unpacked into a private temporary folder and every page of each is read; "
                       "a backup made under a program password asks for it."));
    command.addOption(blocksOnly);
    command.addArgument(QStringLiteral("ARCHIVE"), QStringLiteral("The archive file."));
    command.takeArguments(1, 1, QStringLiteral("give one archive file."));
    command.sayOnExtraArgument(QStringLiteral("give one archive file."));
    // A returned value ends the command with that code.
    if (auto stop = command.parse(arguments, streams))
        return *stop;
    const QString archiveName = command.arguments().first();
    // Checked before readInfo, so a missing file gets its own message rather than the archive
    // reader's.
    if (!QFileInfo::exists(archiveName))
        return failure(streams, QStringLiteral("\"%1\" does not exist.").arg(archiveName));

    TBackupFile archive;
    BackupArchiveInfo info;
    if (!archive.readInfo(archiveName, info))
        return failure(streams, archive.errorText() + QLatin1Char('.'));
    // The title is enciphered: only its length means anything here.
    streams.out << "Title: " << info.title.size() << " bytes" << Qt::endl;

    QString error;
    // Keeps the text of the last error reported during Verify. It is preferred to errorText when
    // the archive proves unsound.
    archive.OnError = [&](int, const QString& text) { error = text; };
    // A terminal has no disk to insert: a volume that is not there is an error.
    QString missingVolume;
    // A volume that exists on disk lets the reading go on. Otherwise its path is kept and the
    // reading stops.
    archive.OnNeedDisk = [&](quint16 disk, bool& cont) {
        const QString volume = volumeFilePath(archiveName, disk);
        cont = QFileInfo::exists(volume);
        if (!cont)
            missingVolume = volume;
    };
    QList<BackupEntry> entries;
    // Entries are printed whatever the outcome, so an unsound archive still shows what Verify gave
    // back before the error.
    const bool sound = archive.Verify(archiveName, &entries);
    qint64 total = 0;
    for (const BackupEntry& entry : entries) {
        streams.out << dateTimeText(entry.dosDateTime) << "  "
                    << QString::number(entry.size).rightJustified(12) << "  "
                    << printable(entry.storedName) << "\n";
        total += entry.size;
    }
    // Flushed so the listing reaches standard output before any error line on standard error.
    streams.out.flush();
    // A missing volume is reported first, by its path, ahead of the generic error that Verify
    // leaves.
    if (!missingVolume.isEmpty())
        return failure(streams, QStringLiteral("the volume \"%1\" is missing.").arg(missingVolume));
    if (!sound)
        return failure(streams, (error.isEmpty() ? archive.errorText() : error) + QLatin1Char('.'));
    if (command.isSet(blocksOnly)) {
        streams.out << entries.size() << " entries, " << total << " bytes; every block is sound."
                    << Qt::endl
                    << "Stored blocks carry no checksum and were not verified: their tables were "
                       "not checked."
                    << Qt::endl;
        return ExitOk;
    }

    // A password entry is installed only for the page check, which may ask for the program
    // password a backup was made under.
    TerminalPasswordEntry entry(streams.passwordFromStdin);
    const ScopedService<PasswordEntry> entryScope(entry);
    const BackupCheck check = checkBackupTables(archiveName, archive.OnNeedDisk);
    switch (check.outcome) {
    case BackupCheckOutcome::Sound:
        break;
    case BackupCheckOutcome::AccessDenied:
        return report(streams, QStringLiteral("archive"),
                      fail(check.message, engine::kWrongPassword));
    case BackupCheckOutcome::NotABackup:
    case BackupCheckOutcome::Damaged:
        // The message is made printable and gets a final period only when it lacks one.
        return failure(streams, check.message.endsWith(QLatin1Char('.'))
                                    ? printable(check.message)
                                    : printable(check.message) + QLatin1Char('.'));
    }
    streams.out << entries.size() << " entries, " << total
                << " bytes; every block is sound and every page of its tables ("
                << check.tables.join(QStringLiteral(", ")) << ") passed its check." << Qt::endl;
    return ExitOk;
}

} // namespace tovik::cli
