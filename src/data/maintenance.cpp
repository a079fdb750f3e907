#include "data/maintenance.h"

#include "data/catalogue.h"
#include "data/database_unlock.h"
#include "data/modulo_datos.h"
#include "data/progress.h"
#include "data/upgrade_progress.h"
#include "engine/engine_codes.h"
#include "engine/raw_key.h"
#include "engine/session.h"
#include "engine/table_maintenance.h"
#include "errors/error_log.h"
#include "errors/error_reporter.h"
#include "options/options_store.h"
#include "security/builtin_values.h"
#include "security/program_password.h"
#include "security/table_keys.h"
#include "util/busy_cursor.h"
#include "util/file_copy.h"
#include "util/message_dialogs.h"
#include "util/module_windows.h"
#include "util/paths.h"
#include "util/private_files.h"
#include "util/program_folders.h"
#include "util/secure_memory.h"
#include "util/system_services.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <memory>
#include <optional>

namespace tovik {

namespace {

const QString kTableFilePattern = QStringLiteral("*.dat");
const QString kVersionFilePattern = QStringLiteral("BD*.DAT");

class SleepingPause final : public UpgradePause {
public:
    void wait(std::chrono::milliseconds duration) override { QThread::msleep(duration.count()); }
};

// Runs the step with each candidate key until one is not refused as wrong.
template <class Step>
auto withEachKey(const TableKeys& keys, Step step) -> decltype(step(QByteArray())) {
    auto result = step(keys.isEmpty() ? QByteArray() : keys.first());
    for (qsizetype i = 1; i < keys.size(); ++i) {
        if (result || result.failure().code != engine::kWrongPassword)
            break;
        result = step(keys.at(i));
    }
    return result;
}

void logOnly(const QString& sentence, const Failure& failure) {
    const QString message = errorReporter().redact(failure.message);
    appendToErrorLogAsking(errorLogBytes(errorLogEntry(sentence, message, failure.code)));
}

// The engine reports 5..100 per table; a cancel of the progress shown around the work (if any)
// stops it with nothing changed.
engine::ProgressCallback cancellable() {
    return [](int) { return !Service<ProgressReporter>::get().cancelled(); };
}

// The key the table is under whatever its first page says: the built-in one for a table kept
// under it (no other key is possible there), else the key that opens the other table under the
// program password, asking for that password when it is not known.
Result<SecretBytes> confirmedKeyOf(const QString& folder, const QString& table) {
    const QString witness = keyWitnessOf(table);
    if (witness.isEmpty())
        return builtinTableKey();
    if (auto taken = takeProgramPassword(folder); !taken)
        return taken.failure();
    std::vector<SecretBytes> keys;
    if (Result<std::vector<SecretBytes>> program = programTableKeys(folder))
        keys = std::move(program.value());
    for (SecretBytes& key : builtinTableKeys())
        keys.push_back(std::move(key));
    for (SecretBytes& key : keys) {
        std::vector<SecretBytes> one;
        one.push_back(key.clone());
        if (tableOpensWith(folder, witness, one))
            return std::move(key);
    }
    return fail(QStringLiteral("The table %1 cannot be mended: no key the program knows opens it "
                               "or %2, which is kept under the same key.")
                    .arg(table, witness),
                engine::kDamagedTable);
}

Result<engine::RepairReport> rebuildWithoutFirstPage(const QString& folder, const QString& table,
                                                     const QString& newPath) {
    if (!programTables().contains(table, Qt::CaseInsensitive))
        return fail(QStringLiteral("The first page of the table %1 cannot be read, and it is no "
                                   "table of this program that could be rebuilt. The file was "
                                   "left as it was.")
                        .arg(table),
                    engine::kDamagedTable);
    const Result<SecretBytes> key = confirmedKeyOf(folder, table);
    if (!key)
        return key.failure();
    return engine::rebuildUnreadableTable(folder, table, *key, programTableSchema(table),
                                          kTableStructureVersion, newPath);
}

// Builds the new file of one table beside it, with the table's own order of passwords; a repair
// notes what it found. A sound table leaves no new file, so the repair leaves it as it is.
Result<void> stageTable(TableRewrite& rewrite, const QString& folder, const QString& table,
                        MaintenanceMode maintenanceMode, RepairLog& log) {
    const TableKeys keys = keysForTable(table);
    const QString finalPath = Combinar_Ruta(folder, table + QStringLiteral(".dat"));
    return rewrite.stageWith(finalPath, [&](const QString& newPath) -> Result<void> {
        if (maintenanceMode == MaintenanceMode::Compress)
            return withEachKey(keys, [&](const QByteArray& key) {
                return engine::optimizeTable(folder, table, key, false, cancellable(), newPath);
            });
        const auto repair = [&](const TableKeys& candidates) {
            return withEachKey(candidates, [&](const QByteArray& key) {
                return engine::repairTable(folder, table, key, false, cancellable(), newPath);
            });
        };
        auto repaired = repair(keys);
        // The program password is not known when the main table did not open: with it taken,
        // a table under it may open after all.
        if (!repaired && repaired.failure().code == engine::kWrongPassword &&
            !keyWitnessOf(table).isEmpty() && !Hay_Password_Programa()) {
            if (auto taken = takeProgramPassword(folder); !taken)
                return taken;
            if (Hay_Password_Programa())
                repaired = repair(keysForTable(table));
        }
        // No key reads the first page: under the key the table is known to be under, the page is
        // damaged, not the key wrong.
        if (!repaired && repaired.failure().code == engine::kWrongPassword)
            repaired = rebuildWithoutFirstPage(folder, table, newPath);
        if (!repaired)
            return repaired.failure();
        log.append({table, *repaired});
        return {};
    });
}

// A failure with the sentence it is reported under.
struct MaintenanceFailure {
    Failure failure;
    QString sentence;
};

// The new file of every table, staged in `rewrite`; stops at the first table that fails.
std::optional<MaintenanceFailure> stageTables(TableRewrite& rewrite, const QStringList& tables,
                                              MaintenanceMode maintenanceMode, ProgressScope& scope,
                                              RepairLog& log) {
    const QString folder = Directorio_Bases_Datos();
    const int count = static_cast<int>(tables.size());
    scope.setRange(0, count);
    for (int i = 0; i < count; ++i) {
        const QString& table = tables.at(i);
        scope.setPosition(i);
        const QString sentence = (maintenanceMode == MaintenanceMode::Compress
                                      ? QStringLiteral("Error compressing the file \"%1\"")
                                      : QStringLiteral("Error repairing the file \"%1\""))
                                     .arg(table);
        if (!scope.step(table, 0))
            return MaintenanceFailure{
                fail(QStringLiteral("The data %1 was cancelled; no table was changed.")
                         .arg(maintenanceWord(maintenanceMode)),
                     engine::kOperationCancelled),
                sentence};
        if (auto staged = stageTable(rewrite, folder, table, maintenanceMode, log); !staged)
            return MaintenanceFailure{staged.failure(), sentence};
    }
    return std::nullopt;
}

// After the commit the session reads the new files, not the ones they replaced. Without it
// nothing was replaced, so each damaged file is still the table itself and its copy goes.
void settle(engine::Database& database, const QStringList& tables, bool committed, RepairLog& log) {
    if (committed) {
        for (const QString& table : tables)
            database.session().detach(table);
        return;
    }
    for (const RepairedTable& table : log) {
        if (!table.report.damagedCopy.isEmpty())
            QFile::remove(table.report.damagedCopy);
    }
    log.clear();
}

// The new files of every table, then one commit that puts them all in place; until the commit
// no table has changed. The first failure is reported and stops the whole.
bool maintainTables(engine::Database& database, MaintenanceMode maintenanceMode,
                    ProgressScope& scope, RepairLog& log, const RewriteStepHook& stepHook) {
    const QString folder = Directorio_Bases_Datos();
    const QString mask = Combinar_Ruta(folder, kTableFilePattern);
    const QStringList tables = Listar_Ficheros(mask, false, false, false);
    if (tables.isEmpty()) // tells that no file matches
        return maintenanceMode == MaintenanceMode::Compress
                   ? Optimizar_Tablas(database, mask, allTableKeys(), false)
                   : Reparar_Tablas(database, mask, allTableKeys(), {}, &log);

    const QString wholeSentence = maintenanceMode == MaintenanceMode::Compress
                                      ? QStringLiteral("Error compressing the databases")
                                      : QStringLiteral("Error repairing the databases");
    auto begun = TableRewrite::begin(folder, Ruta_Opciones(), stepHook);
    if (!begun) {
        reportFailure(begun.failure(), wholeSentence);
        return false;
    }
    std::unique_ptr<TableRewrite> rewrite = std::move(*begun);
    std::optional<MaintenanceFailure> failed =
        stageTables(*rewrite, tables, maintenanceMode, scope, log);
    if (!failed) {
        if (auto committed = rewrite->commit(); !committed)
            failed = MaintenanceFailure{committed.failure(), wholeSentence};
    }
    const bool committed = rewrite->committed();
    rewrite.reset(); // the new files of a change that was not made go now
    settle(database, tables, committed, log);
    if (failed) {
        reportFailure(failed->failure, failed->sentence);
        return false;
    }
    scope.setPosition(static_cast<int>(tables.size()));
    return true;
}

// A table rebuilt without its first page: how many rows came back is known, how many did not
// is not.
QString firstPageLine(const RepairedTable& table) {
    const QString copy = QDir::toNativeSeparators(table.report.damagedCopy);
    if (table.report.rowsSalvaged == 0)
        return QStringLiteral("%1: its first page could not be read and no row could be "
                              "salvaged; the table was rebuilt empty and the damaged file is kept "
                              "as %2. A backup of the data holds its rows.")
            .arg(table.name, copy);
    return QStringLiteral("%1: its first page could not be read; %2 rows were salvaged from its "
                          "other pages, others may be lost; the damaged file is kept as %3.")
        .arg(table.name)
        .arg(table.report.rowsSalvaged)
        .arg(copy);
}

// What keeps a repair from being a success: a main table that is not there to mend, and each
// table that lost rows. The lines name the copies of the damaged files.
QStringList repairFailures(const QString& folder, const RepairLog& log) {
    QStringList lines;
    const QFileInfo main(Combinar_Ruta(folder, kBdPpal + QStringLiteral(".dat")));
    if (main.isDir())
        lines.append(QStringLiteral("%1: a folder stands in place of the table file %2, so the "
                                    "table could not be mended.")
                         .arg(kBdPpal, QDir::toNativeSeparators(main.absoluteFilePath())));
    else if (!main.exists())
        lines.append(QStringLiteral("%1: the table file %2 is missing, so the table could not be "
                                    "mended.")
                         .arg(kBdPpal, QDir::toNativeSeparators(main.absoluteFilePath())));
    for (const RepairedTable& table : log) {
        if (table.report.firstPageLost)
            lines.append(firstPageLine(table));
        else if (table.report.rowsLost > 0)
            lines.append(QStringLiteral("%1: %2 of %3 rows salvaged; the damaged file is kept as "
                                        "%4.")
                             .arg(table.name)
                             .arg(table.report.rowsSalvaged)
                             .arg(table.report.rowsBefore())
                             .arg(QDir::toNativeSeparators(table.report.damagedCopy)));
    }
    return lines;
}

// Tables that were damaged but came back whole: a success, whose copies are named all the same.
QStringList mendedWhole(const RepairLog& log) {
    QStringList lines;
    for (const RepairedTable& table : log) {
        if (table.report.wasDamaged && !table.report.firstPageLost && table.report.rowsLost == 0)
            lines.append(QStringLiteral("%1: all %2 rows salvaged; the damaged file is kept as %3.")
                             .arg(table.name)
                             .arg(table.report.rowsSalvaged)
                             .arg(QDir::toNativeSeparators(table.report.damagedCopy)));
    }
    return lines;
}

// --- format upgrade ------------------------------------------------------------------------

struct FormatRun {
    bool interactive = false;
    BackupCallback backup;
    bool offered = false;
};

void Ofrecer_Backup(FormatRun& run) {
    if (run.offered || !run.interactive || !run.backup)
        return;
    run.offered = true;
    const bool save = Pedir_Confirmacion(
        QString(),
        QStringLiteral("Warning: the structure of the program databases is going to be "
                       "changed.\r\rBefore performing this operation you should make a backup of "
                       "your data.\r\rDo you want to save your data now? (recommended)"),
        false);
    if (save)
        run.backup();
}

Result<bool> upgradeFormat(const QString& folder, const QString& table) {
    return withEachKey(keysForTable(table), [&](const QByteArray& key) {
        return engine::upgradeTable(folder, table, key);
    });
}

bool olderFormat(const engine::TableFacts& facts) {
    return facts.formatVersion < kCurrentFormatVersion;
}

// --- copy aside ----------------------------------------------------------------------------

QByteArray hashOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return hash.result();
}

// Copies every plain file (hidden ones included) of the source into the target and checks each
// copy against its source.
Result<void> copyVerified(const QString& source, const QString& target) {
    const QFileInfoList files =
        QDir(source).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& file : files) {
        const QString copy = QDir(target).filePath(file.fileName());
        if (auto copied = copyFileSafely(file.absoluteFilePath(), copy); !copied)
            return copied;
        const QByteArray expected = hashOf(file.absoluteFilePath());
        if (expected.isEmpty() || hashOf(copy) != expected)
            return fail(QStringLiteral("The copy of %1 in %2 does not match the original.")
                            .arg(file.fileName(), target),
                        engine::kWriteError);
    }
    return {};
}

