#pragma once

#include "util/result.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace tovik::engine {
class Database;
class DataSet;
class Table;
} // namespace tovik::engine

// The store of grid and toolbar layouts in BdConfig. Each (user, window, view or control) has a
// "Defecto" row with its design layout and an "Ultima" row with the layout it was closed with;
// the user may save any number of named rows. A window reopens as it was closed, can go back to
// its design layout, and falls back to it when a stored layout can't be applied.
namespace tovik::grids {

inline const QString kConfigDefault = QStringLiteral("Defecto");
inline const QString kConfigLast = QStringLiteral("Ultima");

// A control whose layout the store keeps: a grid (one part per view), a vertical grid, or a
// window's toolbars. The widget side implements it.
class StoredLayoutControl {
public:
    virtual ~StoredLayoutControl() = default;
    enum class Kind { Grid, VerticalGrid, Toolbars };
    virtual Kind kind() const = 0;
    virtual QString formName() const = 0;         // sForm
    virtual int partCount() const = 0;            // views of a grid; 1 otherwise
    virtual QString partName(int part) const = 0; // sComponente: view name / control name
    virtual bool isChart(int /*part*/) const { return false; }
    virtual int itemCount(int part) const = 0; // NumCampos: columns / rows / bars
    virtual int activePart() const { return 0; }
    virtual QString partTitle(int part) const = 0; // for the messages' placeholder
    virtual Result<QString> layoutText(int part) const = 0;
    virtual Result<void> applyLayoutText(int part, const QString& text) = 0;
    virtual void refreshData(int /*part*/) {}
    // Around applying "Ultima" to a grid view (multi-selection off, data source detached).
    virtual void beginRestore(int /*part*/) {}
    virtual void endRestore(int /*part*/) {}
    // A grid opening: after "Ultima" the first view whose stored layout marks its level active
    // becomes active (and the tab-change handling runs once); otherwise the first view does.
    virtual void activateMarkedPart() {}
    virtual void activateFirstPart() {}
    // Once the layouts of an opening grid are in place: the grouping handler of the active view.
    virtual void layoutsOpened() {}
    // Toolbars: the bars' current captions into the state they reset to.
    virtual void updateCaptions() {}
};

// The five fields every row is found by, case-insensitively, in this order.
inline const QString kConfigKeyFields =
    QStringLiteral("pUsuario;sForm;fUsuario;sComponente;sNombre");

// The messages of a failed restore; "%1" is the part's title.
QString restoreLastFailedText(const QString& title);
QString restoreDefaultFailedText(const QString& title);
QString restoreToolbarsFailedText();

class ConfigStore {
public:
    explicit ConfigStore(engine::Database& database);

    // The configurations window's table: while it exists every operation works on it, with its
    // state kept and its filter off for the operation.
    void setWindowTable(engine::Table* table) { m_windowTable = table; }

    Result<void> Grabar_Config_Defecto(StoredLayoutControl& control, bool force, int user);
    Result<void> Restaurar_Config_Defecto(StoredLayoutControl& control, int user);
    Result<void> Grabar_Config_Ultima(StoredLayoutControl& control, int user);
    Result<void> Restaurar_Config_Ultima(StoredLayoutControl& control, bool force, int user);

    // The storing step of saving under a name: the active view's layout into the row the naming
    // left current (by its Id), for the user.
    Result<void> storeNamedConfig(StoredLayoutControl& control, qint64 rowId, int user);
    // Applies a named row to the active view; on failure falls back to "Defecto". The title is
    // the configurations window's caption.
    Result<void> applyNamedConfig(StoredLayoutControl& control, qint64 rowId, int user,
                                  const QString& title);

    Result<void> Grabar_Config_Barras_Defecto(StoredLayoutControl& manager, bool force, int user);
    Result<void> Grabar_Config_Barras_Ultima(StoredLayoutControl& manager, int user);
    Result<void> Restaurar_Config_Barras_Ultima(StoredLayoutControl& manager, bool force, int user);

    // Deletes the "Defecto" and "Ultima" rows of the user, of every user for user 0; named rows
    // stay. A failure goes to the error log only.
    Result<void> Vaciar_BdConfig_NoUsuario(int user);

    // True when BdConfig can't be written: every operation then does nothing.
    bool isReadOnly() const;

private:
    class Access;
    struct Part;

    // recaptureOnNewCount: a row whose item count differs is captured again (not for toolbars).
    Result<void> captureDefault(Access& access, const Part& part, bool force,
                                bool recaptureOnNewCount = true);
    Result<void> restoreLastPart(Access& access, const Part& part);
    Result<void> applyRow(Access& access, const Part& part, const QString& name);
    void fallBackToDefault(Access& access, const Part& part, const Failure& failure,
                           const QString& title);

    engine::Database& m_database;
    engine::Table* m_windowTable = nullptr;
};

// Entry points for windows: each shows the busy cursor meanwhile, reports what fails and never
// lets a failure stop the window opening or closing.
void Config_Grid_Al_Abrir(ConfigStore& store, StoredLayoutControl& grid, bool restoreLast,
                          bool force, int user);
void Config_VerticalGrid_Al_Abrir(ConfigStore& store, StoredLayoutControl& grid, bool restoreLast,
                                  bool force, int user);
void Config_Al_Cerrar(ConfigStore& store, StoredLayoutControl& control, int user);
void Config_Barras_Al_Abrir(ConfigStore& store, StoredLayoutControl& manager, bool restoreLast,
                            bool force, int user);
void Config_Barras_Al_Cerrar(ConfigStore& store, StoredLayoutControl& manager, int user);
// The grid menu's "restore default": with the grid services paused; afterwards the query of a
// view in grid mode (when given) is rebuilt through the data module's hook.
void restoreDefaultConfig(ConfigStore& store, StoredLayoutControl& control, int user,
                          engine::DataSet* gridModeDataSet = nullptr);

} // namespace tovik::grids
