#pragma once

#include "engine/data_set.h"

#include <QString>

// What happens to every record of the data modules when it is posted or deleted: the
// bookkeeping stamps, the live twin's copy back into the browsing query, the questions and
// retries of lock and change conflicts, and the blob rows that follow their owner.
namespace tovik {

class TFormModuloDatos;

Result<void> BeforePost_Comun(TFormModuloDatos& module, engine::DataSet& dataSet);
engine::ErrorAction Rutina_EditError(TFormModuloDatos& module, engine::DataSet& dataSet,
                                     const Failure& error);
engine::ErrorAction Rutina_DeleteError(TFormModuloDatos& module, engine::DataSet& dataSet,
                                       const Failure& error);
// The last edit error was handled less than 6 seconds ago.
bool Ultimo_OnEditError_Reciente(const TFormModuloDatos& module);

void QryVivo_AfterPost(TFormModuloDatos& module, engine::DataSet& twin);
void QryVivo_BeforeDelete(TFormModuloDatos& module, engine::DataSet& twin);
void QryVivo_AfterDelete(TFormModuloDatos& module, engine::DataSet& twin);

// Deletes the blob rows of a record (every record of the function with id 0). An orphan row
// left behind by a failure does no harm, so failures are not reported.
void Borrar_Blobs(TFormModuloDatos& module, int functionNumber, qint64 id);

// Copies the blob rows of a record to its copy; nothing when the new Id is not above 0.
Result<void> Duplicar_Blobs(TFormModuloDatos& module, int functionNumber, qint64 sourceId,
                            qint64 newId);

// The Id of the record of the function just saved by this user under the name (any name when
// empty) within five seconds of the time; the newest one when several match; 0 when none.
qint64 Localizar_Registro_Grabado(TFormModuloDatos& module, int functionNumber, const QString& name,
                                  const QDateTime& time);

// Installs the record-life events on a data set of the modules.
void installRecordEvents(TFormModuloDatos& module, engine::DataSet& dataSet);

} // namespace tovik
