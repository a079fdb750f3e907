#pragma once

#include "util/result.h"

#include <QList>
#include <QString>
#include <QVariant>

// The stored definition of a table: its fields with types and sizes, and its indexes. Every table
// file keeps its own definition, so a table can be opened, checked and rebuilt from the file alone.
namespace tovik::engine {

enum class FieldType { AutoInc, String, Integer, Boolean, DateTime, Memo, Blob, Float };

struct FieldDef {
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // characters, for strings
    QString displayLabel;
    bool required = false;
};

struct IndexDef {
    QString name;
    QStringList fields;
    bool unique = false;
    bool caseInsensitive = false;
    bool primary = false;
};

struct TableSchema {
    QList<FieldDef> fields;
    QList<IndexDef> indexes;

    const FieldDef* field(QStringView name) const; // case-insensitive
    int indexOf(QStringView name) const;
    QString autoIncField() const;

    QString toJson() const;
    static Result<TableSchema> fromJson(const QString& json);

    // CREATE TABLE and CREATE INDEX statements for the table in the given schema.
    QStringList createStatements(const QString& schemaName, const QString& tableName) const;
};

QString fieldTypeName(FieldType type);

// A value as the field stores it: strings cut to their size, booleans as 0/1, date-times as text.
QVariant toStorage(const FieldDef& field, const QVariant& value);
// A stored value as the program sees it: booleans as bool, date-times as QDateTime.
QVariant fromStorage(FieldType type, const QVariant& stored);

} // namespace tovik::engine
