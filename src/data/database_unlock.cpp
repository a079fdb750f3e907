#include "data/database_unlock.h"

#include "data/catalogue.h"
#include "data/modulo_datos.h"
#include "engine/engine_codes.h"
#include "engine/session.h"
#include "security/password_prompts.h"
#include "security/program_password.h"
#include "security/table_keys.h"
#include "util/program_folders.h"
#include "util/service.h"

#include <QDir>
#include <QFile>
#include <vector>

namespace tovik {

namespace {

constexpr qint64 kFirstPageSize = 4096;

bool blobStoreOpensWithKeysOf(const QString& folder, const std::vector<SecretBytes>& typed);

// Passes the questions on and keeps a copy of each answer, so that a main table that does not
// open can afterwards be told damaged or locked. The copies are wiped with it. No one is asked for
// a password while the blob store opens with the built-in key: the main table is under that key
// too, so it refused it because it is damaged.
class RecordedEntry final : public PasswordEntry {
public:
    RecordedEntry(PasswordEntry& inner, QString folder)
        : m_inner(inner)
        , m_folder(std::move(folder)) {}
    std::optional<SecretBytes> ask(const QString& caption) override {
        if (m_answers.empty() && blobStoreOpensWithKeysOf(m_folder, {}))
            return std::nullopt;
        std::optional<SecretBytes> typed = m_inner.ask(caption);
        if (typed && !typed->isEmpty())
            m_answers.push_back(typed->clone());
        return typed;
    }
    const std::vector<SecretBytes>& answers() const { return m_answers; }

private:
    PasswordEntry& m_inner;
    QString m_folder;
    std::vector<SecretBytes> m_answers;
};

// A first page of one repeated byte (a file of zeros) holds no table under any key.
bool firstPageBlank(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray page = file.read(kFirstPageSize);
    return !page.isEmpty() && page.count(page.front()) == page.size();
}

bool blobStoreOpensWithKeysOf(const QString& folder, const std::vector<SecretBytes>& typed) {
    std::vector<SecretBytes> keys = builtinTableKeys();
    for (const SecretBytes& answer : typed) {
        const Result<SecretBytes> form = passwordTableForm(answer.view());
        if (!form)
            continue;
        Result<std::vector<SecretBytes>> derived = passwordTableKeys(folder, *form);
        if (!derived)
            continue;
        for (SecretBytes& key : *derived)
            keys.push_back(std::move(key));
    }
    for (const SecretBytes& key : keys) {
        engine::Session probe(QStringLiteral("DamageProbe"));
        probe.addPassword(key.view());
        if (probe.attach(folder, kBdBlobs))
            return true;
    }
    return false;
}

Failure damagedMainTable(const QString& folder) {
    return Failure{QStringLiteral("The table %1 in %2 is damaged")
                       .arg(kBdPpal, QDir::toNativeSeparators(folder)),
                   engine::kDamagedTable};
}

} // namespace

Result<void> unlockDatabases(TFormModuloDatos& module) {
    const QString folder = Directorio_Bases_Datos();
    if (firstPageBlank(QDir(folder).filePath(kBdPpal + QStringLiteral(".dat"))))
        return damagedMainTable(folder);
    RecordedEntry recorded(Service<PasswordEntry>::get(), folder);
    const Result<void> unlocked = [&] {
        const ScopedService<PasswordEntry> scope(recorded);
        return module.Comprobar_Acceso_Bases_Datos();
    }();
    if (!unlocked && unlocked.failure().code == engine::kWrongPassword &&
        blobStoreOpensWithKeysOf(folder, recorded.answers()))
        return damagedMainTable(folder);
    return unlocked;
}

} // namespace tovik
