/*
 * Writes one field of a data set's current record. A live data set is edited in place through
 * setAndPost. Any other data set is changed through the table that Nombre_Tabla_Funcion gives for
 * the function: that table is opened on the same database, positioned on the record with the same
 * Id and edited there, and then the data set reads that row again. setAndPost runs edit, set and
 * post in that order.
 */
#include "data/field_store.h"

#include "data/catalogue.h"
#include "engine/data_set.h"
#include "engine/table.h"

namespace tovik {

namespace {

// A failed set or post cancels the edit so the data set is not left in edit state; a failed edit
// returns at once, since no edit was opened.
Result<void> setAndPost(engine::DataSet& target, const QString& field, const QVariant& value) {
    if (auto edited = target.edit(); !edited)
        return edited;
    if (auto set = target.setValue(field, value); !set) {
        target.cancel();
        return set;
    }
    if (auto posted = target.post(); !posted) {
        target.cancel();
        return posted;
    }
    return {};
}

} // namespace

Result<void> storeFieldValue(engine::DataSet& dataSet, int function, const QString& field,
                             const QVariant& value) {
    if (!dataSet.isOpen() || dataSet.isEmpty())
        return fail(QStringLiteral("There is no record to change."));
    if (!dataSet.hasField(field))
        return fail(QStringLiteral("The records of this table have no field %1.").arg(field));
    if (dataSet.isLive())
        return setAndPost(dataSet, field, value);
    const QString tableName = Nombre_Tabla_Funcion(function);
    if (tableName.isEmpty() || !dataSet.database())
        return fail(QStringLiteral("The record can not be modified."));
    const qint64 id = dataSet.value(u"Id").toLongLong();
    engine::Table table(*dataSet.database(), tableName);
    // The table takes the data set's beforePost handler, so a post through the table runs the same
    // handler a live post would.
    table.beforePost = dataSet.beforePost;
    if (auto opened = table.open(); !opened)
        return opened;
    if (!table.locate(QStringLiteral("Id"), {id}))
        return fail(
            QStringLiteral("The record can not be found; another user may have deleted it."));
    Result<void> changed = setAndPost(table, field, value);
    // Closed before the result is checked, so the table is closed on the failing path as well.
    table.close();
    if (!changed)
        return changed;
    // Without this reload the data set would keep showing the old value, because the change went
    // to the table and not to its rows.
    return dataSet.reloadRow(id);
}

} // namespace tovik
