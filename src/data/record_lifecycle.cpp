/*
 * Keeps the module's records stamped and in step with one another. BeforePost_Comun stamps dates,
 * users and flags before each post and notes which record the live twin is about to post. The
 * error routines turn lock and conflict failures into a retry or an abort, and the QryVivo hooks
 * copy the twin's posted or deleted record into QryPpal. IdRegistroASincronizar is the state they
 * share: BeforePost_Comun or QryVivo_BeforeDelete sets it, and the matching after-hook uses it and
 * resets it to -1. The blob helpers delete or duplicate a record's rows in the blob store, and
 * installRecordEvents wires the first three routines into a data set.
 */
#include "data/record_lifecycle.h"

#include "data/catalogue.h"
#include "data/data_set_state.h"
#include "data/live_twins.h"
#include "data/modulo_datos.h"
#include "data/sql_text.h"
#include "engine/engine_codes.h"
#include "engine/query.h"
#include "engine/sql_dialect.h"
#include "errors/error_log.h"
#include "errors/error_reporter.h"
#include "util/dates.h"
#include "util/message_dialogs.h"
#include "util/system_services.h"

#include <cmath>

namespace tovik {

namespace {

using engine::ErrorAction;

bool inserting(const engine::DataSet& dataSet) {
    return dataSet.state() == engine::DataSetState::Insert;
}

// A data set without the field counts as stamped, so tables without a given column post without
// error.
Result<void> stamp(engine::DataSet& dataSet, const char* field, const QVariant& value) {
    if (!dataSet.hasField(QString::fromLatin1(field)))
        return {};
    return dataSet.setValue(QString::fromLatin1(field), value);
}

bool askRetry(const QString& text) {
    return Pedir_Confirmacion(QString(), text, false, 0, ButtonSet::YesNo,
                              MessageKind::Confirmation);
}

const QString kLockedRecord = QStringLiteral(
    "The record you are trying to modify is locked by another user.\r\rDo you want to retry "
    "the operation?");
const QString kLockedTable = QStringLiteral(
    "The database you are trying to access is locked by another user.\r\rDo you want to retry "
    "the operation?");
const QString kDeletedByOther =
    QStringLiteral("The record you are trying to reach has been deleted by another user.");

// Lock conflicts ask whether to try again; anything else is for the caller.
std::optional<ErrorAction> lockConflict(const Failure& error) {
    if (error.code == engine::kRecordLocked)
        return askRetry(kLockedRecord) ? ErrorAction::Retry : ErrorAction::Abort;
    if (error.code == engine::kTableLocked)
        return askRetry(kLockedTable) ? ErrorAction::Retry : ErrorAction::Abort;
    return std::nullopt;
}

// Sends the message to the error log with an empty title and code 0, instead of reporting it as a
// failure.
void logOnly(const QString& message) {
    appendToErrorLogAsking(errorLogBytes(errorLogEntry(QString(), message, 0)));
}

} // namespace

// The stamps run inside an immediately invoked lambda, so the first failing step ends the
// remaining steps and its failure is collected in a single Result.
Result<void> BeforePost_Comun(TFormModuloDatos& module, engine::DataSet& dataSet) {
    const Result<void> stamped = [&]() -> Result<void> {
        // One value without milliseconds serves every stamp of this post. QryVivo_AfterPost
        // compares the twin's stored FechaModif with dFechaRegistroASincronizar, so both must be
        // this same value.
        const QDateTime now = Ahora_Sin_Milisegundos();
        if (inserting(dataSet)) {
            if (auto r = stamp(dataSet, "FechaCreacion", now); !r)
                return r;
        }
        if (dataSet.hasField(u"FechaModif")) {
            if (auto r = dataSet.setValue(u"FechaModif", now); !r)
                return r;
            // Only a live query records the record to synchronise. An Id below 1 is stored as -1,
            // and QryVivo_AfterPost then takes the Id from the twin when the stamps match.
            if (dynamic_cast<engine::Query*>(&dataSet) && dataSet.isLive()) {
                const qint64 id = dataSet.value(u"Id").toLongLong();
                module.IdRegistroASincronizar = id >= 1 ? id : -1;
                module.dFechaRegistroASincronizar = now;
            }
        }
        // When the logon name is empty, the user fields keep whatever they already hold.
        const QString user = Service<HostInfo>::get().userName().trimmed();
        if (!user.isEmpty()) {
            if (inserting(dataSet)) {
                if (auto r = stamp(dataSet, "sCreadoPor", user); !r)
                    return r;
            }
            if (auto r = stamp(dataSet, "sModificadoPor", user); !r)
                return r;
        }
        // fHojaCalc says whether the blob store holds a spreadsheet blob for this function and
        // record Id. Appended copies skip this check and get fPrueba cleared instead.
        if (!dataSet.copyOnAppend && dataSet.hasField(u"fHojaCalc")) {
            const bool hasSheet =
                module.TblBlobs.isOpen() &&
                module.TblBlobs.locate(
                    QStringLiteral("TipoBlob;pFuncion;pRegistro"),
                    {kBlobSpreadsheet, module.Funcion_DataSet(&dataSet), dataSet.value(u"Id")},
                    {true, false});
            if (auto r = dataSet.setValue(u"fHojaCalc", hasSheet); !r)
                return r;
        }
        if (dataSet.copyOnAppend)
            return stamp(dataSet, "fPrueba", false);
        return {};
    }();
    // The stamps never stop a post: a failure is only written to the error log.
    if (!stamped)
        logOnly(QStringLiteral("Error en BeforePost_Comun\r") + stamped.message());
    return {};
}

// Elapsed seconds are rounded before comparing. For example, 5.4 s rounds to 5 and counts as
// recent, while 5.5 s rounds to 6 and does not.
bool Ultimo_OnEditError_Reciente(const TFormModuloDatos& module) {
    const qint64 ms = module.dUltimoEditError.msecsTo(currentDateTime());
    return std::llround(ms / 1000.0) < 6;
}

// The default action is Abort. dUltimoEditError is set after every error of any kind, so any error
// in the last few seconds makes the next changed-or-deleted conflict ask first.
ErrorAction Rutina_EditError(TFormModuloDatos& module, engine::DataSet& dataSet,
                             const Failure& error) {
    ErrorAction action = ErrorAction::Abort;
    if (const auto conflict = lockConflict(error)) {
        action = *conflict;
    } else if (error.code == engine::kRecordChangedOrDeleted) {
        // The first conflict is settled quietly by reading the record again; a second one
        // within a few seconds asks first.
        const bool ask = Ultimo_OnEditError_Reciente(module);
        if (!ask || askRetry(QStringLiteral("The record has been modified or deleted by other "
                                            "user.\r\rDo you want to retry the operation?"))) {
            const QVariant id = dataSet.value(u"Id");
            // If the refresh fails, the action is still Retry. If the record shows a different Id
            // after the refresh, the original one is gone, so the user is warned and the action
            // stays Abort.
            if (!dataSet.refresh()) {
                action = ErrorAction::Retry;
            } else if (dataSet.value(u"Id") != id) {
                Mostrar_Aviso(QString(), kDeletedByOther, MessageKind::Warning);
            } else {
                action = ErrorAction::Retry;
            }
        }
    } else {
        reportFailure(error, QStringLiteral("An error occurred editing a record."));
    }
    module.dUltimoEditError = currentDateTime();
    return action;
}

// A changed-or-deleted conflict on delete never retries. The refresh only chooses the warning: the
// same Id means the record was modified, a different Id means it was deleted, and a failed refresh
// gives the text naming both.
ErrorAction Rutina_DeleteError(TFormModuloDatos& module, engine::DataSet& dataSet,
                               const Failure& error) {
    ErrorAction action = ErrorAction::Abort;
    if (const auto conflict = lockConflict(error)) {
        action = *conflict;
    } else if (error.code == engine::kRecordChangedOrDeleted) {
        const QVariant id = dataSet.value(u"Id");
        QString text;
        if (!dataSet.refresh())
            text = QStringLiteral("The record has been modified or deleted by other user.");
        else if (dataSet.value(u"Id") == id)
            text = QStringLiteral("The record has been modified by other user.");
        else
            text = kDeletedByOther;
        Mostrar_Aviso(QString(), text, MessageKind::Warning);
    } else {
        reportFailure(error, QStringLiteral("An error occurred deleting a record."));
    }
    module.dUltimoDeleteError = currentDateTime();
    return action;
}

// When the twin's FechaModif equals the stamp set in BeforePost_Comun, the twin's own Id is used,
// which covers new records stored as -1. Otherwise the Id noted before the post is used. The noted
// Id is reset even when QryPpal is closed, so it never carries over to the next post.
void QryVivo_AfterPost(TFormModuloDatos& module, engine::DataSet& twin) {
    if (module.QryPpal.isOpen()) {
        const bool sameStamp =
            twin.value(u"FechaModif").toDateTime() == module.dFechaRegistroASincronizar;
        const qint64 id =
            sameStamp ? twin.value(u"Id").toLongLong() : module.IdRegistroASincronizar;
        if (id != -1) {
            if (auto copied = Replicar_Registro_Queries_Similares(twin, module.QryPpal,
                                                                  QStringLiteral("Id"), id);
                !copied)
                reportFailure(copied.failure(),
                              QStringLiteral("The following error occurred writing to the "
                                             "database:"));
        }
    }
    module.IdRegistroASincronizar = -1;
}

// The Id is captured before the delete so that QryVivo_AfterDelete can name the deleted row when
// it replicates into QryPpal.
void QryVivo_BeforeDelete(TFormModuloDatos& module, engine::DataSet& twin) {
    module.IdRegistroASincronizar = twin.value(u"Id").toLongLong();
}

void QryVivo_AfterDelete(TFormModuloDatos& module, engine::DataSet& twin) {
    // -1 means no QryVivo_BeforeDelete has run since the last reset, so nothing is replicated.
    if (module.IdRegistroASincronizar == -1) {
        Mostrar_Aviso(QString(),
                      QStringLiteral("The following error occurred writing to the database:\r\r%1")
                          .arg(QStringLiteral("IdRegistroASincronizar = -1")),
                      MessageKind::Warning);
        return;
    }
    if (auto copied = Replicar_Registro_Queries_Similares(
            twin, module.QryPpal, QStringLiteral("Id"), module.IdRegistroASincronizar);
        !copied)
        reportFailure(copied.failure(),
                      QStringLiteral("The following error occurred writing to the database:"));
    module.IdRegistroASincronizar = -1;
}

// An id of 0 deletes every blob of the function, and any other id deletes only that record's
// blobs. Failures are ignored. An open TblBlobs is refreshed so it stops showing the deleted rows.
void Borrar_Blobs(TFormModuloDatos& module, int functionNumber, qint64 id) {
    engine::Query query(module.DbBds);
    if (id == 0)
        query.setSql(
            QStringLiteral("delete from %1 where pFuncion = %2").arg(kBdBlobs).arg(functionNumber));
    else
        query.setSql(QStringLiteral("delete from %1 where pFuncion = %2 and pRegistro = %3")
                         .arg(kBdBlobs)
                         .arg(functionNumber)
                         .arg(id));
    query.execSql().ok();
    if (module.TblBlobs.isOpen())
        module.TblBlobs.refresh().ok();
}

// Copies each blob row of sourceId into a new row whose pRegistro is newId. For example, blob rows
// 7 and 9 of the source become two new rows. A newId of 0 or below does nothing.
Result<void> Duplicar_Blobs(TFormModuloDatos& module, int functionNumber, qint64 sourceId,
                            qint64 newId) {
    if (newId <= 0)
        return {};
    engine::Table& blobs = module.TblBlobs;
    trParamBd saved;
    Guardar_Estado_DataSet(blobs, saved);
    // restore runs on every exit, putting TblBlobs back to its saved filter and state with
    // copyOnAppend off.
    const auto restore = [&] {
        blobs.copyOnAppend = false;
        Restaurar_Estado_DataSet(blobs, saved).ok();
    };
    blobs.close();
    blobs.setFilter(
        QStringLiteral("pFuncion = %1 and pRegistro = %2").arg(functionNumber).arg(sourceId));
    blobs.setFiltered(true);
    if (auto opened = blobs.open(); !opened) {
        restore();
        return opened;
    }
    // The rows to copy are taken first: the copies join the rows as they are posted.
    QList<qint64> sources;
    for (int row = 0; row < blobs.recordCount(); ++row)
        sources.append(blobs.valueAt(row, blobs.fieldIndex(u"Id")).toLongLong());
    // copyOnAppend marks the appended rows as copies. In BeforePost_Comun this skips the fHojaCalc
    // check and clears fPrueba.
    blobs.copyOnAppend = true;
    for (const qint64 id : sources) {
        Result<void> copied = blobs.locate(QStringLiteral("Id"), {id})
                                  ? blobs.append()
                                  : Result<void>(fail(QStringLiteral("A blob row disappeared.")));
        if (copied)
            copied = blobs.setValue(u"pRegistro", newId);
        if (copied)
            copied = blobs.post();
        // On failure, the pending append is cancelled and the table restored. Copies already
        // posted stay in place.
        if (!copied) {
            blobs.cancel();
            restore();
            return copied;
        }
    }
    restore();
    return {};
}

// Returns the highest Id that this logon user saved in the function's table within five seconds of
// time, optionally requiring the name field to match. It returns 0 after a warning when the query
// fails or finds nothing.
qint64 Localizar_Registro_Grabado(TFormModuloDatos& module, int functionNumber, const QString& name,
                                  const QDateTime& time) {
    QDateTime t0 = time;
    // Dropping milliseconds matches how the stamps are stored. For example, 10:15:30.700 gives a
    // window from 10:15:30 to 10:15:35.
    t0.setTime(QTime(time.time().hour(), time.time().minute(), time.time().second()));
    const QDateTime t1 = t0.addSecs(5);
    // Compared as stored: the logon name is kept cut to the field's 15 characters.
    const QString user = Service<HostInfo>::get().userName().trimmed().left(15);
    const QString period = QStringLiteral("(FechaModif >= '%1') and (FechaModif <= '%2') and "
                                          "(sModificadoPor = %3)")
                               .arg(Fecha_Hora_SQL(t0), Fecha_Hora_SQL(t1), engine::sqlQuote(user));
    engine::Query query(module.DbBds);
    // The Ids are selected into the in-memory table BdAux, and the query then reads them back from
    // there.
    QStringList lines{QStringLiteral("select Id into \"\\memory\\BdAux\" from ") +
                      Nombre_Tabla_Funcion(functionNumber)};
    if (name.isEmpty())
        lines.append(QStringLiteral("where ") + period);
    else
        lines.append(QStringLiteral("where (%1 = %2) and %3")
                         .arg(TFormModuloDatos::Campo_Nombre(functionNumber),
                              engine::sqlQuote(name), period));
    query.setSql(lines);
    if (!query.open()) {
        Mostrar_Aviso(QString(), kDeletedByOther, MessageKind::Warning);
        return 0;
    }
    qint64 newest = 0;
    for (int row = 0; row < query.recordCount(); ++row)
        newest = std::max(newest, query.valueAt(row, query.fieldIndex(u"Id")).toLongLong());
    if (newest == 0)
        Mostrar_Aviso(QString(), QStringLiteral("Record not found"), MessageKind::Warning);
    return newest;
}

// Each lambda keeps a reference to module, so the module must outlive the data set.
void installRecordEvents(TFormModuloDatos& module, engine::DataSet& dataSet) {
    dataSet.beforePost = [&module](engine::DataSet& d) { return BeforePost_Comun(module, d); };
    dataSet.onEditError = [&module](engine::DataSet& d, const Failure& e) {
        return Rutina_EditError(module, d, e);
    };
    dataSet.onDeleteError = [&module](engine::DataSet& d, const Failure& e) {
        return Rutina_DeleteError(module, d, e);
    };
}

} // namespace tovik
