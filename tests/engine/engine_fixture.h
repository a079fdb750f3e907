/*
 * Builds the shared test data: schema factories for three tables, one key that every session
 * registers, a bundle that wires a session, database and table together, and a filler that creates
 * two table files and writes known rows into them. fillSampleTables must run on a folder before
 * any test opens BdPpal or BdGrupos there, because it creates both files with kTestKey, the same
 * key that sessions later add. Each schema function returns a fresh value, so a caller can change
 * it without touching the others.
 */
#pragma once

#include "engine/database.h"
#include "engine/query.h"
#include "engine/session.h"
#include "engine/table.h"

#include <QTemporaryDir>
#include <QTest>
#include <tuple>

// Small tables shared by the engine suites.
namespace tovik::test {

inline engine::TableSchema countriesSchema() {
    using engine::FieldType;
    engine::TableSchema schema;
    // sCreadoPor has size 15, so longer strings are cut when posted; the
    // stringFieldsAreCutToTheirSize test depends on that width.
    schema.fields = {{"Id", FieldType::AutoInc, 0, {}, false},
                     {"sNombre", FieldType::String, 25, "País", false},
                     {"FechaModif", FieldType::DateTime, 0, {}, false},
                     {"sCreadoPor", FieldType::String, 15, {}, false}};
    // The first index, on sNombre, is the one that the caseInsensitiveUniqueIndex rows expect to
    // refuse names differing only in case or accent.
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
    // Fields are given in the order the rows are later read back by name; fPrueba and mNotas are
    // left unset by fillSampleTables for some rows, so they can read back as null.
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

// The explicit length keeps every byte after the embedded zero: 9 characters, one zero byte and 12
// more make 22. Without the length, QByteArray would stop at the zero.
inline const QByteArray kTestKey = QByteArray("test key \0 with a zero", 22);

// A session that knows the test key, its database on the folder and one table of it, not open.
struct SampleTable {
    // Members are built in declaration order, so session exists before database takes it and
    // database before records; the password is added afterwards, which works because nothing is
    // opened here.
    explicit SampleTable(const QString& folder, const QString& table = QStringLiteral("BdPpal"))
        : database(session, "Db", folder)
        , records(database, table) {
        session.addPassword(kTestKey);
    }
    engine::Session session;
    engine::Database database;
    engine::Table records;
};

// BdPpal rows: 1 Alpha (group 1), 2 bravo (group 2), 3 Charlie (no group), 4 Ñandú (group 1,
// sample). BdGrupos: 1 Banks, 2 Mail.
inline void fillSampleTables(const QString& folder) {
    using namespace engine;
    // On failure QVERIFY only returns from this helper, so the test that called init still goes on
    // to run.
    QVERIFY(Session::createTableFile(folder, "BdPpal", recordsSchema(), kTestKey).ok());
    QVERIFY(Session::createTableFile(folder, "BdGrupos", groupsSchema(), kTestKey).ok());
    Session session;
    session.addPassword(kTestKey);
    Database db(session, "Db", folder);
    Table records(db, "BdPpal");
    QVERIFY(records.open().ok());
    // Each tuple is name, pGrupo and fPrueba. A default QVariant leaves Charlie's group null,
    // which the locate and filter tests match with null values.
    const QList<std::tuple<QString, QVariant, bool>> rows = {{"Alpha", 1, false},
                                                             {"bravo", 2, false},
                                                             {"Charlie", QVariant(), false},
                                                             {"Ñandú", 1, true}};
    for (const auto& [name, group, sample] : rows) {
        QVERIFY(records.append().ok());
        QVERIFY(records.setValue(u"sNombre", name).ok());
        QVERIFY(records.setValue(u"pGrupo", group).ok());
        QVERIFY(records.setValue(u"fPrueba", sample).ok());
        QVERIFY(records.post().ok());
    }
    Table groups(db, "BdGrupos");
    QVERIFY(groups.open().ok());
    // Groups are posted in this order, so the pGrupo values 1 and 2 used above resolve to Banks
    // and Mail in the lookup and join tests.
    for (const QString& name : {QStringLiteral("Banks"), QStringLiteral("Mail")}) {
        QVERIFY(groups.append().ok());
        QVERIFY(groups.setValue(u"pFuncion", 12).ok());
        QVERIFY(groups.setValue(u"sNombre", name).ok());
        QVERIFY(groups.post().ok());
    }
}

} // namespace tovik::test
