#include "cli/cli_database.h"

#include "backup/restore_swap.h"
#include "cli/collected_dialogs.h"
#include "data/catalogue.h"
#include "data/key_upgrade.h"
#include "data/table_rewrite.h"
#include "engine/engine_codes.h"
#include "options/options_store.h"
#include "security/builtin_values.h"
#include "security/program_password.h"
#include "security/table_keys.h"
#include "util/program_folders.h"
#include "util/system_services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <vector>

namespace tovik::cli {

namespace {

constexpr qint64 kFirstPageSize = 4096;

// Passes every question on and keeps a copy of each answer, so that a main table that does not
// open can afterwards be told damaged or locked. The copies are wiped with it.
class RecordedEntry final : public PasswordEntry {
public:
    explicit RecordedEntry(PasswordEntry& inner)
        : m_inner(inner) {}
    std::optional<SecretBytes> ask(const QString& caption) override {
        std::optional<SecretBytes> typed = m_inner.ask(caption);
        if (typed && !typed->isEmpty())
            m_answers.push_back(typed->clone());
        return typed;
    }
    const std::vector<SecretBytes>& answers() const { return m_answers; }

private:
    PasswordEntry& m_inner;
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

// The engine reports a wrong key and a damaged first page alike. The main table is damaged, not
// locked, when the table kept under the same key (the blobs) opens with a key the main table
// refused: the built-in one, or the table form of a password typed at the prompt.
bool mainTableDamaged(const QString& folder, const std::vector<SecretBytes>& typed) {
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

Failure damagedMainTable() {
    return Failure{QStringLiteral("The table %1 in %2 is damaged; run tovik-cli repair.")
                       .arg(kBdPpal, Directorio_Bases_Datos()),
                   engine::kDamagedTable};
}

} // namespace

CliDatabase::CliDatabase(const Streams& streams)
    : m_entry(streams.passwordFromStdin)
    , m_entryScope(m_entry)
    , m_module(std::make_unique<TFormModuloDatos>()) {}

CliDatabase::~CliDatabase() {
    m_module.reset();
}

Result<void> CliDatabase::open() {
    // A change of the data that ended half-way is completed or undone before the options and
    // the tables are read.
    if (auto recovered = recoverInterruptedRewrite(Directorio_Bases_Datos(), Ruta_Opciones());
        !recovered)
        return recovered;
    bool upgraded = false;
    bool obsolete = false;
    if (auto read = Leer_Opciones(upgraded, obsolete); !read)
        return read;
    if (obsolete)
        return fail(QStringLiteral("The options were written by a later version of the program; "
                                   "run version %1 or later.")
                        .arg(Version_Programa().left(4)));
    if (!QFileInfo(Directorio_Bases_Datos()).isDir())
        return fail(QStringLiteral("There is no database folder %1. Run tovik-cli init first.")
                        .arg(Directorio_Bases_Datos()),
                    engine::kFolderError);
    if (auto recovered = recoverInterruptedRestore(Directorio_Bases_Datos()); !recovered)
        return recovered;
    const QString mainTable =
        QDir(Directorio_Bases_Datos()).filePath(kBdPpal + QStringLiteral(".dat"));
    if (firstPageBlank(mainTable))
        return damagedMainTable();
    RecordedEntry recorded(m_entry);
    const Result<void> unlocked = [&] {
        const ScopedService<PasswordEntry> scope(recorded);
        return m_module->Comprobar_Acceso_Bases_Datos();
    }();
    if (!unlocked) {
        if (unlocked.failure().code == engine::kWrongPassword &&
            mainTableDamaged(Directorio_Bases_Datos(), recorded.answers()))
            return damagedMainTable();
        return unlocked;
    }
    // The program password given to open the data is an accepted access to the confidential
    // fields: a command asks again only once the minutes of that rule have passed.
    if (!m_module->startupUnlock().typedTableForm().isEmpty())
        resetFieldAccess(currentDateTime());
    // Tables of an older release are still keyed with the passwords themselves.
    if (auto upgraded = upgradeDatabaseKeys(*m_module); !upgraded)
        return upgraded.failure();
    if (!openPermanentTables())
        return fail(QStringLiteral("The tables of %1 could not be opened; run tovik-cli repair "
                                   "to mend them.")
                        .arg(Directorio_Bases_Datos()),
                    engine::kDamagedTable);
    return {};
}

bool CliDatabase::openPermanentTables() {
    // The module offers to repair tables that do not open, which only the desktop program can
    // do on the spot: here the question is declined unasked and the failure says what to run.
    CollectedDialogs declined;
    const ScopedService<DialogService> scope(declined);
    return m_module->Abrir_Bases_Datos_Permanentes(true);
}

int exitCodeFor(const Failure& failure) {
    if (failure.code == kRefusedInput)
        return ExitUsage;
    return failure.code == engine::kWrongPassword ? ExitWrongPassword : ExitFailure;
}

int report(Streams streams, const QString& command, const Failure& failure) {
    QString message = failure.message;
    message.replace(QLatin1Char('\r'), QLatin1Char(' '));
    streams.err << "tovik-cli " << command << ": " << message;
    if (failure.code > 0)
        streams.err << " (error " << failure.code << ")";
    streams.err << Qt::endl;
    return exitCodeFor(failure);
}

} // namespace tovik::cli
