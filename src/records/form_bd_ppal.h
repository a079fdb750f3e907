#pragma once

#include "records/records_info_pages.h"
#include "records/records_window_state.h"
#include "shell/form_mdi.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;

namespace tovik {

class TFormEditarBdPpal;
class tGridMemo;

namespace engine {
class DataSetModel;
}
namespace grids {
class GridTableView;
}

// The records window: the protected sites in a grid, filtered by group, year of creation and
// a text in the name, with the current record's details in an information pane below and the
// commands that open the record editor or the Navigator on it.
class TFormBdPpal : public tFormMdi {
    Q_OBJECT
public:
    TFormBdPpal(TFormModuloDatos& module, QWidget* owner);
    ~TFormBdPpal() override;

    // Builds the filter text from the filter bar and, when it changed, rebuilds the main query
    // around it keeping the current record.
    Result<void> Aplicar_Filtros();
    // Brings the information pane up to date with the current record.
    void Actualizar_Info();
    // -1: the page after the active one; beyond the last: the last, which collapses the pane.
    void Seleccionar_Pagina_Info(int index);

    void Actualizar_Acciones(int count) override;
    void Aplicar_Apariencia() override;

    // The record editor call (mode as TFormEditarBdPpal::Mode); the window's own editor unless
    // replaced.
    std::function<bool(int mode, bool copy)> editRecord;

    int activeInfoPage() const;
    // The pane's height, 0 while collapsed.
    int infoPaneHeight() const;
    void setInfoPaneHeight(int height);
    QString spreadsheetText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void firstShow() override;
    bool moduleMessage(const WindowMessage& message) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildActions();
    void buildFilterBar();
    void buildGrid();
    void buildInfoPane();
    void buildInspector();
    void buildMenus();

    void startShowing();
    void finishClosing();
    RecordsWindowState currentState() const;
    void restoreState(const RecordsWindowState& state);

    void fillGroups();
    // The years the records were created in, and this year; the chosen year stays chosen.
    void fillYears();
    void selectYear(int year);
    void filterInputsChanged();
    void removeFilter(QToolButton* button);
    void removeAllFilters();
    Result<void> rebuildQuery();

    bool hasRecords() const;
    void viewRecords();
    void editCurrent();
    void addRecord(bool copy);
    void deleteCurrent();
    void openNavigator(bool minimise);
    bool runEditor(int mode, bool copy);

    void pageChanged(int index);
    InfoPageMarks currentMarks() const;
    void showMarks(const InfoPageMarks& marks);
    void loadPicture();
    void refreshInspector();
    void copyInspectorValue();
    void loadSpreadsheet();
    bool recordHasSpreadsheet(qint64 id) const;
    qint64 currentId() const;
    bool mayUpdateInfo() const;

    TFormModuloDatos& m_module;
    std::unique_ptr<TFormEditarBdPpal> m_editor;
    std::unique_ptr<tGridMemo> m_sites;
    std::function<void(engine::DataSet&)> m_previousAfterScroll;

    QToolBar* m_filterBar = nullptr;
    QComboBox* m_group = nullptr;
    QComboBox* m_year = nullptr;
    QLineEdit* m_name = nullptr;
    QToolButton* m_removeGroup = nullptr;
    QToolButton* m_removeYear = nullptr;
    QToolButton* m_removeName = nullptr;
    QTimer* m_filterTimer = nullptr;
    QTimer* m_afterScrollTimer = nullptr;
    QAction* m_removeAll = nullptr;
    QAction* m_showFilterBar = nullptr;

    grids::GridWidget* m_grid = nullptr;
    grids::GridTableView* m_view = nullptr;
    engine::DataSetModel* m_model = nullptr;

    QSplitter* m_splitter = nullptr;
    QWidget* m_infoPanel = nullptr;
    QTabWidget* m_pages = nullptr;
    QMenu* m_infoMenu = nullptr;
    QTreeWidget* m_inspector = nullptr;
    QWidget* m_sitesPanel = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QPlainTextEdit* m_document = nullptr;
    QLabel* m_spreadsheet = nullptr;
    QLabel* m_picture = nullptr;

    bool m_filtersEnabled = true;
    bool m_started = false;
    bool m_automaticPageChange = true;
    int m_rememberedHeight = kDefaultInfoPaneHeight;
    qint64 m_spreadsheetId = -1;
};

} // namespace tovik
