#pragma once

#include "engine/data_set.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Saving a data set's state around a temporary change (another filter, another statement) and
// refreshing a data set while keeping its current record.
namespace tovik {

// The saved state of one data set.
struct trParamBd {
    engine::DataSet* dataSet = nullptr; // none after a restore
    bool active = false;
    bool filtered = false;
    QString filter;
    engine::Bookmark bookmark = 0;  // only when open
    std::optional<QStringList> sql; // queries only
    std::function<void(engine::DataSet&)> afterPost;
    std::function<void(engine::DataSet&)> afterDelete;
    std::function<void(engine::DataSet&)> afterScroll;
};

void Guardar_Estado_DataSet(engine::DataSet& dataSet, trParamBd& state);

// Puts back events, filter, statement, open state and current record. A state saved from another
// data set changes nothing. The events and the filter are put back even when reopening fails;
// the failure is returned.
Result<void> Restaurar_Estado_DataSet(engine::DataSet& dataSet, trParamBd& state);

// Reads the rows again and goes back to the record whose key field holds the key (the current
// record's key when the key given is negative). A result that is not live runs its statement again
// with its after-scroll event held back, then fires that event once.
Result<void> Refrescar_Manteniendo(engine::DataSet& dataSet, const QString& keyField, qint64 key,
                                   bool busyCursor);

// A query keeps its current record through Refrescar_Manteniendo; a table is refreshed.
Result<void> Refrescar_DataSet(engine::DataSet& dataSet, const QString& keyField);

} // namespace tovik
