/*
 * Runs engine maintenance over tables and reports most failures itself, through reportFailure or a
 * message, returning only a flag; the encryption change instead returns its Result. Repair and
 * optimisation share overTables, which expands a file mask, calls a per-table step with progress
 * and detaches each processed table from the session. Each engine call goes through withEachKey,
 * which tries the next candidate password only after a wrong-password refusal. Deleting records
 * tokenises the condition once for the field names it uses, then for each table of the database
 * attaches it, checks its schema has those fields and deletes under a table lock. The physical
 * count resolves a data set to a table name and counts its rows unfiltered.
 */
#include "data/table_operations.h"

#include "data/sql_text.h"
#include "engine/data_set.h"
#include "engine/database.h"
#include "engine/engine_codes.h"
#include "engine/query.h"
#include "engine/sql_tokenizer.h"
#include "engine/table.h"
#include "engine/table_maintenance.h"
#include "errors/error_reporter.h"
#include "util/busy_cursor.h"
#include "util/file_copy.h"
#include "util/message_dialogs.h"
#include "util/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace tovik {

namespace {

// Only a plain identifier passes: a letter or underscore, then letters, digits or underscores; a
// name that would need quoting in SQL is rejected.
bool isTableName(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

// Runs the step with each candidate password until one is not refused as wrong.
template <class Step>
auto withEachKey(const TableKeys& keys, Step step) -> decltype(step(QByteArray())) {
    // With no keys the step runs once with an empty key, as for an unencrypted table. With keys a,
    // b, c, b is tried only if a failed with kWrongPassword; a success or any other failure stops
    // the loop, and the last attempt's result is returned.
    const TableKeys candidates = keys.isEmpty() ? TableKeys{QByteArray()} : keys;
    auto result = step(candidates.first());
    for (qsizetype i = 1; i < candidates.size(); ++i) {
        if (result || result.failure().code != engine::kWrongPassword)
            break;
        result = step(candidates.at(i));
    }
    return result;
}

struct MaskedTable {
    QString folder;
    QString name;
};

QList<MaskedTable> tablesOfMask(const QString& mask) {
    QList<MaskedTable> tables;
    // Regular files only: directories matching the mask are skipped. The table name is the
    // complete base name, so BdPpal.dat gives BdPpal.
    for (const QFileInfo& entry : matchingEntries(expandPath(mask))) {
        if (entry.isFile())
            tables.append({entry.absolutePath(), entry.completeBaseName()});
    }
    return tables;
}

using TableStep = std::function<Result<void>(const MaskedTable&)>;

// The loop that repair and optimisation share: stops at the first table that fails.
bool overTables(engine::Database& database, const QString& mask, const TableProgress& progress,
                const QString& errorSentence, const TableStep& step) {
    const BusyCursor cursor;
    const QList<MaskedTable> tables = tablesOfMask(mask);
    // A mask matching nothing is an error shown to the user, not a success over zero tables.
    if (tables.isEmpty()) {
        Mostrar_Aviso(QString(),
                      QStringLiteral("There are no files associated with the following "
                                     "mask:\r\"%1\"")
                          .arg(mask),
                      MessageKind::Error);
        return false;
    }
    const int count = static_cast<int>(tables.size());
    // Progress is reported as 0 before the first table, i+1 as each table starts, and count at the
    // end even when the loop stopped early.
    if (progress)
        progress(0, count);
    bool done = true;
    // `done` in the condition ends the loop right after the first failed table; the `continue`
    // below just reaches that check.
    for (int i = 0; i < count && done; ++i) {
        const MaskedTable& table = tables.at(i);
        if (progress)
            progress(i + 1, count);
        const Result<void> result = step(table);
        if (!result) {
            // The message is the prefix followed by the quoted table name, e.g. Error repairing
            // the file "BdPpal".
            reportFailure(result.failure(),
                          errorSentence + QLatin1Char('"') + table.name + QLatin1Char('"'));
            done = false;
            continue;
        }
        // The session must read the new file, not the one it replaced.
        database.session().detach(table.name);
    }
    if (progress)
        progress(count, count);
    return done;
}

// The field names a condition uses: its bare words that are neither keywords nor functions.
QSet<QString> conditionFields(const QString& condition) {
    // Compared with each identifier lower-cased; a bare word not in this set and not followed by
    // "(" is taken as a field name.
    static const QSet<QString> keywords = {
        QStringLiteral("and"),     QStringLiteral("or"),     QStringLiteral("not"),
        QStringLiteral("null"),    QStringLiteral("is"),     QStringLiteral("like"),
        QStringLiteral("true"),    QStringLiteral("false"),  QStringLiteral("in"),
        QStringLiteral("between"), QStringLiteral("escape"), QStringLiteral("from"),
        QStringLiteral("year"),    QStringLiteral("month"),  QStringLiteral("day"),
        QStringLiteral("hour"),    QStringLiteral("minute"), QStringLiteral("second"),
        QStringLiteral("as")};
    QSet<QString> fields;
    Result<QList<engine::Token>> tokens = engine::tokenizeSql(condition);
    // A condition that cannot be tokenised yields no fields, so hasFields then lets every table
    // through.
    if (!tokens)
        return fields;
    const QList<engine::Token>& list = *tokens;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const engine::Token& token = list.at(i);
        if (token.kind != engine::TokenKind::Identifier &&
            token.kind != engine::TokenKind::QuotedIdentifier)
            continue;
        // Non-significant tokens are skipped to see what follows the identifier; a "(" there marks
        // a function call such as upper(x), not a field.
        qsizetype next = i + 1;
        while (next < list.size() && !list.at(next).isSignificant())
            ++next;
        if (next < list.size() && list.at(next).kind == engine::TokenKind::LeftParen)
            continue; // a function
        // A quoted identifier contributes its unquoted value; names keep the case they were
        // written in.
        const QString name = token.kind == engine::TokenKind::Identifier
                                 ? token.text
                                 : engine::quotedIdentifierValue(token);
        if (!keywords.contains(name.toLower()))
            fields.insert(name);
    }
    return fields;
}

// Every name must be a field of the schema; an empty set passes.
bool hasFields(const engine::TableSchema& schema, const QSet<QString>& fields) {
    for (const QString& name : fields) {
        if (!schema.field(name))
            return false;
    }
    return true;
}

enum class Outcome { Deleted, Skipped, Failed };

// The delete runs with the table held open and locked, so it waits for, and then fails on, other
// holders exactly as an edit would.
Result<void> deleteLocked(engine::Database& database, const QString& table,
                          const QString& condition) {
    // The order is: open hold, table lock, delete, unlock, release. The open hold is released on
    // every path once acquired; the unlock happens only when the lock was taken.
    engine::Session& session = database.session();
    if (auto held = session.acquireOpen(table, false); !held)
        return held;
    engine::TableLockFile* locks = session.lockFile(table);
    Result<void> result = locks ? locks->lockTable()
                                : Result<void>(fail(QStringLiteral("The lock file of the table %1 "
                                                                   "cannot be used.")
                                                        .arg(table),
                                                    engine::kFolderError));
    if (result) {
        engine::Query query(database);
        // Two SQL lines, the delete and its WHERE, with the condition inserted exactly as given.
        query.setSql(QStringList{QStringLiteral("delete from %1").arg(table),
                                 QStringLiteral("where ") + condition});
        const Result<int> deleted = query.execSql();
        // A failed delete becomes the result, but the table is still unlocked and released before
        // it is returned.
        if (!deleted)
            result = deleted.failure();
        locks->unlockTable();
    }
    session.releaseOpen(table);
    return result;
}

Outcome deleteFromTable(engine::Database& database, const QString& table, const QString& condition,
                        const QSet<QString>& fields) {
    const QString sentence =
        QStringLiteral("Error deleting records of the table \"%1\"").arg(table);
    // A name that is not a plain identifier is skipped before any engine call or report.
    if (!isTableName(table))
        return Outcome::Skipped; // a file the program never names in SQL, so not one of its tables
    // The table must be attached before the session can give its schema.
    if (auto attached = database.attach(table); !attached) {
        reportFailure(attached.failure(), sentence);
        return Outcome::Failed;
    }
    Result<engine::TableSchema> schema = database.session().schemaOf(table);
    if (!schema) {
        reportFailure(schema.failure(), sentence);
        return Outcome::Failed;
    }
    // A table lacking any field of the condition is skipped without a report, so a condition on
    // fPrueba touches only tables with that field.
    if (!hasFields(*schema, fields))
        return Outcome::Skipped;
    if (auto deleted = deleteLocked(database, table, condition); !deleted) {
        reportFailure(deleted.failure(), sentence);
        return Outcome::Failed;
    }
    return Outcome::Deleted;
}

} // namespace

