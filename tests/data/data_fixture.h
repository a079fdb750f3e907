#pragma once

#include "data/initial_database.h"
#include "data/maintenance.h"
#include "engine/session.h"
#include "engine/sqlite_handle.h"
#include "errors/message_dialogs.h"
#include "options/options_store.h"
#include "security/builtin_values.h"
#include "test_support.h"
#include "util/program_folders.h"
#include "util/result.h"
#include "util/service.h"

#include <QTemporaryDir>

// What the suites of the data layer's maintenance share. TOVIK_INITIAL_SOURCES is the folder of
// the initial database's sources, defined by the suite's build.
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
    attach->bindBlob(2, Password_Tablas());
    if (auto attached = attach->run(QStringLiteral("attach")); !attached)
        return attached;
    return engine::execute(db->get(), sql, QStringLiteral("run"));
}

// The pause after an upgrade, not waited.
class NoPause final : public UpgradePause {
public:
    void wait(std::chrono::milliseconds) override {}
};

// One test's world: the program's data in a temporary folder, options of its own, and scripted
// dialogs, a fake host and cursor and no upgrade pause in place of the real ones, all put back
// when it ends. The database folder starts empty.
class DataFolderFixture {
public:
    DataFolderFixture() {
        setDirectorioDatosPrograma(m_dir.path());
        optionsStore().reset(m_dir.filePath(QStringLiteral("test.opc")));
    }
    ~DataFolderFixture() { engine::Session::defaultSession().close(); }
    DataFolderFixture(const DataFolderFixture&) = delete;
    DataFolderFixture& operator=(const DataFolderFixture&) = delete;

    QString folder() const { return Directorio_Bases_Datos(); }
    // Writes the program's initial tables into the database folder.
    Result<void> createInitialTables() const {
        return Crear_Base_Datos_Inicial(QStringLiteral(TOVIK_INITIAL_SOURCES), folder());
    }

    ScriptedDialogs dialogs;
    FakeHostInfo host;
    RecordingDisplay cursor;
    NoPause pause;

private:
    QTemporaryDir m_dir;
    const ScopedService<DialogService> m_dialogScope{dialogs};
    const ScopedService<HostInfo> m_hostScope{host};
    const ScopedService<CursorDisplay> m_cursorScope{cursor};
    const ScopedService<UpgradePause> m_pauseScope{pause};
};

} // namespace tovik::test
