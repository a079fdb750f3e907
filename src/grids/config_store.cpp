/*
 * Stores and restores the layouts of grid views, vertical grids and toolbar managers as rows of
 * the configuration table. Each row is keyed by user, form, component, a named flag and a name
 * such as the default or the last layout. Every ConfigStore operation reaches the table through
 * Access. Access borrows the configurations window's table when one is set, saving its state and
 * turning off its filter until the operation ends; otherwise it uses a private table. Part maps
 * one part of a StoredLayoutControl to those key fields and moves its layout text in and out of
 * bConfig. Restoring the last layout first captures the default, so the fallback row exists. The
 * free entry points add a busy cursor and report failures instead of returning them.
 */
#include "grids/config_store.h"

#include "data/catalogue.h"
#include "data/data_set_state.h"
#include "engine/database.h"
#include "engine/table.h"
#include "errors/error_log.h"
#include "errors/error_reporter.h"
#include "grids/grid_services_state.h"
#include "util/busy_cursor.h"

#include <QDir>
#include <QFileInfo>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace tovik::grids {

namespace {

using Values = QList<std::pair<QString, QVariant>>;

// Stops at the first failing field and leaves the row unposted; its callers cancel it.
Result<void> setValues(engine::DataSet& table, const Values& values) {
    for (const auto& [field, value] : values) {
        if (auto set = table.setValue(field, value); !set)
            return set;
    }
    return {};
}

// Posts the row being inserted or edited; cancels it when the post fails.
Result<void> postOrCancel(engine::DataSet& table) {
    Result<void> posted = table.post();
    if (!posted)
        table.cancel();
    return posted;
}

// Keeps the first failure of several steps that all run.
class FirstFailure {
public:
    // Only the first failure is kept. Later failures are dropped, and successes change nothing.
    void note(const Result<void>& result) {
        if (!result && !m_failure)
            m_failure = result.failure();
    }
    Result<void> result() const {
        if (m_failure)
            return *m_failure;
        return {};
    }

private:
    std::optional<Failure> m_failure;
};

// A grid view's multi-selection and data source are put aside while "Ultima" is applied and put
// back on every path.
class RestoreBracket {
public:
    // With active false nothing is begun or ended, so one object serves both cases. beginRestore
    // and endRestore always come in pairs for the same part.
    RestoreBracket(StoredLayoutControl& control, int part, bool active)
        : m_control(active ? &control : nullptr)
        , m_part(part) {
        if (m_control)
            m_control->beginRestore(m_part);
    }
    ~RestoreBracket() {
        if (m_control)
            m_control->endRestore(m_part);
    }
    RestoreBracket(const RestoreBracket&) = delete;
    RestoreBracket& operator=(const RestoreBracket&) = delete;

private:
    StoredLayoutControl* m_control;
    int m_part;
};

// Runs an entry point's work: a failure it returns or an error it throws is reported, never
// passed on.
template <class Work>
void guarded(const QString& sentence, Work&& work) noexcept {
    // The second catch hands over the current exception, so a throw of any type is reported too.
    try {
        const Result<void> done = work();
        if (!done)
            reportFailure(done.failure(), sentence);
    } catch (const std::exception& error) {
        Tratar_Excepcion(error, sentence);
    } catch (...) {
        Tratar_Excepcion(std::current_exception(), sentence);
    }
}

QString storeFailedText(const StoredLayoutControl& control) {
    return QStringLiteral("An error has occurred with the table configuration of %1.")
        .arg(control.formName());
}

} // namespace

QString restoreLastFailedText(const QString& title) {
    return QStringLiteral("An error has occurred while restoring a configuration for the "
                          "following table (its default configuration will be restored "
                          "instead):\r\r%1")
        .arg(title);
}

QString restoreDefaultFailedText(const QString& title) {
    return QStringLiteral("An error has occurred while restoring the default configuration for "
                          "this table:\r\r%1")
        .arg(title);
}

QString restoreToolbarsFailedText() {
    return QStringLiteral("An error has occurred while restoring the configuration for the "
                          "toolbars of current module. The default configuration has been "
                          "restored.");
}

// ---- access to the table ----------------------------------------------------------------------

// The table an operation works on: the configurations window's own, with its state saved and its
// filter off until the operation ends, or a private one, closed at the end.
class ConfigStore::Access {
public:
    // A null window table makes Access own a new table on the configuration file, which it closes
    // at the end; otherwise the window's table is borrowed.
    Access(engine::Database& database, engine::Table* windowTable)
        : m_table(windowTable) {
        if (!m_table) {
            m_own = std::make_unique<engine::Table>(database, kBdConfig);
            m_table = m_own.get();
        }
    }
    // The borrowed table gets its saved state back only if open() got as far as saving it.
    ~Access() {
        if (m_own) {
            m_own->close();
            return;
        }
        if (m_saved)
            (void)Restaurar_Estado_DataSet(*m_table, m_state);
    }
    Access(const Access&) = delete;
    Access& operator=(const Access&) = delete;

