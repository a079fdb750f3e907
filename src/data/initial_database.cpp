/*
 * Builds the initial database folder at build time. createInitialDatabase works in a
 * "<target>.new" folder. For each catalogue table it creates the encrypted file under the built-in
 * key, reads "<Table>.json" with readRows, and appends one record per object with fillTable,
 * converting each value by its field type through valueFor. Only after every table is filled is
 * the .locks subfolder removed and the target replaced by renaming the folder. On a failure the
 * target is left as it was, and the ".new" folder stays until the next build removes it.
 */
#include "data/initial_database.h"

#include "data/catalogue.h"
#include "engine/database.h"
#include "engine/table.h"
#include "security/builtin_values.h"
#include "security/table_keys.h"
#include "util/private_files.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tovik {

namespace {

Result<QJsonArray> readRows(const QString& path) {
    QFile file(path);
    // A table without a source file is created with no rows.
    if (!file.exists())
        return QJsonArray();
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // Valid JSON that is not an array, such as a single object, also fails here.
    if (!document.isArray())
        return fail(QStringLiteral("%1 is not a list of rows: %2").arg(path, error.errorString()));
    return document.array();
}

QVariant valueFor(const engine::FieldDef& field, const QJsonValue& value) {
    // JSON null, or a missing value, leaves the field null.
    if (value.isNull() || value.isUndefined())
        return {};
    if (field.type == engine::FieldType::Memo && value.isArray()) {
        // A memo may be written as a list of lines; each line ends with a carriage return.
        QString text;
        // For example, ["a", "b"] becomes "a\rb\r", with a carriage return after the last line
        // too.
        for (const QJsonValue& line : value.toArray())
            text += line.toString() + QLatin1Char('\r');
        return text;
    }
    return value.toVariant();
}

Result<void> fillTable(engine::Database& db, const QString& table, const QJsonArray& rows) {
    engine::Table data(db, table);
    if (auto opened = data.open(); !opened)
        return opened;
    const engine::TableSchema schema = programTableSchema(table);
    for (const QJsonValue& row : rows) {
        const QJsonObject object = row.toObject();
        // One record per object; any field the object does not name keeps whatever append gave it.
        if (auto inserted = data.append(); !inserted)
            return inserted;
        for (auto it = object.begin(); it != object.end(); ++it) {
            const engine::FieldDef* field = schema.field(it.key());
            // An unknown key fails the whole build instead of being skipped.
            if (!field)
                return fail(QStringLiteral("The table %1 has no field %2.").arg(table, it.key()));
            if (auto set = data.setValue(field->name, valueFor(*field, it.value())); !set)
                return set;
        }
        if (auto posted = data.post(); !posted)
            return posted;
    }
    return {};
}

} // namespace

Result<void> createInitialDatabase(const QString& sourceFolder, const QString& targetFolder) {
    // Built aside and moved into place, so that a failed build never leaves half a folder.
    const QString aside = targetFolder + QStringLiteral(".new");
    // Removes a half-built folder left by an earlier failed run.
    QDir(aside).removeRecursively();
    if (!makePrivateFolder(aside))
        return fail(QStringLiteral("The folder %1 cannot be created.").arg(aside));

    const SecretBytes key = builtinTableKey();
    {
        // The session and database live only in this block, so they are closed before the folder
        // is moved.
        engine::Session session(QStringLiteral("InitialDatabase"));
        session.addPassword(key);
        engine::Database db(session, QStringLiteral("Initial"), aside);
        for (const QString& table : programTables()) {
            if (auto created = engine::Session::createTableFile(
                    aside, table, programTableSchema(table), key, kTableStructureVersion);
                !created)
                return created;
            Result<QJsonArray> rows = readRows(QDir(sourceFolder).filePath(table + ".json"));
            if (!rows)
                return rows.failure();
            // The message is wrapped with the table name, and the code of the original failure is
            // kept.
            if (auto filled = fillTable(db, table, *rows); !filled)
                return Failure{QStringLiteral("The table %1 could not be filled: %2")
                                   .arg(table, filled.message()),
                               filled.failure().code};
        }
    }
    // The .locks subfolder is not carried into the shipped folder.
    QDir(aside + QStringLiteral("/.locks")).removeRecursively();
    // The old target is removed first, because QDir::rename does not replace an existing folder.
    QDir(targetFolder).removeRecursively();
    if (!QDir().rename(aside, targetFolder))
        return fail(QStringLiteral("The folder %1 cannot be put in place.").arg(targetFolder));
    return {};
}

} // namespace tovik
