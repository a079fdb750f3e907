#pragma once

#include "data_folder_fixture.h"
#include "engine/sqlite_handle.h"
#include "security/builtin_values.h"
#include "security/table_keys.h"
#include "test_support.h"
#include "util/program_folders.h"
#include "util/result.h"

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

} // namespace tovik::test