    // The state is saved before the filter is turned off and any pending change is cancelled. With
    // the filter off, locate can reach rows outside what the window shows, and the refresh rereads
    // them.
    Result<void> open() {
        if (m_own)
            return m_own->open();
        Guardar_Estado_DataSet(*m_table, m_state);
        m_saved = true;
        m_table->setFiltered(false);
        if (m_table->isOpen()) {
            m_table->cancel();
            return m_table->refresh();
        }
        return m_table->open();
    }
    engine::Table& table() { return *m_table; }

private:
    std::unique_ptr<engine::Table> m_own;
    engine::Table* m_table;
    trParamBd m_state;
    bool m_saved = false;
};

// One view of a grid, or the one part of another control, as the rows know it.
struct ConfigStore::Part {
    StoredLayoutControl& control;
    int index;
    int user;
    QString form;
    QString component;
    bool chart;
    int count; // NumCampos: 0 for a chart

    // A chart stores count 0, and its count is never compared against a stored NumCampos.
    static Part of(StoredLayoutControl& control, int index, int user) {
        const bool chart = control.isChart(index);
        return Part{control,
                    index,
                    user,
                    control.formName(),
                    control.partName(index),
                    chart,
                    chart ? 0 : control.itemCount(index)};
    }
    bool isGridView() const { return control.kind() == StoredLayoutControl::Kind::Grid; }
    // An empty title falls back to the component name in error texts.
    QString title() const {
        const QString title = control.partTitle(index);
        return title.isEmpty() ? component : title;
    }
    // userNamed is the key's named flag. Every call in this file passes false, for the default and
    // last rows; named rows are found by Id instead.
    bool locate(engine::DataSet& table, bool userNamed, const QString& name) const {
        return table.locate(kConfigKeyFields, {user, form, userNamed, component, name},
                            engine::LocateOptions{true, false});
    }
    // A new row gets fUsuario and fBorrar false and the part's current count. If a field fails,
    // the caller cancels the row.
    Result<void> appendRow(engine::DataSet& table, const QString& name) const {
        if (auto inserted = table.append(); !inserted)
            return inserted;
        return setValues(table, {{QStringLiteral("pUsuario"), user},
                                 {QStringLiteral("NumCampos"), count},
                                 {QStringLiteral("sForm"), form},
                                 {QStringLiteral("fUsuario"), false},
                                 {QStringLiteral("fBorrar"), false},
                                 {QStringLiteral("sComponente"), component},
                                 {QStringLiteral("sNombre"), name}});
    }
    // The control's layout into bConfig of the row being inserted or edited, and the row
    // posted; without a layout nothing is stored.
    Result<void> store(engine::DataSet& table) const {
        Result<QString> text = control.layoutText(index);
        if (!text) {
            table.cancel();
            return text.failure();
        }
        // bConfig holds the text as UTF-8 bytes; applyCurrent() decodes it with fromUtf8.
        if (auto set = table.setValue(QStringLiteral("bConfig"), text->toUtf8()); !set) {
            table.cancel();
            return set;
        }
        return postOrCancel(table);
    }
    // The layout of the current row applied to the control.
    Result<void> applyCurrent(const engine::DataSet& table) const {
        // An empty bConfig is a failure, not an empty layout, so callers that fall back on failure
        // turn to the default row.
        const QByteArray bytes = table.value(QStringLiteral("bConfig")).toByteArray();
        if (bytes.isEmpty())
            return fail(QStringLiteral("The stored configuration of %1 is empty.").arg(component));
        return control.applyLayoutText(index, QString::fromUtf8(bytes));
    }
};

ConfigStore::ConfigStore(engine::Database& database)
    : m_database(database) {}

// An empty folder, or a file that does not exist yet, counts as writable. Every public operation
// here returns success at once when this is true.
bool ConfigStore::isReadOnly() const {
    if (m_database.folder().isEmpty())
        return false;
    const QFileInfo file(QDir(m_database.folder()).filePath(kBdConfig + QStringLiteral(".dat")));
    // The owner's write bit too: a privileged user could write a file marked read-only.
    return file.exists() && (!file.isWritable() || !(file.permissions() & QFileDevice::WriteOwner));
}

// ---- default and last layouts -----------------------------------------------------------------

