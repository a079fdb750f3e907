/*
 * Converts table definitions between their field and index lists and a compact JSON text, builds
 * the SQL that creates a table and its indexes in a given schema, and converts field values to and
 * from their stored form. The kTypes table is the single mapping behind all of it: toJson writes
 * the names that fromJson reads back through typeFromName, and createStatements takes its column
 * types from the same entries. Values pass through toStorage before writing and fromStorage after
 * reading, with date-times held as text in kDateTimeFormat.
 */
#include "engine/table_schema.h"

#include "engine/engine_codes.h"
#include "engine/sql_dialect.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tovik::engine {

namespace {

// One entry per field type, joining the name used in the JSON definition to the SQL column type.
// Boolean shares INTEGER with Integer, so only the JSON name tells the two apart.
struct TypeName {
    FieldType type;
    const char* name;
    const char* sqlType;
};

constexpr TypeName kTypes[] = {
    {FieldType::AutoInc, "autoinc", "INTEGER PRIMARY KEY AUTOINCREMENT"},
    {FieldType::String, "string", "TEXT"},
    {FieldType::Integer, "integer", "INTEGER"},
    {FieldType::Boolean, "boolean", "INTEGER"},
    {FieldType::DateTime, "datetime", "TEXT"},
    {FieldType::Memo, "memo", "TEXT"},
    {FieldType::Blob, "blob", "BLOB"},
    {FieldType::Float, "float", "REAL"},
};

// Linear scan of kTypes; a type with no entry falls back to kTypes[1], the string entry, so toJson
// then writes "string" and createStatements writes TEXT.
const TypeName& typeEntry(FieldType type) {
    for (const TypeName& entry : kTypes) {
        if (entry.type == type)
            return entry;
    }
    return kTypes[1];
}

// Exact, case-sensitive match: "String" gives nullopt, which fromJson treats as a damaged
// definition.
std::optional<FieldType> typeFromName(const QString& name) {
    for (const TypeName& entry : kTypes) {
        if (name == QLatin1String(entry.name))
            return entry.type;
    }
    return std::nullopt;
}

// Used both to write and to parse date-times, so stored values keep whole seconds only and
// milliseconds are dropped.
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

} // namespace

const FieldDef* TableSchema::field(QStringView name) const {
    const int at = indexOf(name);
    return at < 0 ? nullptr : &fields.at(at);
}

// Matches names case-insensitively and returns the first hit, so of two fields differing only in
// case, the second can never be found by name.
int TableSchema::indexOf(QStringView name) const {
    for (int i = 0; i < fields.size(); ++i) {
        if (fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Name of the first AutoInc field, or an empty string when the table has none.
QString TableSchema::autoIncField() const {
    for (const FieldDef& f : fields) {
        if (f.type == FieldType::AutoInc)
            return f.name;
    }
    return {};
}

// size, label and required are written only when they differ from their defaults; fromJson reads a
// missing key as 0, empty or false, so they survive a round trip. Index flags are always written.
QString TableSchema::toJson() const {
    QJsonArray fieldArray;
    for (const FieldDef& f : fields) {
        QJsonObject o{{"name", f.name}, {"type", QString::fromLatin1(typeEntry(f.type).name)}};
        if (f.size > 0)
            o.insert("size", f.size);
        if (!f.displayLabel.isEmpty())
            o.insert("label", f.displayLabel);
        if (f.required)
            o.insert("required", true);
        fieldArray.append(o);
    }
    QJsonArray indexArray;
    for (const IndexDef& i : indexes) {
        indexArray.append(QJsonObject{{"name", i.name},
                                      {"fields", QJsonArray::fromStringList(i.fields)},
                                      {"unique", i.unique},
                                      {"caseInsensitive", i.caseInsensitive},
                                      {"primary", i.primary}});
    }
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{"fields", fieldArray}, {"indexes", indexArray}})
            .toJson(QJsonDocument::Compact));
}

