/*
 * Saves a data set's open state, position, filter, statement and event handlers into a trParamBd,
 * then puts them back. It also refreshes a data set while returning to the record it was on.
 * Guardar_Estado_DataSet must be called on the same data set before Restaurar_Estado_DataSet,
 * which clears the state so that it restores once.
 */
#include "data/data_set_state.h"

#include "engine/query.h"
#include "util/busy_cursor.h"

#include <memory>

namespace tovik {

namespace {

qint64 currentKey(const engine::DataSet& dataSet, const QString& keyField) {
    bool ok = false;
    const QVariant value = dataSet.value(keyField);
    const qint64 key = value.toLongLong(&ok);
    // -1 stands for no key: a null value or one that is not a number.
    return ok && !value.isNull() ? key : -1;
}

// Open or closed as it was; an open data set reads its rows again under the restored settings.
Result<void> reopenAsItWas(engine::DataSet& dataSet, const trParamBd& state) {
    if (!state.active) {
        dataSet.close();
        return {};
    }
    Result<void> opened = dataSet.isOpen() ? dataSet.refresh() : dataSet.open();
    if (!opened)
        return opened;
    // The bookmark was taken before the change, so the row it marks may be gone; the result of
    // gotoBookmark is not checked.
    dataSet.gotoBookmark(state.bookmark);
    return {};
}

} // namespace

void Guardar_Estado_DataSet(engine::DataSet& dataSet, trParamBd& state) {
    // Clearing first leaves no bookmark or statement from an earlier save when the data set is
    // closed or is not a query.
    state = trParamBd{};
    state.dataSet = &dataSet;
    state.active = dataSet.isOpen();
    if (state.active)
        state.bookmark = dataSet.bookmark();
    if (const auto* query = dynamic_cast<const engine::Query*>(&dataSet))
        state.sql = query->sql();
    state.filtered = dataSet.filtered();
    state.filter = dataSet.filter();
    state.afterPost = dataSet.afterPost;
    state.afterDelete = dataSet.afterDelete;
    state.afterScroll = dataSet.afterScroll;
}

Result<void> Restaurar_Estado_DataSet(engine::DataSet& dataSet, trParamBd& state) {
    if (state.dataSet != &dataSet)
        return {};
    dataSet.afterPost = state.afterPost;
    dataSet.afterDelete = state.afterDelete;
    dataSet.afterScroll = state.afterScroll;
    dataSet.setFilter(state.filter);
    dataSet.setFiltered(state.filtered);
    // The statement is set back only when one was saved, which happens only for queries.
    if (auto* query = dynamic_cast<engine::Query*>(&dataSet); query && state.sql)
        query->setSql(*state.sql);

    Result<void> reopened;
    {
        // The after-scroll event is held while reopening moves the cursor; it is released to fire
        // once only when reopening succeeded.
        engine::EventHold held = dataSet.holdEvents(engine::HeldEvent::AfterScroll);
        reopened = reopenAsItWas(dataSet, state);
        if (reopened)
            held.release(engine::OnRelease::FireAlways);
    }
    if (!state.active)
        dataSet.close();
    // The reset sets dataSet to null, so a second restore with the same state changes nothing.
    state = trParamBd{};
    return reopened;
}

Result<void> Refrescar_Manteniendo(engine::DataSet& dataSet, const QString& keyField, qint64 key,
                                   bool busyCursor) {
    if (!dataSet.isOpen())
        return {};
    std::unique_ptr<BusyCursor> cursor;
    if (busyCursor)
        cursor = std::make_unique<BusyCursor>();
    if (key < 0)
        key = currentKey(dataSet, keyField);

    // A live data set refreshes in place, with no close and no held event.
    if (dataSet.isLive()) {
        if (auto refreshed = dataSet.refresh(); !refreshed)
            return refreshed;
        if (key >= 0)
            dataSet.locate(keyField, {key});
        return {};
    }
    // Close and open run the statement again; if open fails, the function returns before the hold
    // is released.
    engine::EventHold held = dataSet.holdEvents(engine::HeldEvent::AfterScroll);
    dataSet.close();
    if (auto opened = dataSet.open(); !opened)
        return opened;
    if (key >= 0)
        dataSet.locate(keyField, {key});
    held.release(engine::OnRelease::FireAlways);
    return {};
}

Result<void> Refrescar_DataSet(engine::DataSet& dataSet, const QString& keyField) {
    // A query reopens and keeps its record by key; a table is only refreshed.
    if (dynamic_cast<engine::Query*>(&dataSet))
        return Refrescar_Manteniendo(dataSet, keyField, -1, true);
    if (!dataSet.isOpen())
        return {};
    const BusyCursor cursor;
    return dataSet.refresh();
}

} // namespace tovik
