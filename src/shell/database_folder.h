#pragma once

#include <QString>

// The database folder: whether it holds tables, and filling it from the initial database that
// ships with the program.
namespace tovik {

// The initial "Datos" folder: beside the executable, or in the installed share folder.
QString initialDataFolder();

// The marker file that counts as holding databases: the program's name with ".pak".
QString pakMarkerName();

bool Hay_Bases_Datos(const QString& folder);
bool Comprobar_Bases_Datos();
// Copies the initial folder into the database folder, never overwriting an existing file;
// without complete the ".pak" marker is left out.
bool Copiar_Datos_Iniciales(bool complete);
bool Mismo_Numero_Bases();
// The database folder holds tables, copied from the initial database when it held none.
bool Preparar_Bases_Datos();

} // namespace tovik