// Text that is not a JSON object fails with kDamagedTable. A missing "fields" array yields no
// fields and fails at the end. Index entries are taken as they are, without checking that their
// fields exist.
Result<TableSchema> TableSchema::fromJson(const QString& json) {
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    if (!document.isObject())
        return fail(QStringLiteral("The stored table definition cannot be read."), kDamagedTable);
    TableSchema schema;
    for (const QJsonValue& value : document.object().value("fields").toArray()) {
        const QJsonObject o = value.toObject();
        const auto type = typeFromName(o.value("type").toString());
        const QString name = o.value("name").toString();
        // One field with an empty name or an unknown type rejects the whole definition.
        if (!type || name.isEmpty())
            return fail(QStringLiteral("The stored table definition names an unknown field type."),
                        kDamagedTable);
        schema.fields.append(FieldDef{name, *type, o.value("size").toInt(),
                                      o.value("label").toString(), o.value("required").toBool()});
    }
    for (const QJsonValue& value : document.object().value("indexes").toArray()) {
        const QJsonObject o = value.toObject();
        IndexDef index;
        index.name = o.value("name").toString();
        for (const QJsonValue& f : o.value("fields").toArray())
            index.fields.append(f.toString());
        index.unique = o.value("unique").toBool();
        index.caseInsensitive = o.value("caseInsensitive").toBool();
        index.primary = o.value("primary").toBool();
        schema.indexes.append(index);
    }
    if (schema.fields.isEmpty())
        return fail(QStringLiteral("The stored table definition has no fields."), kDamagedTable);
    return schema;
}

// Returns the CREATE TABLE statement first, then one CREATE INDEX per index. An index named ByName
// on table Customer becomes schema.Customer_ByName, and its ON clause names the table without a
// schema. The primary flag plays no part in the SQL.
QStringList TableSchema::createStatements(const QString& schemaName,
                                          const QString& tableName) const {
    QStringList columns;
    for (const FieldDef& f : fields)
        columns.append(sqlIdentifier(f.name) + QLatin1Char(' ') +
                       QString::fromLatin1(typeEntry(f.type).sqlType));
    const QString qualified =
        sqlIdentifier(schemaName) + QLatin1Char('.') + sqlIdentifier(tableName);
    QStringList statements{
        QStringLiteral("CREATE TABLE %1 (%2)").arg(qualified, columns.join(", "))};
    for (const IndexDef& index : indexes) {
        // The key of an auto-increment table is already its rowid.
        if (index.fields.size() == 1 && field(index.fields.first()) &&
            field(index.fields.first())->type == FieldType::AutoInc)
            continue;
        QStringList terms;
        for (const QString& f : index.fields)
            terms.append(sqlIdentifier(f) + (index.caseInsensitive
                                                 ? QStringLiteral(" COLLATE TOVIK_NOCASE")
                                                 : QString()));
        statements.append(QStringLiteral("CREATE %1INDEX %2.%3 ON %4 (%5)")
                              .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(),
                                   sqlIdentifier(schemaName),
                                   sqlIdentifier(tableName + QLatin1Char('_') + index.name),
                                   sqlIdentifier(tableName), terms.join(", ")));
    }
    return statements;
}

QString fieldTypeName(FieldType type) {
    return QString::fromLatin1(typeEntry(type).name);
}

// Null or invalid input stores as SQL NULL whatever the field type.
QVariant toStorage(const FieldDef& field, const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return QVariant();
    switch (field.type) {
    case FieldType::String: {
        const QString text = value.toString();
        // With size 10, a 12-character text stores its first 10 characters; size 0 or less means
        // no limit.
        return field.size > 0 && text.size() > field.size ? text.left(field.size) : text;
    }
    case FieldType::Boolean:
        return QVariant(value.toBool() ? 1LL : 0LL);
    case FieldType::AutoInc:
    case FieldType::Integer:
        return QVariant(value.toLongLong());
    case FieldType::Float:
        return QVariant(value.toDouble());
    case FieldType::DateTime:
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().toString(kDateTimeFormat);
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        // Any value other than a QDateTime or a QDate is stored as its text, unchecked.
        return value.toString();
    case FieldType::Blob:
        return QVariant(value.toByteArray());
    case FieldType::Memo:
        return value.toString();
    }
    // Reached only for a type value outside the listed cases; the value then passes through
    // unchanged.
    return value;
}

// Reverses toStorage: booleans come back from 0 or non-zero, and text and blob fields are coerced
// to QString and QByteArray.
QVariant fromStorage(FieldType type, const QVariant& stored) {
    if (stored.isNull())
        return QVariant();
    switch (type) {
    case FieldType::Boolean:
        return QVariant(stored.toLongLong() != 0);
    case FieldType::DateTime: {
        const QString text = stored.toString();
        QDateTime dt = QDateTime::fromString(text, kDateTimeFormat);
        if (!dt.isValid())
            dt = QDateTime(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
        return dt.isValid() ? QVariant(dt) : stored;
    }
    case FieldType::Blob:
        return stored.typeId() == QMetaType::QByteArray ? stored : QVariant(stored.toByteArray());
    case FieldType::String:
    case FieldType::Memo:
        return stored.typeId() == QMetaType::QString ? stored : QVariant(stored.toString());
    // Integer, Float and AutoInc values come back as the driver returned them.
    default:
        return stored;
    }
}

} // namespace tovik::engine