bool Reparar_Tablas(engine::Database& database, const QString& mask, const TableKeys& keys,
                    const TableProgress& progress, RepairLog* log) {
    return overTables(database, mask, progress, QStringLiteral("Error repairing the file "),
                      [&](const MaskedTable& table) -> Result<void> {
                          const auto repaired = withEachKey(keys, [&](const QByteArray& key) {
                              return engine::repairTable(table.folder, table.name, key, false);
                          });
                          if (!repaired)
                              return repaired.failure();
                          if (log)
                              log->append({table.name, *repaired});
                          return {};
                      });
}

bool Optimizar_Tablas(engine::Database& database, const QString& mask, const TableKeys& keys,
                      bool keepBackups, const TableProgress& progress) {
    return overTables(database, mask, progress, QStringLiteral("Error compressing the file "),
                      [&](const MaskedTable& table) {
                          return withEachKey(keys, [&](const QByteArray& key) {
                              return engine::optimizeTable(table.folder, table.name, key,
                                                           keepBackups);
                          });
                      });
}

bool Borrar_Registros_Tablas(engine::Database& database, const QString& condition, bool report) {
    const BusyCursor cursor;
    const QSet<QString> fields = conditionFields(condition);
    bool anyDeleted = false;
    bool anyFailed = false;
    // Each table is tried on its own: a failure in one does not stop the others.
    for (const QString& table : database.tableNames()) {
        switch (deleteFromTable(database, table, condition, fields)) {
        case Outcome::Deleted:
            anyDeleted = true;
            break;
        case Outcome::Failed:
            anyFailed = true;
            break;
        case Outcome::Skipped:
            break;
        }
    }
    // True needs at least one deletion and no failure; when every table was skipped the result is
    // false and, with report set, the warning is shown.
    const bool done = anyDeleted && !anyFailed;
    if (report && done)
        Mostrar_Aviso(QString(),
                      QStringLiteral("The selected records have been deleted successfully"),
                      MessageKind::Information);
    else if (report)
        Mostrar_Aviso(QString(),
                      QStringLiteral("An error has occurred while deleting the selected records"),
                      MessageKind::Warning);
    return done;
}

