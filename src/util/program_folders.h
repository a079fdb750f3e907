#pragma once

#include <QString>
#include <QStringList>

// Where the program finds its own files and keeps the user's. The data folder is chosen once at
// start and kept for the whole run; every other folder derives from it or from the executable.
namespace tovik {

// Every file name derived from the executable's name derives from this one, in the desktop
// program and the command line alike, so both share one options file and one error log.
inline constexpr char kExecutableBaseName[] = "tovik-passwords";

QString Nombre_Ejecutable(bool withExtension);

// The executable's name with its extension replaced by the suffix, lower-cased (accented
// capitals included) and its first letter made a capital: "Tovik-passwords.opc".
QString programFileName(const QString& suffix);

QString Directorio_Programa();
void setDirectorioPrograma(const QString& folder); // tests and installed layouts

// Chooses the data folder: beside the executable with the ".pt" marker, on a removable drive or
// with the first argument "local"; otherwise the per-user application-data folder.
QString Elegir_Directorio_Datos(const QStringList& arguments);
QString userApplicationDataFolder();

QString Directorio_Datos_Programa();
void setDirectorioDatosPrograma(const QString& folder);

QString Directorio_Bases_Datos();
QString Directorio_Temporal();
QString Directorio_Datos_Temporales();
QString Directorio_Recursos_Compartidos();
QString Directorio_Iconos();
QString Directorio_Skins();

} // namespace tovik
