#pragma once

#include "util/result.h"

#include <QString>

// The program's working folders: "DatosTemp" holds working tables for one run and starts empty,
// "Temp" holds working files; both go when the program ends.
namespace tovik {

// Makes the folder (0700, parents included) when missing, or empties it when it exists. A link
// in it is removed, never followed.
Result<void> createOrEmptyFolder(const QString& folder);

// Removes the folder with everything in it; a folder that does not exist is no failure.
Result<void> removeWorkingFolder(const QString& folder);

// Directorio_Datos_Temporales, created or emptied when the main window is created.
Result<void> prepareTemporaryDataFolder();

// "Temp" (removed when the main window closes) and "DatosTemp" (when it is destroyed).
Result<void> removeTemporaryFolder();
Result<void> removeTemporaryDataFolder();

} // namespace tovik