Result<void> ConfigStore::captureDefault(Access& access, const Part& part, bool force,
                                         bool recaptureOnNewCount) {
    // An existing default is left alone unless force is set or, with recaptureOnNewCount, a
    // non-chart part's count differs from the stored NumCampos. For example, with 8 stored and the
    // grid now showing 9, the row is edited, NumCampos becomes 9 and the current layout is stored.
    // A missing row is appended and captured.
    engine::Table& table = access.table();
    if (part.locate(table, false, kConfigDefault)) {
        const bool sameCount = table.value(QStringLiteral("NumCampos")).toInt() == part.count;
        if (!force && (!recaptureOnNewCount || part.chart || sameCount))
            return {};
        if (auto edited = table.edit(); !edited)
            return edited;
        if (auto set = table.setValue(QStringLiteral("NumCampos"), part.count); !set) {
            table.cancel();
            return set;
        }
    } else if (auto appended = part.appendRow(table, kConfigDefault); !appended) {
        table.cancel();
        return appended;
    }
    return part.store(table);
}

// Every part is captured even after one fails, and the first failure is returned.
Result<void> ConfigStore::Grabar_Config_Defecto(StoredLayoutControl& control, bool force,
                                                int user) {
    if (isReadOnly())
        return {};
    Access access(m_database, m_windowTable);
    if (auto opened = access.open(); !opened)
        return opened;
    FirstFailure failures;
    for (int i = 0; i < control.partCount(); ++i)
        failures.note(captureDefault(access, Part::of(control, i, user), force));
    return failures.result();
}

// The failure is reported first, under title or else the restore-last text, and then the default
// row is applied if there is one. A grid view's data is refreshed only after a successful apply.
void ConfigStore::fallBackToDefault(Access& access, const Part& part, const Failure& failure,
                                    const QString& title) {
    reportFailure(failure, title.isEmpty() ? restoreLastFailedText(part.title()) : title);
    if (!part.locate(access.table(), false, kConfigDefault))
        return;
    if (auto applied = part.applyCurrent(access.table()); !applied) {
        reportFailure(applied.failure(), restoreDefaultFailedText(part.title()));
        return;
    }
    if (part.isGridView())
        part.control.refreshData(part.index);
}

// The bracket is active only for a grid view that is not a chart, and its destructor ends the
// restore on every return. A missing last row means nothing is applied. With a count mismatch, for
// example 7 stored against 8 now, the default is applied instead. Failures are reported here and
// never returned.
Result<void> ConfigStore::restoreLastPart(Access& access, const Part& part) {
    engine::Table& table = access.table();
    const RestoreBracket bracket(part.control, part.index, part.isGridView() && !part.chart);
    if (!part.locate(table, false, kConfigLast))
        return {};
    if (!part.chart && table.value(QStringLiteral("NumCampos")).toInt() != part.count) {
        // The design has changed since: its default, captured again, serves instead.
        if (!part.locate(table, false, kConfigDefault))
            return {};
        if (auto applied = part.applyCurrent(table); !applied)
            reportFailure(applied.failure(), restoreDefaultFailedText(part.title()));
        return {};
    }
    if (auto applied = part.applyCurrent(table); !applied)
        fallBackToDefault(access, part, applied.failure(), QString());
    return {};
}

// The default capture opens and closes its own Access before this one. Its failure is kept but
// does not stop the restore.
Result<void> ConfigStore::Restaurar_Config_Ultima(StoredLayoutControl& control, bool force,
                                                  int user) {
    if (isReadOnly())
        return {};
    FirstFailure failures;
    failures.note(Grabar_Config_Defecto(control, force, user));
    Access access(m_database, m_windowTable);
    if (auto opened = access.open(); !opened)
        return opened;
    for (int i = 0; i < control.partCount(); ++i)
        failures.note(restoreLastPart(access, Part::of(control, i, user)));
    return failures.result();
}

// Only the active part is restored. A missing default row is not a failure.
Result<void> ConfigStore::Restaurar_Config_Defecto(StoredLayoutControl& control, int user) {
    if (isReadOnly())
        return {};
    Access access(m_database, m_windowTable);
    if (auto opened = access.open(); !opened)
        return opened;
    const Part part = Part::of(control, control.activePart(), user);
    if (!part.locate(access.table(), false, kConfigDefault))
        return {};
    if (auto applied = part.applyCurrent(access.table()); !applied) {
        reportFailure(applied.failure(), restoreDefaultFailedText(part.title()));
        return {};
    }
    if (part.isGridView())
        control.refreshData(part.index);
    return {};
}

