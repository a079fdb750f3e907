#pragma once

#include "data/maintenance.h"
#include "data_folder_fixture.h"
#include "engine/sql_dialect.h"
#include "engine/sqlite_handle.h"
#include "engine/table_maintenance.h"
#include "security/builtin_values.h"
#include "security/table_keys.h"
#include "test_support.h"
#include "util/program_folders.h"
#include "util/result.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>

// What the suites of the data layer's maintenance share.
namespace tovik::test {

// Runs SQL on a table file attached as "t" under the built-in key.
inline Result<void> runOnTable(const QString& path, const QString& sql) {
    Result<engine::ConnectionHandle> db = engine::openConnection();
    if (!db)
        return db.failure();
    Result<engine::Statement> attach =
        engine::Statement::prepare(db->get(), QStringLiteral("ATTACH DATABASE ? AS t KEY ?"));
    if (!attach)
        return attach.failure();
    attach->bind(1, path);
    attach->bindBlob(2, builtinTableKey());
    if (auto attached = attach->run(QStringLiteral("attach")); !attached)
        return attached;
    return engine::execute(db->get(), sql, QStringLiteral("run"));
}

// Adds `rows` rows with long notes to the main table file, then cuts the file to half its
// pages: its definition stays readable, about half its rows do not.
inline Result<void> halveMainTable(const QString& path, int rows) {
    QStringList statements{QStringLiteral("BEGIN")};
    for (int i = 0; i < rows; ++i)
        statements.append(
            QStringLiteral("INSERT INTO t.BdPpal (sNombre, mNotas) VALUES (%1, %2)")
                .arg(engine::sqlQuote(QStringLiteral("Filler %1").arg(i)),
                     engine::sqlQuote(QStringLiteral("Note %1. ").arg(i).repeated(60))));
    statements.append(QStringLiteral("COMMIT"));
    if (auto added = runOnTable(path, statements.join(QStringLiteral(";\n"))); !added)
        return added;
    if (!QFile::resize(path, QFileInfo(path).size() / 4096 / 2 * 4096))
        return fail(QStringLiteral("%1 could not be cut short.").arg(path));
    return {};
}

// Adds `count` blobs of 1 MiB of random bytes to the blob store of the database folder, so that
// rewriting it takes a while.
inline bool addRandomBlobs(const QString& folder, int count) {
    QStringList statements{QStringLiteral("BEGIN")};
    for (int i = 1; i <= count; ++i)
        statements.append(QStringLiteral("INSERT INTO t.BdBlobs (TipoBlob, pFuncion, pRegistro, "
                                         "sNombre, Blob) VALUES (1, 1, %1, 'blob %1', "
                                         "randomblob(1048576))")
                              .arg(i));
    statements.append(QStringLiteral("COMMIT"));
    return runOnTable(QDir(folder).filePath(QStringLiteral("BdBlobs.dat")),
                      statements.join(QStringLiteral(";\n")))
        .ok();
}

// The bytes of every table file of the folder, by file name.
inline QMap<QString, QByteArray> tableFiles(const QString& folder) {
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.dat")}, QDir::Files))
        files.insert(name, readFile(QDir(folder).filePath(name)));
    return files;
}

// The names whose bytes differ between two sets of files taken with tableFiles.
inline QStringList changedFiles(const QMap<QString, QByteArray>& before,
                                const QMap<QString, QByteArray>& now) {
    QStringList changed;
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (now.value(it.key()) != it.value())
            changed.append(it.key());
    }
    return changed;
}

// The rows of every table of the folder, each once it has passed a check of all its pages under
// one of the program's table passwords; -1 for a table that fails it.
inline QMap<QString, qint64> checkedRows(const QString& folder) {
    QMap<QString, qint64> rows;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.dat")}, QDir::Files)) {
        const QString table = name.chopped(4);
        const Result<engine::TableFacts> facts =
            engine::checkTable(folder, table, keysForTable(table));
        rows.insert(table, facts ? facts->rows : -1);
    }
    return rows;
}

// What a change of the tables that ended before its commit, or a killed rebuild, may leave in
// the database folder.
inline QStringList rewriteLeftovers(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.new"), QStringLiteral("*.tmp"),
                                   QStringLiteral("*.tmp-journal"),
                                   QStringLiteral(".rewrite-journal*")},
                                  QDir::Files | QDir::Hidden);
}

} // namespace tovik::test
