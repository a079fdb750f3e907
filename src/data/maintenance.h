#pragma once

#include "data/table_operations.h"
#include "data/table_rewrite.h"
#include "util/result.h"

#include <QString>
#include <array>
#include <chrono>
#include <functional>

// Care of the database folder: compressing and repairing every table with the permanent tables
// closed, and the two upgrades run at start-up and after a restore (table format, then the
// data structure the program expects).
namespace tovik {

class TFormModuloDatos;

enum class MaintenanceMode { Compress = 1, Repair = 2 };

// "compression" or "repairing", the word the messages of each mode use.
QString maintenanceWord(MaintenanceMode maintenanceMode);

// The question asked before starting ("No" by default); true to go on.
bool confirmMaintenance(MaintenanceMode maintenanceMode);

// Every password a table of the folder may be encrypted with: the program password's table form
// (when one is set), then the built-in ones.
TableKeys allTableKeys();
// The same passwords, the one the table is normally encrypted with first: a damaged first page
// and a wrong password look alike to a repair, so the right one must come first.
TableKeys keysForTable(const QString& programTableName);

// Closes the module windows and the permanent tables, compresses
// or repairs every "*.dat" table of the database folder with progress, tells of the success, and
// reopens the tables, also after a failure. True when every table was processed and the tables
// opened again. A table that fails has been reported and stops the whole.
// The new file of every table is built and checked aside first, and all of them are put in place
// as one step (TableRewrite): a failure or a cancel before that step leaves every table as it was
// (and keeps no copy of a damaged table that was not replaced), a process killed before it leaves
// the tables as they were too, and one killed during it is completed by the next start.
// stepHook: see RewriteStepHook (for tests).
bool maintainDatabases(TFormModuloDatos& dataModule, MaintenanceMode maintenanceMode,
                       const RewriteStepHook& stepHook = {});

// The pause that lets the upgrade window be read after a successful upgrade; tests replace it.
class UpgradePause {
public:
    virtual ~UpgradePause() = default;
    virtual void wait(std::chrono::milliseconds duration) = 0;
    static UpgradePause& fallback();
};

// Makes a backup before an upgrade; run when the user agrees.
using BackupCallback = std::function<void()>;

// The table format text the engine writes now.
inline const QString kCurrentFormatVersion = QStringLiteral("4.00");
// The locale every table is converted to: the engine's default one.
QString defaultTableLocale();

// The user major version this program expects of each table index (Nombre_Tabla_Indice).
inline constexpr int kTableIndexCount = 15;
inline constexpr std::array<int, kTableIndexCount> kExpectedVersions = {1, 1, 1, 1, 1, 1, 1, 1,
                                                                        1, 1, 1, 1, 1, 1, 1};

// Upgrades the "BD*.DAT" tables of the folder whose format is older than the current one and
// converts every table to the system locale when the first one has another. True when a table
// was upgraded; a failure of the first table is handed back, later ones are ignored (the engine
// reports them when the table is opened).
Result<bool> Actualizar_Version_Bases_Datos(const QString& folder, bool interactive,
                                            const BackupCallback& backup = {});

// The format upgrade, then the data structure: a main table whose user version is below the
// expected one is altered to it. Before that the folder's files are copied aside; when a table
// fails they are copied back, and the copy aside is deleted only once the copy back has been
// verified. Errors go to the error log and, with showErrors, to the user. True when no table
// failed.
bool Actualizar_Estructura_Bases_Datos(const QString& folder, bool interactive, bool showErrors,
                                       const BackupCallback& backup = {});

} // namespace tovik
