#pragma once

#include "engine/table_schema.h"

#include <QString>
#include <QStringList>

// The program's tables: names, fields, sizes, indexes, function numbers and the engine settings
// of the data module, defined once here.
namespace tovik {

// Function numbers: the tables that hold user records.
enum FunctionNumber : int {
    FunctionNone = 0,
    FunctionMain = 1,
    FunctionCountries = 11,
    FunctionGroups = 12,
    FunctionContacts = 13,
};

inline const QString kBdPpal = QStringLiteral("BdPpal");
inline const QString kBdGrupos = QStringLiteral("BdGrupos");
inline const QString kBdPaises = QStringLiteral("BdPaises");
inline const QString kBdAgenda = QStringLiteral("BdAgenda");
inline const QString kBdBlobs = QStringLiteral("BdBlobs");
inline const QString kBdConfig = QStringLiteral("BdConfig");

// "None;Protected Sites;BdPpal_2;...;Contacts", indexed by function number.
const QString& functionNamesPlural();
const QString& functionNamesSingular();
QString functionName(int functionNumber, bool plural);

QString Nombre_Tabla_Funcion(int functionNumber);
QString Nombre_Tabla_Indice(int indexNumber); // indexNumber = functionNumber - 1

// Every table of the database folder, in the order the program creates them.
const QStringList& programTables();
// The stored definition of a table of the program; empty for an unknown name.
engine::TableSchema programTableSchema(const QString& programTableName);

// The English display label of a field when its own label is empty or its name.
QString fieldLabel(const QString& fieldName);

// The user major version of the tables' current structure; an older one is upgraded at start.
inline constexpr int kTableStructureVersion = 1;

// Kinds of blob rows.
inline constexpr int kBlobSpreadsheet = 2;

// Engine settings of the data module's session and database.
inline const QString kSessionName = QStringLiteral("SesionBds");
inline const QString kDatabaseName = QStringLiteral("DbBds");
inline constexpr int kLockRetryCount = 15;
inline constexpr int kLockWaitMs = 100;
inline constexpr int kProgressSteps = 20;

} // namespace tovik