Result<void> emptyFolder(const QString& folder) {
    QDir dir(folder);
    if (dir.exists() && !dir.removeRecursively())
        return fail(QStringLiteral("The folder %1 could not be emptied.").arg(folder),
                    engine::kCannotDelete);
    if (!makePrivateFolder(folder))
        return fail(QStringLiteral("The folder %1 could not be created.").arg(folder),
                    engine::kFolderError);
    return {};
}

// The folder's files copied into the working folder, so that they can come back when the
// upgrade fails. The copy is removed only when it is no longer the only good one.
class CopyAside {
public:
    CopyAside(QString folder, QString aside)
        : m_folder(std::move(folder))
        , m_aside(std::move(aside)) {}

    Result<void> make() {
        if (auto emptied = emptyFolder(m_aside); !emptied)
            return emptied;
        m_touched = true;
        if (auto copied = copyVerified(m_folder, m_aside); !copied)
            return copied;
        m_made = true;
        return {};
    }
    // Puts the copied files back; the copy stays when any of them did not come back intact.
    Result<void> restore() {
        if (!m_made)
            return {};
        if (auto back = copyVerified(m_aside, m_folder); !back) {
            m_keep = true;
            return fail(QStringLiteral("%1 The files as they were before the upgrade are kept in "
                                       "%2.")
                            .arg(back.message(), keepOutsideWorkingFolder()),
                        back.failure().code);
        }
        return {};
    }
    // A partial copy goes as well: the files it copied are still in the folder.
    void discard() {
        if (m_touched && !m_keep)
            QDir(m_aside).removeRecursively();
    }

private:
    // The working folder is emptied at exit and by the next upgrade, so a copy that is still
    // needed moves beside the database folder when it can.
    QString keepOutsideWorkingFolder() {
        const QString kept = m_folder + QStringLiteral(" before upgrade ") +
                             currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh.mm.ss"));
        if (QDir().rename(m_aside, kept))
            m_aside = kept;
        return m_aside;
    }

