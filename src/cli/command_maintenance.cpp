#include "cli/command_maintenance.h"

#include "cli/cli_database.h"
#include "cli/collected_dialogs.h"
#include "data/maintenance.h"
#include "engine/engine_codes.h"

#include <QCommandLineParser>

namespace tovik::cli {

namespace {

int runMaintenance(const QStringList& arguments, Streams streams, ModoMantenimiento modo) {
    const char* name = modo == ModoMantenimiento::Comprimir ? "compact" : "repair";
    QCommandLineParser parser;
    parser.setApplicationDescription(
        modo == ModoMantenimiento::Comprimir
            ? QStringLiteral("Compresses every table of the database folder, releasing the space "
                             "left by deleted records.")
            : QStringLiteral("Checks every table of the database folder and rebuilds the "
                             "damaged ones with every record that can still be read."));
    parser.addHelpOption();
    if (!parser.parse(arguments)) {
        streams.err << "tovik-cli " << name << ": " << parser.errorText() << Qt::endl;
        return ExitUsage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        streams.out << parser.helpText().replace(arguments.first(),
                                                 QStringLiteral("tovik-cli ") + name);
        return ExitOk;
    }
    if (!parser.positionalArguments().isEmpty()) {
        streams.err << "tovik-cli " << name << ": takes no arguments." << Qt::endl;
        return ExitUsage;
    }

    CollectedDialogs dialogs;
    const ScopedService<DialogService> dialogScope(dialogs);
    CliDatabase program(streams);
    if (auto opened = program.open(); !opened) {
        // A repair is what mends tables that do not open; a wrong password or a missing folder
        // stops either action.
        const bool repairable = modo == ModoMantenimiento::Reparar &&
                                opened.failure().code != engine::kWrongPassword &&
                                opened.failure().code != engine::kFolderError;
        if (!repairable)
            return report(streams, QString::fromLatin1(name), opened.failure());
        dialogs.errors.clear();
    }
    if (!Mantener_Bases_Datos(program.module(), modo)) {
        const QString why =
            dialogs.errors.isEmpty()
                ? QStringLiteral("The data %1 has not finished.").arg(Palabra_Mantenimiento(modo))
                : dialogs.errors.first();
        return report(streams, QString::fromLatin1(name), fail(why));
    }
    streams.out << (dialogs.notices.isEmpty() ? QStringLiteral("Done.") : dialogs.notices.last())
                << "." << Qt::endl;
    return ExitOk;
}

} // namespace

int runCompact(const QStringList& arguments, Streams streams) {
    return runMaintenance(arguments, streams, ModoMantenimiento::Comprimir);
}

int runRepair(const QStringList& arguments, Streams streams) {
    return runMaintenance(arguments, streams, ModoMantenimiento::Reparar);
}

} // namespace tovik::cli
