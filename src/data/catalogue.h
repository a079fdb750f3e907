#pragma once

#include "engine/table_schema.h"

#include <QString>
#include <QStringList>

// The program's tables: names, fields, sizes, indexes, function numbers and the engine settings
// of the data module, defined once here.
namespace tovik {

// Function numbers: the tables that hold user records.
enum Funcion : int {
    FuncionNinguna = 0,
    FuncionPpal = 1,
    FuncionPaises = 11,
    FuncionGrupos = 12,
    FuncionAgenda = 13,
};

inline const QString kBdPpal = QStringLiteral("BdPpal");
inline const QString kBdGrupos = QStringLiteral("BdGrupos");
inline const QString kBdPaises = QStringLiteral("BdPaises");
inline const QString kBdAgenda = QStringLiteral("BdAgenda");
inline const QString kBdBlobs = QStringLiteral("BdBlobs");
inline const QString kBdConfig = QStringLiteral("BdConfig");

// "None;Protected Sites;BdPpal_2;...;Contacts", indexed by function number.
const QString& Nombres_Funciones_Plural();
const QString& Nombres_Funciones_Singular();
QString Nombre_Funcion(int funcion, bool plural);

QString Nombre_Tabla_Funcion(int funcion);
QString Nombre_Tabla_Indice(int indice); // indice = funcion - 1

// Every table of the database folder, in the order the program creates them.
const QStringList& Tablas_Programa();
// The stored definition of a table of the program; empty for an unknown name.
engine::TableSchema Definicion_Tabla(const QString& tabla);

// The English display label of a field when its own label is empty or its name.
QString Etiqueta_Campo(const QString& campo);

// The user major version of the tables' current structure; an older one is upgraded at start.
inline constexpr int kVersionEstructuraTablas = 1;

// Kinds of blob rows.
inline constexpr int kBlobHojaCalculo = 2;

// Engine settings of the data module's session and database.
inline const QString kNombreSesion = QStringLiteral("SesionBds");
inline const QString kNombreBaseDatos = QStringLiteral("DbBds");
inline constexpr int kLockRetryCount = 15;
inline constexpr int kLockWaitMs = 100;
inline constexpr int kProgressSteps = 20;

} // namespace tovik