    QString m_folder;
    QString m_aside;
    bool m_touched = false;
    bool m_made = false;
    bool m_keep = false;
};

// --- data structure ------------------------------------------------------------------------

bool isPending(const QString& folder, int indexNumber, const TableKeys& keys) {
    const QString table = Nombre_Tabla_Indice(indexNumber);
    if (!QFileInfo::exists(QDir(folder).filePath(table + QStringLiteral(".dat"))))
        return false;
    const Result<engine::TableFacts> facts = engine::readTableFacts(folder, table, keys);
    return facts && facts->userMajor != kExpectedVersions.at(indexNumber);
}

Result<void> alterMainTable(const QString& folder, const TableKeys& keys) {
    const QString table = Nombre_Tabla_Indice(0);
    const Result<engine::TableFacts> facts = engine::readTableFacts(folder, table, keys);
    if (!facts)
        return facts.failure();
    if (facts->userMajor >= kExpectedVersions.at(0))
        return {};
    engine::Alteration alteration;
    alteration.userMajor = kExpectedVersions.at(0);
    alteration.userMinor = 0;
    return withEachKey(keys, [&](const QByteArray& key) {
        return engine::alterTable(folder, table, key, alteration, cancellable());
    });
}

void repairAfterFailure(const QString& folder, const TableKeys& keys) {
    const QString table = Nombre_Tabla_Indice(0);
    const auto repaired = withEachKey(keys, [&](const QByteArray& key) {
        return engine::repairTable(folder, table, key, false);
    });
    if (!repaired)
        reportFailure(repaired.failure(), QStringLiteral("Repair Table: Tbl") + table);
}