bool Borrar_Ficheros_Obsoletos(const QString& folder, const QString& prefixMask) {
    bool done = true;
    // Every pattern is tried even after a failure, since `done` is combined after the call. The
    // extension is appended to the mask: prefix Bd* gives Bd*.BBK.
    for (const char* extension : {".BBK", ".DBK", ".IBK", ".BUP", ".IUP", ".DUP"})
        done = Borrar_Ficheros(folder, prefixMask + QLatin1String(extension)) && done;
    if (!done)
        reportFailure(
            fail(QStringLiteral("Some obsolete files in %1 could not be deleted.").arg(folder),
                 engine::kCannotDelete),
            QStringLiteral("Error deleting obsolete database files"));
    return done;
}

Result<void> Cambiar_Encriptacion_Tabla(const QString& folder, const QString& table, bool encrypt,
                                        bool suppressBackups, const QByteArray& password,
                                        const TableKeys& keys) {
    // Refused before any engine call, with the wrong-password code.
    if (encrypt && password.isEmpty())
        return fail(
            QStringLiteral("The table %1 cannot be encrypted with an empty password.").arg(table),
            engine::kWrongPassword);
    engine::Alteration alteration;
    // An empty new key rewrites the table unencrypted; the password is copied into SecretBytes for
    // the alteration.
    alteration.newKey = SecretBytes::copyOf(encrypt ? QByteArrayView(password) : QByteArrayView());
    alteration.keepBackup = !suppressBackups;
    return withEachKey(keys, [&](const QByteArray& key) {
        return engine::alterTable(folder, table, key, alteration);
    });
}

