#pragma once

#include "util/result.h"

#include <QString>
#include <QVariant>

namespace tovik::engine {
class DataSet;
}

// Writing one field of a record from a window that shows it: the image viewer, the picture
// commands. A data set that cannot change its rows itself (a query result) is changed through
// its table, at the record with the same "Id", and that record is then read again into the
// data set.
namespace tovik {

// Edits the current record, sets the field (a null value empties it) and posts; the edit is
// cancelled on any failure.
Result<void> storeFieldValue(engine::DataSet& dataSet, int function, const QString& field,
                             const QVariant& value);

} // namespace tovik