struct StructureRun {
    QString folder;
    bool showErrors = false;
    std::array<bool, kTableIndexCount> errors{};
};

// Steps 6 and 7: the tables themselves.
void upgradeStructure(StructureRun& run, const std::array<bool, kTableIndexCount>& pending,
                      const TableKeys& keys, UpgradeProgressScope& window) {
    run.errors.fill(false);
    if (pending.at(0)) {
        if (auto altered = alterMainTable(run.folder, keys); !altered) {
            logOnly(QStringLiteral("Upgrading the table %1").arg(Nombre_Tabla_Indice(0)),
                    altered.failure());
            run.errors[0] = true;
            repairAfterFailure(run.folder, keys);
        }
        window.advance(1);
    }
    Borrar_Ficheros_Obsoletos(run.folder, QStringLiteral("Bd*"));
    window.setPosition(static_cast<int>(std::count(pending.begin(), pending.end(), true)));
}

QString failedTables(const StructureRun& run) {
    QStringList names;
    for (int i = 0; i < kTableIndexCount; ++i) {
        if (run.errors.at(i))
            names.append(Nombre_Tabla_Indice(i));
    }
    return names.join(QStringLiteral(", "));
}

void showUpgradeErrors(const QString& list) {
    Mostrar_Aviso(QString(),
                  QStringLiteral("Errors have been found while upgrading the following "
                                 "databases:\r\r%1\r\rPlease, to fix this problem contact the "
                                 "author at:\r%2")
                      .arg(list, webAddress()),
                  MessageKind::Error);
}

