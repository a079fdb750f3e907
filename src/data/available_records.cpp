/*
 * Deletes the records a grid or tree list shows for one function's table. After two confirmations
 * it opens a live select over the same filters and checks that it finds exactly the shown count.
 * It then removes the rows one by one, together with their blobs. The data set's after-delete
 * event is held during the loop and fires once at the end.
 */
#include "data/available_records.h"

#include "data/catalogue.h"
#include "data/maintenance.h"
#include "data/modulo_datos.h"
#include "data/progress.h"
#include "data/record_lifecycle.h"
#include "engine/query.h"
#include "util/busy_cursor.h"
#include "util/message_dialogs.h"

namespace tovik {

namespace {

const QString kCaption = QStringLiteral("Delete available records");
const QString kStepText = QStringLiteral("Deleting available records...");

// The where clause of the deleting query: the view's filter, and the data set's own filter.
QString whereOf(const engine::DataSet& dataSet, const QString& viewWhere) {
    QString where = viewWhere;
    // The data set's filter counts only while filtering is switched on; e.g. the view "pGrupo = 3"
    // and the filter "fPrueba" give "pGrupo = 3 and fPrueba".
    if (dataSet.filtered() && !dataSet.filter().isEmpty()) {
        if (!where.isEmpty())
            where += QStringLiteral(" and ");
        where += dataSet.filter();
    }
    return where.trimmed();
}

void deleteRecords(TFormModuloDatos& module, int functionNumber, engine::DataSet& dataSet,
                   const VisibleRecords& visible, ProgressScope& progress) {
    // The records go through a query of their own; the data set's after-delete event fires once,
    // however the deletion ends, so its owner reads the rows again.
    const engine::EventHold suspended =
        dataSet.holdEvents(engine::HeldEvent::AfterDelete, engine::OnRelease::FireAlways);
    const QString table = Nombre_Tabla_Funcion(functionNumber);
    QStringList lines{QStringLiteral("select * from ") + table};
    if (const QString where = whereOf(dataSet, visible.viewWhere); !where.isEmpty())
        lines.append(QStringLiteral("where ") + where);
    progress.step(kStepText, 0);
    engine::Query query(module.DbBds);
    query.requestLive = true;
    query.setSql(lines);
    const Result<void> opened = query.open();
    // The count check refuses a query whose rows differ from what the control shows, so a mismatch
    // deletes nothing.
    if (!opened || !query.isLive() || query.recordCount() != visible.count) {
        Mostrar_Aviso(QStringLiteral("Error"),
                      QStringLiteral("The following database cannot be modified: %1").arg(table),
                      MessageKind::Warning);
        return;
    }
    const int idField = query.fieldIndex(u"Id");
    // The loop never advances the row itself: each remove shrinks the query, and the loop stops
    // when no rows remain.
    query.moveTo(0);
    while (!query.isEmpty()) {
        progress.step(kStepText, 1);
        // The id is read before remove(), because the row's blobs are found by that number
        // afterwards.
        const qint64 id = query.valueAt(query.recNo(), idField).toLongLong();
        if (auto removed = query.remove(); !removed) {
            Mostrar_Aviso(QStringLiteral("Error"), removed.message(), MessageKind::Warning);
            // A failed removal stops the loop; rows already removed stay removed, and the held
            // after-delete event still fires when suspended goes out of scope.
            return;
        }
        Borrar_Blobs(module, functionNumber, id);
    }
    progress.setPosition(visible.count);
    // After the bar is set to the full count, a 1500 ms pause is taken through the UpgradePause
    // service.
    Service<UpgradePause>::get().wait(std::chrono::milliseconds(1500));
}

} // namespace

bool Borrar_Registros_Disponibles(TFormModuloDatos& module, int functionNumber,
                                  const VisibleRecords& visible,
                                  const std::function<void()>& repaint) {
    engine::DataSet* dataSet = module.DataSet_Funcion(functionNumber);
    if (!dataSet)
        return false;
    // The second confirmation is asked only when the first is accepted; refusing either one
    // returns false with nothing deleted.
    if (!Pedir_Confirmacion(kCaption,
                            QStringLiteral("The %1 available records are going to be deleted.\r\r"
                                           "Before performing this operation you should make a "
                                           "backup of your data.\r\rDo you want to delete the "
                                           "available records now?")
                                .arg(visible.count),
                            true) ||
        !Pedir_Confirmacion(kCaption,
                            QStringLiteral("DO YOU REALLY WANT TO DELETE THE %1 AVAILABLE RECORDS "
                                           "NOW?")
                                .arg(visible.count),
                            true))
        return false;
    // The caller can redraw the control after the dialogs close, before the busy cursor and
    // progress window appear.
    if (repaint)
        repaint();
    const BusyCursor busy;
    ProgressRequest request;
    request.caption = QStringLiteral("Deleting available records");
    request.info = QStringLiteral("Deletion of %1 records").arg(visible.count);
    request.icon = ProgressIcon::Delete;
    request.maximum = visible.count;
    ProgressScope progress(request);
    deleteRecords(module, functionNumber, *dataSet, visible, progress);
    // True means the user confirmed, even when the deletion was then refused or stopped partway.
    return true;
}

} // namespace tovik
