#pragma once

#include "util/result.h"

#include <QString>
#include <functional>

// The database folder: whether it holds tables, and filling it from the initial database that
// ships with the program.
namespace tovik {

// The initial "Datos" folder: beside the executable, or in the installed share folder.
QString initialDataFolder();

// The marker file that counts as holding databases: the program's name with ".pak".
QString pakMarkerName();

bool Hay_Bases_Datos(const QString& folder);
bool Comprobar_Bases_Datos();

// Copies the source tree into the target, sub-folders included, never overwriting a file that
// exists. Every file made is 0600 and every folder 0700. complete: a first copy, whole or not at
// all; a file that fails undoes it (the files and folders this copy made are removed) and the
// failure names the file. Otherwise the ".pak" marker is left out, every file is tried and the
// failure names the files still missing. Copying a folder onto itself succeeds at once.
Result<void> copyInitialData(const QString& source, const QString& target, bool complete);

// copyInitialData from initialDataFolder() into Directorio_Bases_Datos(); a failure is shown and
// logged.
bool Copiar_Datos_Iniciales(bool complete);
bool Mismo_Numero_Bases();

// The data module's reopen on the database folder, run once the initial tables were copied.
using ReopenDatabase = std::function<Result<void>()>;

// The database folder holds tables, copied from the initial database when it held none (then
// checked, and the database reopened on them).
bool Preparar_Bases_Datos(const ReopenDatabase& reopen = {});

} // namespace tovik
