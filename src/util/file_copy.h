#pragma once

#include "util/result.h"

#include <QString>

// Copies and deletions that report what really happened. A file copy is written to a temporary
// file beside the target and renamed over it only when complete, so a failed copy never leaves
// a partial target and never damages an existing one.
namespace tovik {

// Copies one file's contents, permissions and modification time; the target's folder must
// exist. Refuses to copy a file onto itself.
Result<void> copyFileSafely(const QString& source, const QString& target);

// False when the two texts are equal ignoring letter case. When the target exists and ask is
// set, the user is asked whether to overwrite it ("No" returns false). Otherwise copies,
// overwriting, under the busy cursor; true only when the copy succeeded.
bool Copiar_Fichero(const QString& source, const QString& target, bool ask);

// Copies the plain files matching Combinar_Ruta(folder, pattern) into the destination folder
// (created when missing), overwriting. True when every file was copied (and when none matched).
bool Copiar_Ficheros(const QString& folder, const QString& pattern,
                     const QString& destinationFolder);

// Copies the entries of the source folder that match the mask, with their sub-folders, into the
// target folder, creating it with its parents. Existing target files are kept unless overwrite
// is set. Entries whose names match one of the ";"-separated exclusion masks (letter case
// ignored) are skipped at every level. Copying a folder onto itself returns true at once. On
// failure the user is told which folder pair failed (once per level) and false is returned.
bool Copiar_Carpeta(const QString& source, const QString& target,
                    const QString& mask = QStringLiteral("*.*"), bool overwrite = true,
                    const QString& exclusions = QString());

// Deletes, permanently, the files (hidden ones included, no folders) matching
// Combinar_Ruta(folder, pattern). True when every one was deleted (and when none matched).
bool Borrar_Ficheros(const QString& folder, const QString& pattern);

} // namespace tovik
