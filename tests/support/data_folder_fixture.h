#pragma once

#include "data/maintenance.h"
#include "data/modulo_datos.h"
#include "security/table_keys.h"
#include "test_support.h"
#include "util/result.h"
#include "util/service.h"

#include <QTemporaryDir>
#include <memory>

namespace tovik::test {

// Key derivations at the lowest cost the file format accepts: the costs travel in the file, so
// the code paths are the same, only faster.
class CheapKeyDerivation final : public KeyDerivationCost {
public:
    quint32 opsLimit() const override { return 1; }
    quint32 memoryKiB() const override { return 8 * 1024; }
};

// The pause after an upgrade, not waited.
class NoPause final : public UpgradePause {
public:
    void wait(std::chrono::milliseconds) override {}
};

// One test's program data: a temporary folder holding the options file and the database folder,
// scripted dialogs and password entry, a fake host and cursor and no pauses in place of the real
// ones, all put back when it ends. The database folder starts empty; createInitialTables() fills
// it from the program's initial database and openModule() opens a data module on it as the
// program does at start-up.
class DataFolderFixture {
public:
    // The program's data folder is the temporary folder itself, or subFolder inside it.
    explicit DataFolderFixture(const QString& subFolder = {});
    ~DataFolderFixture();
    DataFolderFixture(const DataFolderFixture&) = delete;
    DataFolderFixture& operator=(const DataFolderFixture&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    // A path inside the temporary folder; the folder itself without a name.
    QString path(const QString& name = {}) const;
    QString folder() const; // the database folder
    QString optionsPath() const;

    Result<void> createInitialTables() const;
    // Creates the initial tables and opens the data module on them; false when either fails.
    bool openModule();
    TFormModuloDatos* module() const { return m_module.get(); }
    void closeModule() { m_module.reset(); }
    // Sets the program password through the opened module, re-enciphering the tables; an empty
    // password removes it.
    Result<void> setProgramPassword(const QString& password);

    ScriptedDialogs dialogs;
    ScriptedEntry entry;
    NoDelay delay;
    FakeHostInfo host;
    RecordingDisplay cursor;
    NoPause pause;
    CheapKeyDerivation keyCost;

private:
    QTemporaryDir m_dir;
    const ScopedService<DialogService> m_dialogScope{dialogs};
    const ScopedService<PasswordEntry> m_entryScope{entry};
    const ScopedService<PasswordDelay> m_delayScope{delay};
    const ScopedService<HostInfo> m_hostScope{host};
    const ScopedService<CursorDisplay> m_cursorScope{cursor};
    const ScopedService<UpgradePause> m_pauseScope{pause};
    const ScopedService<KeyDerivationCost> m_keyCostScope{keyCost};
    std::unique_ptr<TFormModuloDatos> m_module;
};

} // namespace tovik::test
