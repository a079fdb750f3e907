#include "shell/startup.h"

#include "data/database_unlock.h"
#include "data/key_upgrade.h"
#include "data/modulo_datos.h"
#include "engine/engine_codes.h"
#include "errors/error_reporter.h"
#include "grids/config_store.h"
#include "options/options_store.h"
#include "security/builtin_values.h"
#include "util/message_dialogs.h"

namespace tovik {

QString obsoleteVersionText() {
    return QStringLiteral("Warning: you are running an obsolete version of the program.\r\rTo "
                          "maintain the data integrity you must run version %1 or later.")
        .arg(Version_Programa().left(4));
}

void showObsoleteVersionWarning() {
    Mostrar_Aviso(Titulo_Programa(), obsoleteVersionText(), MessageKind::Warning);
}

bool isFirstStart() {
    return optionsRecord().get(opt::iNumArranques) == 1;
}

void resetGridLayoutsOnFirstStart(engine::Database& database) {
    if (!isFirstStart())
        return;
    // The store writes its own failure to the error log; the start goes on either way.
    (void)grids::ConfigStore(database).Vaciar_BdConfig_NoUsuario(0);
}

bool openCheck(TFormModuloDatos& module) {
    Result<void> unlocked = unlockDatabases(module);
    // A damaged main table is not a question of passwords: the repair is offered at once; a
    // repair that fails has told why.
    if (!unlocked && unlocked.failure().code == engine::kDamagedTable) {
        QString damage = unlocked.message();
        if (!damage.endsWith(QLatin1Char('.')))
            damage += QLatin1Char('.');
        const bool repair = Pedir_Confirmacion(
            QString(), damage + QStringLiteral("\r\rDo you want to repair the databases now?"),
            false, 0, ButtonSet::YesNo, MessageKind::Error);
        if (!repair || !module.repairDatabases || !module.repairDatabases())
            return false;
        unlocked = unlockDatabases(module);
    }
    if (!unlocked) {
        if (unlocked.failure().code != engine::kWrongPassword)
            reportFailure(unlocked.failure(), QStringLiteral("The databases could not be opened."));
        return false;
    }
    // Tables of an older release are still keyed with the passwords themselves.
    if (auto upgraded = upgradeDatabaseKeys(module); !upgraded)
        reportFailure(upgraded.failure(),
                      QStringLiteral("The keys of the tables could not be upgraded."));
    return true;
}

} // namespace tovik