void registerPasswords() {
    engine::Session& session = engine::Session::defaultSession();
    addTableKeys(session, builtinTableKeys());
    const Result<std::vector<SecretBytes>> keys = programTableKeys(Directorio_Bases_Datos());
    if (keys)
        addTableKeys(session, *keys);
}

} // namespace

UpgradePause& UpgradePause::fallback() {
    static SleepingPause pause;
    return pause;
}

QString maintenanceWord(MaintenanceMode maintenanceMode) {
    return maintenanceMode == MaintenanceMode::Compress ? QStringLiteral("compression")
                                                        : QStringLiteral("repairing");
}

bool confirmMaintenance(MaintenanceMode maintenanceMode) {
    return Pedir_Confirmacion(QString(),
                              QStringLiteral("Do you want to start the data %1 now?")
                                  .arg(maintenanceWord(maintenanceMode)),
                              true);
}

TableKeys allTableKeys() {
    std::vector<SecretBytes> secrets;
    if (Result<std::vector<SecretBytes>> program = programTableKeys(Directorio_Bases_Datos()))
        secrets = std::move(program.value());
    else
        reportFailure(program.failure(), QStringLiteral("Keys of the protected tables"));
    for (SecretBytes& key : builtinTableKeys())
        secrets.push_back(std::move(key));
    // Raw keys cost nothing to try; passwords of older files cost a derivation each.
    TableKeys keys;
    for (const bool raw : {true, false}) {
        for (const SecretBytes& key : secrets) {
            if (engine::isRawKey(key) == raw)
                keys.append(key.view().toByteArray());
        }
    }
    return keys;
}

TableKeys keysForTable(const QString& programTableName) {
    TableKeys keys = allTableKeys();
    const bool underProgramPassword = programTableName.compare(kBdPpal, Qt::CaseInsensitive) == 0 ||
                                      programTableName.compare(kBdBlobs, Qt::CaseInsensitive) == 0;
    if (!underProgramPassword)
        keys.move(keys.indexOf(builtinTableKey().view().toByteArray()), 0);
    return keys;
}

bool maintainDatabases(TFormModuloDatos& dataModule, MaintenanceMode maintenanceMode,
                       const RewriteStepHook& stepHook) {
    const BusyCursor cursor;
    closeModuleWindows();
    dataModule.Cerrar_Bases_Datos_Permanentes();
    bool done = false;
    RepairLog log;
    {
        ProgressRequest request;
        request.caption = maintenanceMode == MaintenanceMode::Compress
                              ? QStringLiteral("Compress databases")
                              : QStringLiteral("Repair databases");
        ProgressScope scope(request);
        done = maintainTables(dataModule.DbBds, maintenanceMode, scope, log, stepHook);
    }
    const QStringList failures = maintenanceMode == MaintenanceMode::Repair
                                     ? repairFailures(Directorio_Bases_Datos(), log)
                                     : QStringList();
    if (!failures.isEmpty()) {
        Mostrar_Aviso(QString(),
                      QStringLiteral("The data %1 could not mend everything:\r\r%2")
                          .arg(maintenanceWord(maintenanceMode), failures.join(QLatin1Char('\r'))),
                      MessageKind::Error);
        done = false;
    } else if (done) {
        QString text = QStringLiteral("The data %1 has finished successfully")
                           .arg(maintenanceWord(maintenanceMode));
        if (const QStringList mended = mendedWhole(log); !mended.isEmpty())
            text += QStringLiteral("\r\r") + mended.join(QLatin1Char('\r'));
        Mostrar_Aviso(QString(), text, MessageKind::Information);
    }
    const bool reopened = dataModule.Abrir_Bases_Datos_Permanentes(true);
    return done && reopened;
}