bool Cambiar_Idioma_Tabla(const QString& folder, const QString& table, const QString& locale,
                          bool keepBackups, const TableKeys& keys) {
    const QString sentence = QStringLiteral("Error changing language of file \"%1\"").arg(table);
    // The current facts are read with the candidate keys; an equal locale, compared exactly,
    // returns true with no rewrite.
    Result<engine::TableFacts> facts = engine::readTableFacts(folder, table, keys);
    if (!facts) {
        reportFailure(facts.failure(), sentence);
        return false;
    }
    if (facts->locale == locale)
        return true;
    engine::Alteration alteration;
    alteration.locale = locale;
    alteration.keepBackup = keepBackups;
    const Result<void> changed = withEachKey(keys, [&](const QByteArray& key) {
        return engine::alterTable(folder, table, key, alteration);
    });
    if (!changed) {
        reportFailure(changed.failure(), sentence);
        return false;
    }
    return true;
}

namespace {

// The name of a table of the folder that the text names, in the file's own letter case.
QString folderTable(const engine::Database& database, QString name) {
    // Strips one pair of surrounding double quotes, then a trailing .dat in any case, and matches
    // the rest case-insensitively against the folder's table names; "BdPpal.dat" in quotes gives
    // BdPpal. An unmatched name is returned stripped.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    if (name.size() > 4 && name.right(4).toLower() == QLatin1String(".dat"))
        name.chop(4);
    for (const QString& table : database.tableNames()) {
        if (table.compare(name, Qt::CaseInsensitive) == 0)
            return table;
    }
    return name;
}

// Counts every row of the table, without filters, without reading the rows.
qint64 physicalCount(engine::Database& database, const QString& tableName) {
    const QString name = folderTable(database, tableName);
    const QString sentence = QStringLiteral("Error counting the records of \"%1\"").arg(name);
    engine::Table table(database, name);
    // A table whose live table is under "main." needs no attach; otherwise the table itself is
    // attached once first. A failed attach is reported and gives -1.
    for (const QString& needed :
         table.liveTable().startsWith(QLatin1String("main.")) ? QStringList() : QStringList{name}) {
        if (auto attached = database.attach(needed); !attached) {
            reportFailure(attached.failure(), sentence);
            return -1;
        }
    }
    // Counted without filters; a failure is reported and gives -1.
    const Result<int> count = table.recordCountUnfiltered();
    if (!count) {
        reportFailure(count.failure(), sentence);
        return -1;
    }
    return *count;
}

} // namespace

qint64 Num_Registros_Fisicos_Bd(engine::DataSet& dataSet) {
    QString tableName;
    qint64 count = -1;
    if (auto* query = dynamic_cast<engine::Query*>(&dataSet)) {
        // The name comes from the query's FROM and is lower case; a FROM naming an in-memory table
        // counts the query's own rows instead, 0 when closed, and clears the name so no physical
        // count follows.
        tableName = Tabla_From(*query);
        if (tableName.contains(QLatin1String("\\memory"))) {
            count = dataSet.isOpen() ? dataSet.recordCount() : 0;
            tableName.clear();
        }
    } else if (auto* table = dynamic_cast<engine::Table*>(&dataSet)) {
        tableName = table->tableName();
    }
    // The warning shows only when no in-memory count was taken and either no name was found or the
    // data set has no database; both give -1.
    if (!tableName.isEmpty() && dataSet.database())
        count = physicalCount(*dataSet.database(), tableName);
    else if (count < 0)
        Mostrar_Aviso(QString(),
                      QStringLiteral("Num_Registros_Fisicos_Bd no encontramos nombre "
                                     "de Bd:\r") +
                          dataSet.objectName,
                      MessageKind::Warning);
    return count;
}

} // namespace tovik