// For each part the last row is edited or appended, NumCampos is updated and the layout is stored.
// A part that fails is cancelled and skipped, so the other parts are still saved.
Result<void> ConfigStore::Grabar_Config_Ultima(StoredLayoutControl& control, int user) {
    if (isReadOnly())
        return {};
    Access access(m_database, m_windowTable);
    if (auto opened = access.open(); !opened)
        return opened;
    engine::Table& table = access.table();
    FirstFailure failures;
    for (int i = 0; i < control.partCount(); ++i) {
        const Part part = Part::of(control, i, user);
        if (!part.locate(table, false, kConfigLast)) {
            if (auto appended = part.appendRow(table, kConfigLast); !appended) {
                table.cancel();
                failures.note(appended);
                continue;
            }
        } else if (auto edited = table.edit(); !edited) {
            failures.note(edited);
            continue;
        }
        // The count of the layout as it is now, so that it still matches when the design has
        // lost a column since the last time.
        if (auto set = table.setValue(QStringLiteral("NumCampos"), part.count); !set) {
            table.cancel();
            failures.note(set);
            continue;
        }
        failures.note(part.store(table));
    }
    return failures.result();
}

// ---- named layouts ------------------------------------------------------------------------------

Result<void> ConfigStore::storeNamedConfig(StoredLayoutControl& control, qint64 rowId, int user) {
    // The row is found by Id, and pUsuario is set to user before the active part's layout is
    // written into it.
    if (isReadOnly())
        return {};
    Access access(m_database, m_windowTable);
    if (auto opened = access.open(); !opened)
        return opened;
    engine::Table& table = access.table();
    if (!table.locate(QStringLiteral("Id"), {rowId}))
        return fail(QStringLiteral("Error: Locate no encontrado"));
    if (auto edited = table.edit(); !edited)
        return edited;
    if (auto set = table.setValue(QStringLiteral("pUsuario"), user); !set) {
        table.cancel();
        return set;
    }
    return Part::of(control, control.activePart(), user).store(table);
}

Result<void> ConfigStore::applyNamedConfig(StoredLayoutControl& control, qint64 rowId, int user,
                                           const QString& title) {
    if (isReadOnly())
        return {};
    // The pause lives until the return, so it also covers a fallback to the default.
    const GridServicesPause pause;
    Access access(m_database, m_windowTable);
    if (auto opened = access.open(); !opened)
        return opened;
    const Part part = Part::of(control, control.activePart(), user);
    // A missing Id is returned as a failure. A failed apply, by contrast, is reported and falls
    // back to the default, and the call still succeeds.
    if (!access.table().locate(QStringLiteral("Id"), {rowId}))
        return fail(QStringLiteral("Error: Locate no encontrado"));
    if (auto applied = part.applyCurrent(access.table()); !applied) {
        fallBackToDefault(access, part, applied.failure(), restoreLastFailedText(title));
        return {};
    }
    control.refreshData(part.index);
    return {};
}

// ---- toolbars -----------------------------------------------------------------------------------

Result<void> ConfigStore::Grabar_Config_Barras_Defecto(StoredLayoutControl& manager, bool force,
                                                       int user) {
    if (isReadOnly())
        return {};
    Access access(m_database, m_windowTable);
    if (auto opened = access.open(); !opened)
        return opened;
    // Toolbars keep their design layout until forced, whatever their number of bars.
    return captureDefault(access, Part::of(manager, 0, user), force, false);
}

// Toolbars are saved the same way as other controls: each part gets its last row.
Result<void> ConfigStore::Grabar_Config_Barras_Ultima(StoredLayoutControl& manager, int user) {
    return Grabar_Config_Ultima(manager, user);
}

// Only part 0 is restored, with no count check. A failed last layout falls back to the default,
// and each failure is reported under the toolbar text. Captions are updated whatever happened;
// only an open failure or the default capture's failure comes back.
Result<void> ConfigStore::Restaurar_Config_Barras_Ultima(StoredLayoutControl& manager, bool force,
                                                         int user) {
    if (isReadOnly())
        return {};
    FirstFailure failures;
    failures.note(Grabar_Config_Barras_Defecto(manager, force, user));
    Access access(m_database, m_windowTable);
    if (auto opened = access.open(); !opened)
        return opened;
    const Part part = Part::of(manager, 0, user);
    if (part.locate(access.table(), false, kConfigLast)) {
        if (auto applied = part.applyCurrent(access.table()); !applied) {
            reportFailure(applied.failure(), restoreToolbarsFailedText());
            if (part.locate(access.table(), false, kConfigDefault)) {
                if (auto fallback = part.applyCurrent(access.table()); !fallback)
                    reportFailure(fallback.failure(), restoreToolbarsFailedText());
            }
        }
    }
    manager.updateCaptions();
    return failures.result();
}