QString defaultTableLocale() {
    // The engine writes every new table in this locale, so it is the one all tables share.
    return QStringLiteral("ANSI Standard");
}

Result<bool> Actualizar_Version_Bases_Datos(const QString& folder, bool interactive,
                                            const BackupCallback& backup) {
    const BusyCursor cursor;
    const QString locale = defaultTableLocale();
    registerPasswords();
    const TableKeys keys = allTableKeys();
    const QStringList tables =
        Listar_Ficheros(Combinar_Ruta(folder, kVersionFilePattern), false, false, false);
    if (tables.isEmpty())
        return false;

    FormatRun run{interactive, backup, false};
    bool upgraded = false;
    bool firstUpgraded = false;
    Result<engine::TableFacts> first = engine::readTableFacts(folder, tables.first(), keys);
    if (!first)
        return first.failure();
    if (olderFormat(*first)) {
        Ofrecer_Backup(run);
        const Result<bool> result = upgradeFormat(folder, tables.first());
        if (!result)
            return result.failure();
        upgraded = firstUpgraded = *result;
    }
    const bool localeDiffers = first->locale != locale;

    std::optional<UpgradeProgressScope> window;
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const QString& table = tables.at(i);
        const Result<engine::TableFacts> facts =
            i == 0 ? first : engine::readTableFacts(folder, table, keys);
        const bool older = facts && olderFormat(*facts) && !(i == 0 && firstUpgraded);
        if (!older && !localeDiffers && !(i == 0 && firstUpgraded))
            continue;
        if (!window)
            window.emplace(UpgradeKind::DataVersion, static_cast<int>(tables.size() - i));
        if (older) {
            Ofrecer_Backup(run);
            // A table that fails stays as it was; opening it reports the damage later.
            const Result<bool> result = upgradeFormat(folder, table);
            upgraded = upgraded || (result && *result);
        }
        if (localeDiffers)
            Cambiar_Idioma_Tabla(folder, table, locale, false, keysForTable(table));
        window->advance(1);
    }
    window.reset();
    Borrar_Ficheros_Obsoletos(folder, QStringLiteral("Bd*"));
    return upgraded;
}

bool Actualizar_Estructura_Bases_Datos(const QString& folder, bool interactive, bool showErrors,
                                       const BackupCallback& backup) {
    const BusyCursor cursor;
    const bool copyAside = !Misma_Ruta(folder, Directorio_Temporal());
    const Result<bool> format = Actualizar_Version_Bases_Datos(folder, interactive, backup);
    if (!format) {
        logOnly(QStringLiteral("Upgrading the data version"), format.failure());
        return false;
    }
    registerPasswords();
    const TableKeys keys = allTableKeys();

    std::array<bool, kTableIndexCount> pending{};
    int count = 0;
    for (int i = 0; i < kTableIndexCount; ++i) {
        pending[i] = isPending(folder, i, keys);
        count += pending[i] ? 1 : 0;
    }
    if (count == 0)
        return true;
    if (interactive && backup && !*format) {
        FormatRun run{interactive, backup, false};
        Ofrecer_Backup(run);
    }

    StructureRun run{folder, showErrors, {}};
    CopyAside aside(folder, Directorio_Temporal());
    {
        UpgradeProgressScope window(UpgradeKind::DataStructure, count);
        if (copyAside) {
            if (auto made = aside.make(); !made) {
                // Without a good copy the tables are not touched at all.
                logOnly(QStringLiteral("Copying the databases aside"), made.failure());
                run.errors[0] = true;
                aside.discard();
                if (showErrors)
                    showUpgradeErrors(Nombre_Tabla_Indice(0));
                return false;
            }
        }
        upgradeStructure(run, pending, keys, window);
        const QString list = failedTables(run);
        if (!list.isEmpty()) {
            if (copyAside) {
                if (auto restored = aside.restore(); !restored)
                    reportFailure(restored.failure(),
                                  QStringLiteral("Error restoring the databases"));
            }
            if (showErrors)
                showUpgradeErrors(list);
        } else {
            Service<UpgradePause>::get().wait(std::chrono::seconds(2));
        }
        if (copyAside)
            aside.discard();
    }
    return failedTables(run).isEmpty();
}

} // namespace tovik
