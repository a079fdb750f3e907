#include "cli/cli_database.h"

#include "backup/restore_swap.h"
#include "cli/collected_dialogs.h"
#include "data/catalogue.h"
#include "data/database_unlock.h"
#include "data/key_upgrade.h"
#include "data/table_rewrite.h"
#include "engine/engine_codes.h"
#include "options/options_store.h"
#include "security/builtin_values.h"
#include "security/program_password.h"
#include "security/table_keys.h"
#include "util/program_folders.h"
#include "util/system_services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <vector>

namespace tovik::cli {

namespace {

// A damaged table is mended by a repair; the sentence says so.
Failure withRepairHint(const Failure& damaged) {
    const QString hint = damaged.message.endsWith(QLatin1Char('.'))
                             ? QStringLiteral(" Run tovik-cli repair.")
                             : QStringLiteral("; run tovik-cli repair.");
    return Failure{damaged.message + hint, damaged.code};
}

} // namespace

CliDatabase::CliDatabase(const Streams& streams)
    : m_entry(streams.passwordFromStdin)
    , m_entryScope(m_entry)
    , m_module(std::make_unique<TFormModuloDatos>()) {}

CliDatabase::~CliDatabase() {
    m_module.reset();
}

Result<void> CliDatabase::open() {
    // A change of the data that ended half-way is completed or undone before the options and
    // the tables are read.
    if (auto recovered = recoverInterruptedRewrite(Directorio_Bases_Datos(), Ruta_Opciones());
        !recovered)
        return recovered;
    bool upgraded = false;
    bool obsolete = false;
    if (auto read = Leer_Opciones(upgraded, obsolete); !read)
        return read;
    if (obsolete)
        return fail(QStringLiteral("The options were written by a later version of the program; "
                                   "run version %1 or later.")
                        .arg(Version_Programa().left(4)));
    if (!QFileInfo(Directorio_Bases_Datos()).isDir())
        return fail(QStringLiteral("There is no database folder %1. Run tovik-cli init first.")
                        .arg(Directorio_Bases_Datos()),
                    engine::kFolderError);
    if (auto recovered = recoverInterruptedRestore(Directorio_Bases_Datos()); !recovered)
        return recovered;
    if (Result<void> unlocked = unlockDatabases(*m_module); !unlocked) {
        if (unlocked.failure().code == engine::kDamagedTable)
            return withRepairHint(unlocked.failure());
        return unlocked;
    }
    // The program password given to open the data is an accepted access to the confidential
    // fields: a command asks again only once the minutes of that rule have passed.
    if (!m_module->startupUnlock().typedTableForm().isEmpty())
        resetFieldAccess(currentDateTime());
    // Tables of an older release are still keyed with the passwords themselves.
    if (auto upgraded = upgradeDatabaseKeys(*m_module); !upgraded)
        return upgraded.failure();
    if (!openPermanentTables())
        return fail(QStringLiteral("The tables of %1 could not be opened; run tovik-cli repair "
                                   "to mend them.")
                        .arg(Directorio_Bases_Datos()),
                    engine::kDamagedTable);
    return {};
}

bool CliDatabase::openPermanentTables() {
    // The module offers to repair tables that do not open, which only the desktop program can
    // do on the spot: here the question is declined unasked and the failure says what to run.
    CollectedDialogs declined;
    const ScopedService<DialogService> scope(declined);
    return m_module->Abrir_Bases_Datos_Permanentes(true);
}

int exitCodeFor(const Failure& failure) {
    if (failure.code == kRefusedInput)
        return ExitUsage;
    return failure.code == engine::kWrongPassword ? ExitWrongPassword : ExitFailure;
}

int report(Streams streams, const QString& command, const Failure& failure) {
    // A table found damaged while a command works says what mends it, as at the open.
    const bool hinted = failure.code != engine::kDamagedTable ||
                        failure.message.contains(QLatin1String("tovik-cli repair"));
    QString message = hinted ? failure.message : withRepairHint(failure).message;
    message.replace(QLatin1Char('\r'), QLatin1Char(' '));
    streams.err << "tovik-cli " << command << ": " << message;
    if (failure.code > 0)
        streams.err << " (error " << failure.code << ")";
    streams.err << Qt::endl;
    return exitCodeFor(failure);
}

} // namespace tovik::cli
