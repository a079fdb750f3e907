/*
 * Implements compact and repair as one function chosen by MaintenanceMode. Both collect dialogs,
 * open the data through CliDatabase, run maintainDatabases and print the last collected notice.
 * When opening fails, compact always stops. Repair goes on unless the code is a wrong password, a
 * folder error or an unusable key-derivation file; it first clears the warnings and errors
 * gathered during the failed open, so only those from the repair remain.
 */
#include "cli/command_maintenance.h"

#include "cli/cli_database.h"
#include "cli/collected_dialogs.h"
#include "cli/command_line.h"
#include "data/database_unlock.h"
#include "data/maintenance.h"
#include "engine/engine_codes.h"

namespace tovik::cli {

namespace {

int runMaintenance(const QStringList& arguments, Streams streams, MaintenanceMode maintenanceMode) {
    // The name serves both as the command in the usage line and as the prefix of every report.
    const char* name = maintenanceMode == MaintenanceMode::Compress ? "compact" : "repair";
    CommandLine command(
        QString::fromLatin1(name),
        maintenanceMode == MaintenanceMode::Compress
            ? QStringLiteral("Compresses every table of the database folder, releasing the space "
                             "left by deleted records.")
            : QStringLiteral("Checks every table of the database folder and rebuilds the "
                             "damaged ones with every record that can still be read."));
    command.sayOnExtraArgument(QStringLiteral("takes no arguments."));
    if (auto stop = command.parse(arguments, streams))
        return *stop;

    CollectedDialogs dialogs;
    const ScopedService<DialogService> dialogScope(dialogs);
    CliDatabase program(streams);
    if (auto opened = program.open(); !opened) {
        // A repair is what mends tables that do not open; a wrong password, a missing folder or
        // key-derivation file stops either action.
        const int code = opened.failure().code;
        // For example, a repair whose main table fails with any other code goes on to
        // maintainDatabases. A compact stops on any opening failure.
        const bool repairable = maintenanceMode == MaintenanceMode::Repair &&
                                code != engine::kWrongPassword && code != engine::kFolderError &&
                                code != kKeyDerivationUnusable;
        if (!repairable)
            return report(streams, QString::fromLatin1(name), opened.failure());
        dialogs.warnings.clear();
        dialogs.errors.clear();
    }
    if (!maintainDatabases(program.module(), maintenanceMode))
        return report(streams, QString::fromLatin1(name),
                      fail(dialogs.lastWord(QStringLiteral("The data %1 has not finished.")
                                                .arg(maintenanceWord(maintenanceMode)))));
    // The notice of a repair may end with the copies of damaged files, each named in a sentence.
    const QString notice =
        dialogs.notices.isEmpty() ? QStringLiteral("Done") : dialogs.notices.last();
    streams.out << notice << (notice.endsWith(QLatin1Char('.')) ? "" : ".") << Qt::endl;
    return finish(streams, QString::fromLatin1(name), dialogs);
}

} // namespace

int runCompact(const QStringList& arguments, Streams streams) {
    return runMaintenance(arguments, streams, MaintenanceMode::Compress);
}

int runRepair(const QStringList& arguments, Streams streams) {
    return runMaintenance(arguments, streams, MaintenanceMode::Repair);
}

} // namespace tovik::cli