// ---- clearing -----------------------------------------------------------------------------------

Result<void> ConfigStore::Vaciar_BdConfig_NoUsuario(int user) {
    // Deletes the unnamed rows, such as the default and last rows, of one user, or of every user
    // when user is 0. For user 5 the filter is "(pUsuario = 5) and not fUsuario". It deletes the
    // first row until the table is empty or a delete fails.
    if (isReadOnly())
        return {};
    engine::Table table(m_database, kBdConfig);
    table.setFilter(user != 0 ? QStringLiteral("(pUsuario = %1) and not fUsuario").arg(user)
                              : QStringLiteral("not fUsuario"));
    table.setFiltered(true);
    Result<void> done = table.open();
    while (done && !table.isEmpty()) {
        table.first();
        done = table.remove();
    }
    table.close();
    if (!done) {
        const QString entry =
            QStringLiteral("Excepci\u00f3n Vaciar_BdConfig_NoUsuario: ") + done.message();
        // Written to the log only: the caller goes on whatever happened here.
        (void)appendToErrorLog(errorLogPath(),
                               errorLogBytes(errorLogEntry(QString(), entry, done.failure().code)));
    }
    return done;
}

// ---- entry points -------------------------------------------------------------------------------

void Config_Grid_Al_Abrir(ConfigStore& store, StoredLayoutControl& grid, bool restoreLast,
                          bool force, int user) {
    // Failures of the restore or of the capture are reported and do not stop what follows: a part
    // is activated, layoutsOpened() is called and the data of every part is refreshed. The pause
    // covers only the restore.
    const BusyCursor busy;
    guarded(storeFailedText(grid), [&]() -> Result<void> {
        if (restoreLast) {
            {
                const GridServicesPause pause;
                if (auto restored = store.Restaurar_Config_Ultima(grid, force, user); !restored)
                    reportFailure(restored.failure(), storeFailedText(grid));
            }
            grid.activateMarkedPart();
        } else {
            if (auto stored = store.Grabar_Config_Defecto(grid, force, user); !stored)
                reportFailure(stored.failure(), storeFailedText(grid));
            grid.activateFirstPart();
        }
        grid.layoutsOpened();
        for (int i = 0; i < grid.partCount(); ++i)
            grid.refreshData(i);
        return {};
    });
}

void Config_VerticalGrid_Al_Abrir(ConfigStore& store, StoredLayoutControl& grid, bool restoreLast,
                                  bool force, int user) {
    const BusyCursor busy;
    // Unlike the grid entry point, no part is activated and no data is refreshed; the result goes
    // straight to guarded().
    guarded(storeFailedText(grid), [&] {
        return restoreLast ? store.Restaurar_Config_Ultima(grid, force, user)
                           : store.Grabar_Config_Defecto(grid, force, user);
    });
}

void Config_Al_Cerrar(ConfigStore& store, StoredLayoutControl& control, int user) {
    const BusyCursor busy;
    guarded(storeFailedText(control), [&] { return store.Grabar_Config_Ultima(control, user); });
}

void Config_Barras_Al_Abrir(ConfigStore& store, StoredLayoutControl& manager, bool restoreLast,
                            bool force, int user) {
    const BusyCursor busy;
    guarded(storeFailedText(manager), [&] {
        return restoreLast ? store.Restaurar_Config_Barras_Ultima(manager, force, user)
                           : store.Grabar_Config_Barras_Defecto(manager, force, user);
    });
}

void Config_Barras_Al_Cerrar(ConfigStore& store, StoredLayoutControl& manager, int user) {
    const BusyCursor busy;
    guarded(storeFailedText(manager),
            [&] { return store.Grabar_Config_Barras_Ultima(manager, user); });
}

void restoreDefaultConfig(ConfigStore& store, StoredLayoutControl& control, int user,
                          engine::DataSet* gridModeDataSet) {
    const BusyCursor busy;
    // Services are paused only during the restore, and a failed restore returns before the query
    // is rebuilt. The query is rebuilt only when a grid-mode data set is given and the callback is
    // set.
    guarded(storeFailedText(control), [&]() -> Result<void> {
        {
            const GridServicesPause pause;
            if (auto restored = store.Restaurar_Config_Defecto(control, user); !restored)
                return restored;
        }
        const GridServices& services = gridServices();
        if (gridModeDataSet && services.Callback_Construir_Query)
            return services.Callback_Construir_Query(*gridModeDataSet);
        return {};
    });
}

} // namespace tovik::grids
