#pragma once

#include "engine/database.h"
#include "engine/query.h"
#include "engine/session.h"
#include "engine/table.h"

#include <QTemporaryDir>

// Small tables shared by the engine suites.
namespace tovik::test {

inline engine::TableSchema countriesSchema() {
    using engine::FieldType;
    engine::TableSchema schema;
    schema.fields = {{"Id", FieldType::AutoInc, 0, {}, false},
                     {"sNombre", FieldType::String, 25, "País", false},
                     {"FechaModif", FieldType::DateTime, 0, {}, false},
                     {"sCreadoPor", FieldType::String, 15, {}, false}};
    schema.indexes = {{"TblProyectosIndex1", {"sNombre"}, true, true, true},
                      {"IndId", {"Id"}, true, false, false}};
    return schema;
}

inline engine::TableSchema recordsSchema() {
    using engine::FieldType;
    engine::TableSchema schema;
    schema.fields = {{"Id", FieldType::AutoInc, 0, {}, false},
                     {"sNombre", FieldType::String, 100, {}, false},
                     {"pGrupo", FieldType::Integer, 0, {}, false},
                     {"mNotas", FieldType::Memo, 0, {}, false},
                     {"Imagen", FieldType::Blob, 0, {}, false},
                     {"FechaCreacion", FieldType::DateTime, 0, {}, false},
                     {"fPrueba", FieldType::Boolean, 0, {}, false}};
    schema.indexes = {{"IndNombre", {"sNombre"}, false, true, false}};
    return schema;
}

inline engine::TableSchema groupsSchema() {
    using engine::FieldType;
    engine::TableSchema schema;
    schema.fields = {{"Id", FieldType::AutoInc, 0, {}, false},
                     {"pFuncion", FieldType::Integer, 0, {}, false},
                     {"sNombre", FieldType::String, 100, {}, false}};
    return schema;
}

inline const QByteArray kTestKey = QByteArray("test key \0 with a zero", 22);

} // namespace tovik::test
