#pragma once

#include "data/data_set_state.h"
#include "shell/form_base.h"
#include "shell/window_messages.h"

#include <QMainWindow>
#include <QPointer>
#include <memory>

namespace tovik {

class TFormModuloDatos;

namespace engine {
class DataSet;
}
namespace grids {
class ConfigStore;
class GridWidget;
class tInfocxGrid;
} // namespace grids

// A module window: one function's table with its grid, toolbars and information pane. It is
// docked as a page of the main window or shown on its own, modally. While shown it is the
// active module, the one the shared actions address; on close it hands that role back.
//
// The base finds the parts of a module window by their object names, each optional: "Ds",
// "PanelNumReg", the record actions "AccVer", "AccCrear", "AccCopiar", "AccEliminar",
// "AccEditar", "AccInformes", "AccLocalizar", the toolbars "dxBarTitulo", "dxBarFiltros",
// "dxBarEdicion", "dxBarGrupos", the bar texts "dxBarStaticTitulo" and "dxBarStaticFecha", the
// grid "cxGrid", the pane "pcInfo" with its menu "MenuInfo", "PanelInfo" and "Splitter",
// "TimerAfterScroll", the field and year filters, the filter-cancel buttons "BtnSupFiltro...",
// the drop-down buttons "BtnImpExp", "BtnOle", "BtnEmail", "BtnHistorial" and the sub-menus
// filled from the shared menus. A derived window creates them in its constructor; the base
// wires them before the first show.
class tFormMdi : public QMainWindow, public tFormBase {
    Q_OBJECT
public:
    tFormMdi(TFormModuloDatos& dataModule, QWidget* owner, bool saveParameters, int iconIndex,
             int functionIndex);
    ~tFormMdi() override;

    const int iFuncion;
    engine::DataSet* const Tabla; // null for a function without a table
    const bool fGuardarParametros;
    QPointer<QWidget> ModuloAnterior;
    bool fMostrado() const { return m_shown; }
    int iconIndex() const { return m_iconIndex; }
    TFormModuloDatos& dataModule() const { return m_dataModule; }

    // Docked: a plain widget inside the main window's page; undocked: a window of its own.
    void setDocked(bool docked);

    // Puts the count into "PanelNumReg" and updates the actions by it.
    virtual void Mostrar_Num_Registros(int count);
    // Enables the record actions by the count; -1 counts through the grid, else Tabla.
    virtual void Actualizar_Acciones(int count);
    // Whether the global filters may be cancelled: always with force; otherwise asks when both
    // filter-cancel buttons are enabled (unless skipCheck) and the table holds 2000 records or
    // more.
    bool Confirmar_Cancelar_Filtros(bool force, bool skipCheck);
    // Reads Tabla again keeping the current record.
    Result<void> Refrescar_Modulo();

    void Aplicar_Apariencia() override;

    // The number of records the grid shows, or Tabla's count without a grid.
    int visibleRecordCount() const;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void firstShow() override;

    // Messages this module handles itself (record commands, import and export ...). True when
    // it handled the message.
    virtual bool moduleMessage(const WindowMessage& message);

    // The number of records in Tabla's file, without filters.
    virtual qint64 physicalRecordCount();

private:
    bool baseMessage(const WindowMessage& message);
    void openPlainTable();
    void becomeActive();
    void handBackActive();
    void wireComponents();
    void wireActions();
    void wireToolbars();
    void wireFilters();
    void wireGrid();
    void fillSharedSubMenus();
    void restoreGridConfiguration();
    void storeGridConfiguration();
    void deleteAvailableRecords();
    void dropDown(const char* buttonName);
    void enableSharedActions(const QStringList& names, bool enabled);
    bool mainWindowIsActive() const;

    TFormModuloDatos& m_dataModule;
    std::unique_ptr<grids::ConfigStore> m_configStore;
    trParamBd m_savedState;
    int m_iconIndex = 0;
    bool m_shown = false;
    bool m_wired = false;
};

// Makes the record with the Id the module's current one (the grid follows once); nothing when
// the module's table is not open or has no such record.
void showRecordInModule(tFormMdi& module, qint64 id);
// The Id of the module's current record; 0 when there is none.
qint64 currentRecordId(const tFormMdi& module);

} // namespace tovik
