/*
 * Pairs each browsing data set with its live twin by name and copies single-record changes between
 * them. Twins are looked up case-insensitively among the data sets of the same database.
 * Preparar_Queries_Vivo gives each twin its source's SQL, labels and error and before-post
 * handlers. Replicar_Registro_Queries_Similares then brings one posted or deleted record into the
 * other set, either by a keyed refresh or by reloading that row, with after-scroll held.
 */
#include "data/live_twins.h"

#include "data/data_set_state.h"
#include "engine/database.h"
#include "engine/query.h"
#include "util/busy_cursor.h"
#include "util/message_dialogs.h"

namespace tovik {

namespace {

const QString kLiveSuffix = QStringLiteral("Vivo");

// With duplicate names, the first match in the module's order wins; an empty name never matches.
engine::DataSet* named(const QList<engine::DataSet*>& module, const QString& name) {
    if (name.isEmpty())
        return nullptr;
    for (engine::DataSet* dataSet : module) {
        if (dataSet->objectName.compare(name, Qt::CaseInsensitive) == 0)
            return dataSet;
    }
    return nullptr;
}

QList<engine::DataSet*> moduleOf(const engine::DataSet& dataSet) {
    // A data set with no database has an empty module, so every lookup through it returns null.
    return dataSet.database() ? dataSet.database()->dataSets() : QList<engine::DataSet*>();
}

bool sourceHasKey(engine::DataSet& source, const QString& keyField, qint64 key) {
    if (!source.isOpen())
        return false;
    // A null value is skipped, since it would read as 0 and falsely match a key of 0.
    const QVariant current = source.value(keyField);
    if (!current.isNull() && current.toLongLong() == key)
        return true;
    return source.locate(keyField, {key});
}

void fire(const std::function<void(engine::DataSet&)>& event, engine::DataSet& dataSet) {
    if (event)
        event(dataSet);
}

} // namespace

engine::DataSet* Query_Vivo(const engine::DataSet& dataSet, const QList<engine::DataSet*>& module) {
    if (dataSet.objectName.isEmpty())
        return nullptr;
    // Without this check an unnamed data set would find one named just "Vivo".
    return named(module, dataSet.objectName + kLiveSuffix);
}

engine::DataSet* Query_Vivo(const engine::DataSet& dataSet) {
    return Query_Vivo(dataSet, moduleOf(dataSet));
}

engine::DataSet* Query_Sin_Vivo(const engine::DataSet& dataSet,
                                const QList<engine::DataSet*>& module) {
    // The count is capped at the name's length, so names shorter than four characters become empty
    // and find nothing.
    return named(module,
                 dataSet.objectName.chopped(std::min<qsizetype>(4, dataSet.objectName.size())));
}

engine::DataSet* Query_Sin_Vivo(const engine::DataSet& dataSet) {
    return Query_Sin_Vivo(dataSet, moduleOf(dataSet));
}

void Clonar_Query_Vivo(const engine::Query& source, engine::Query& twin) {
    for (const engine::Field& field : source.fields()) {
        if (!field.displayLabel.isEmpty())
            twin.setDisplayLabel(field.name, field.displayLabel);
    }
    twin.beforePost = source.beforePost;
    twin.onEditError = source.onEditError;
    twin.onDeleteError = source.onDeleteError;
    twin.setSql(source.sql());
    twin.requestLive = true;
}

void Preparar_Queries_Vivo(const QList<engine::DataSet*>& module) {
    for (engine::DataSet* dataSet : module) {
        auto* twin = dynamic_cast<engine::Query*>(dataSet);
        const QString& name = dataSet->objectName;
        if (!twin || name.size() <= 5 || !name.endsWith(kLiveSuffix, Qt::CaseInsensitive))
            continue;
        // "ClientesVivo" (12 characters) is cloned from "Clientes"; a twin without a matching
        // query is left as it is.
        if (auto* source = dynamic_cast<engine::Query*>(named(module, name.chopped(4))))
            Clonar_Query_Vivo(*source, *twin);
    }
}

Result<void> Replicar_Registro_Queries_Similares(engine::DataSet& source, engine::DataSet& target,
                                                 const QString& keyField, qint64 key) {
    if (!target.isOpen())
        return {};
    const BusyCursor cursor;
    // The target moves to the copied record; that move is not a scroll of the user's.
    const engine::EventHold scrollOff = target.holdEvents(engine::HeldEvent::AfterScroll);
    // Presence decides which event fires: a posted key 42 is found in the source (after-post), a
    // deleted one is not (after-delete).
    const bool present = sourceHasKey(source, keyField, key);

    if (target.isLive()) {
        if (auto refreshed = Refrescar_Manteniendo(target, keyField, key, false); !refreshed)
            return refreshed;
        fire(present ? target.afterPost : target.afterDelete, target);
        return {};
    }
    // When the key is gone from both sets, a warning is shown and no reload or event follows, yet
    // success is returned.
    if (!present && !target.locate(keyField, {key})) {
        Mostrar_Aviso(QString(),
                      QStringLiteral("Error Replicar_Registro_Queries_Similares: QryOut.Id no "
                                     "encontrado para borrarlo"),
                      MessageKind::Warning);
        return {};
    }
    if (auto reloaded = target.reloadRow(key); !reloaded)
        return reloaded;
    fire(present ? target.afterPost : target.afterDelete, target);
    return {};
}

} // namespace tovik
