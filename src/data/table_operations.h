#pragma once

#include "engine/table_maintenance.h"
#include "util/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

// Engine operations over the tables of a folder (repair, optimisation, deleting records from every
// table), changes of one table (encryption, locale), physical record counts and the clean-up of
// files the engine leaves behind. The tables concerned must not be open in any data set.
namespace tovik {

namespace engine {
class DataSet;
class Database;
} // namespace engine

// The passwords to try on a table, in order; an unencrypted table opens with none.
using TableKeys = QList<QByteArray>;

// Shows how far a loop over tables has got: position 0..maximum. The window showing it lets
// pending events run.
using TableProgress = std::function<void(int position, int maximum)>;

// What the repair found in one table.
struct RepairedTable {
    QString name;
    engine::RepairReport report;
};
using RepairLog = QList<RepairedTable>;

// Repairs, or optimises, every table named by the mask (a path whose file part may hold
// wildcards, such as ".../Bd*.dat"). The first table that fails is reported and stops the loop;
// true when every table was processed. A repair adds the report of each table it processed to
// `log` when given: a table that lost rows still counts as processed here.
bool Reparar_Tablas(engine::Database& database, const QString& mask, const TableKeys& keys,
                    const TableProgress& progress = {}, RepairLog* log = nullptr);
bool Optimizar_Tablas(engine::Database& database, const QString& mask, const TableKeys& keys,
                      bool keepBackups, const TableProgress& progress = {});

// Deletes, from every table of the database, the records that meet the condition (such as
// "fPrueba = True"). Tables without a field that the condition names are skipped quietly; any
// other failure of a table is reported and makes the result false. True when at least one table
// was cleared and none failed. With report set, the outcome is shown as a message.
bool Borrar_Registros_Tablas(engine::Database& database, const QString& condition, bool report);

// Deletes prefix + ".BBK", ".DBK", ".IBK", ".BUP", ".IUP", ".DUP" in the folder; a failure is
// reported.
bool Borrar_Ficheros_Obsoletos(const QString& folder, const QString& prefixMask);

// Rewrites the table encrypted under the password (encrypt set), or unencrypted. Everything else
// of the table is kept. Refuses to encrypt with an empty password. `keys` are the candidates for
// its current password.
Result<void> Cambiar_Encriptacion_Tabla(const QString& folder, const QString& table, bool encrypt,
                                        bool suppressBackups, const QByteArray& password,
                                        const TableKeys& keys);

// Rewrites the table with the locale when it has another one; a failure is reported.
bool Cambiar_Idioma_Tabla(const QString& folder, const QString& table, const QString& locale,
                          bool keepBackups, const TableKeys& keys);

// The records of the table behind the data set, without filters: for a query the table of its
// FROM, for an in-memory result its own count (0 when closed). -1, with a warning, when no table
// name is found; a table that cannot be read is reported and gives -1 as well.
qint64 Num_Registros_Fisicos_Bd(engine::DataSet& dataSet);

} // namespace tovik
