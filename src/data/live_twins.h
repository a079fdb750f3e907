#pragma once

#include "engine/data_set.h"
#include "util/result.h"

#include <QList>
#include <QString>

// Live twins: the query named X + "Vivo" is the updatable twin of the browsing query X. Edits go
// through the twin, and each change is copied back into X without running X's statement again.
// The data sets of one module are those of one database (their owner).
namespace tovik {

namespace engine {
class Query;
} // namespace engine

// The data set of the module named like this one + "Vivo"; none when there is no such data set.
engine::DataSet* Query_Vivo(const engine::DataSet& dataSet, const QList<engine::DataSet*>& module);
engine::DataSet* Query_Vivo(const engine::DataSet& dataSet);
// The data set of the module named like this one without its last four characters.
engine::DataSet* Query_Sin_Vivo(const engine::DataSet& dataSet,
                                const QList<engine::DataSet*>& module);
engine::DataSet* Query_Sin_Vivo(const engine::DataSet& dataSet);

// The twin takes the source's before-post, edit-error and delete-error events, its display
// labels, a copy of its SQL lines, and asks for a live result.
void Clonar_Query_Vivo(const engine::Query& source, engine::Query& twin);

// Clonar_Query_Vivo for every query of the module whose name is longer than 5 characters and
// ends in "Vivo" (any case), from the query named like it without "Vivo".
void Preparar_Queries_Vivo(const QList<engine::DataSet*>& module);

// Copies the record with the key from the source (where it was just posted or deleted) into the
// target. A live target is refreshed; a target that holds a copy of the rows reads that one row
// again. The target's after-post (record present in the source) or after-delete event then fires.
// The key field is the Id of the rows.
Result<void> Replicar_Registro_Queries_Similares(engine::DataSet& source, engine::DataSet& target,
                                                 const QString& keyField, qint64 key);

} // namespace tovik
