#pragma once

#include "util/result.h"

#include <QString>
#include <QStringList>

// Putting restored tables into the database folder as one step. A restore unpacks into a
// staging folder inside the database folder; the swap then moves each current table aside into
// a safety folder and the staged one into its place, under a journal written before the first
// move. Until the journal is removed the old tables can always be put back: by the swap itself
// when a move fails, and by Recuperar_Restauracion_Interrumpida when the process ended half-way.
namespace tovik {

// The hidden work folder of a restore inside the database folder, and its parts.
QString Carpeta_Trabajo_Restauracion(const QString& databaseFolder);
QString Carpeta_Preparacion_Restauracion(const QString& databaseFolder);
QString Carpeta_Seguridad_Restauracion(const QString& databaseFolder);
QString Diario_Restauracion(const QString& databaseFolder);

// Creates an empty staging folder (removing what an earlier restore left).
Result<QString> Preparar_Carpeta_Restauracion(const QString& databaseFolder);

// One move of the swap: the staged file `name`, and whether the folder held a file of that name.
struct TableSwap {
    QString name;
    bool existed = false;
};

// What the swap of the staged files will do, in order.
QList<TableSwap> Plan_Intercambio(const QString& databaseFolder);

// Writes the journal of the plan (whole or not at all). Exposed for tests, which stop a swap
// half-way to check the recovery.
Result<void> Escribir_Diario_Restauracion(const QString& databaseFolder,
                                          const QList<TableSwap>& plan);

// Moves the staged tables into the database folder. Every table concerned is held exclusively
// meanwhile, so nobody reads a table while it is replaced. On failure the previous tables are put
// back and the failure says what went wrong; on success the work folder is removed.
Result<void> Intercambiar_Tablas_Restauradas(const QString& databaseFolder);

// Puts back the tables of a swap that did not finish (the journal is still there) and removes
// the work folder of a restore that ended before its swap. Safe to call at any time; true when
// nothing was left or everything was put back.
Result<void> Recuperar_Restauracion_Interrumpida(const QString& databaseFolder);

// Removes the work folder (after a restore that was given up before its swap).
void Borrar_Carpeta_Restauracion(const QString& databaseFolder);

} // namespace tovik
