/*
 * Implements the module window, a main window over one table of the data module, chosen by
 * function index. Its first show makes it the active module, copies the shared sub-menus from
 * TFormComun, restores the grid layout, opens the table and shows the record count; firstShow
 * opens the table and wires the parts once. Shared actions reach it as posted window messages,
 * which event passes first to baseMessage and then to moduleMessage. Actualizar_Acciones enables
 * its own record actions, and the shared ones only while it is the active module. Closing stores
 * the grid layout and hands the active role back.
 */
#include "shell/form_mdi.h"

#include "data/available_records.h"
#include "data/catalogue.h"
#include "data/modulo_datos.h"
#include "data/table_operations.h"
#include "engine/table.h"
#include "errors/error_reporter.h"
#include "grids/config_store.h"
#include "grids/grid_table_view.h"
#include "grids/grid_widget.h"
#include "grids/info_grid.h"
#include "grids/stored_controls.h"
#include "options/options_store.h"
#include "shell/active_module.h"
#include "shell/common_lists.h"
#include "shell/form_comun.h"
#include "shell/form_comun_info.h"
#include "shell/module_search.h"
#include "util/dates.h"
#include "util/help.h"
#include "util/message_dialogs.h"
#include "util/record_questions.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace tovik {

namespace {

// The help context given in the constructor when the window's own is unset or is still
// kBaseHelpContext.
constexpr int kModuleHelpContext = 510;
constexpr int kBaseHelpContext = 10;
// Used only when the window has no minimum size of its own.
constexpr QSize kSmallestModule(300, 200);
constexpr int kRecordCountWidth = 55;
constexpr Colour kRecordCountBackground = 0xE3FFFF;
constexpr int kInfoPanelHeight = 320;
constexpr int kSplitterMinimum = 100;
constexpr int kSplitterHandle = 2;
// Interval, in milliseconds, of the TimerAfterScroll timer set in wireComponents.
constexpr int kAfterScrollInterval = 250;
// From this many records on, cancelling the global filters is asked first.
constexpr qint64 kRecordsWorthAsking = 2000;

// The window's own actions that wireComponents leaves to the record count; AccCrear is handled
// apart and stays enabled.
const QStringList& recordActionNames() {
    static const QStringList names = {QStringLiteral("AccVer"), QStringLiteral("AccCopiar"),
                                      QStringLiteral("AccEliminar"), QStringLiteral("AccEditar"),
                                      QStringLiteral("AccInformes")};
    return names;
}

// The shared actions that need a record to work on.
const QStringList& sharedRecordActionNames() {
    static const QStringList names = {QStringLiteral("AccCopiar"),
                                      QStringLiteral("AccEliminar"),
                                      QStringLiteral("AccEditar"),
                                      QStringLiteral("AccInformes"),
                                      QStringLiteral("AccLocalizar"),
                                      QStringLiteral("AccBuscar"),
                                      QStringLiteral("AccBorrarDisponibles"),
                                      QStringLiteral("AccHistorial"),
                                      QStringLiteral("AccBtnHistorial"),
                                      QStringLiteral("AccCrearHistorial"),
                                      QStringLiteral("AccEditarHistorial"),
                                      QStringLiteral("AccInformeHistorial")};
    return names;
}

// The search dialog over the module; afterwards the module's after-scroll handling runs once and
// the repeat command is offered exactly while the dialog holds a text.
void findInModule(tFormMdi& module, bool again) {
    engine::DataSet* table = module.Tabla;
    // A closed table counts as 0 records, so no dialog opens on it.
    if (!table || !Hay_Registros(table->isOpen() ? table->recordCount() : 0))
        return;
    // Whether the dialog still holds a text decides if repeat find is offered.
    const bool hasText = Service<ModuleSearch>::get().findText(module, again);
    if (TFormComun* comun = TFormComun::current())
        comun->setHasSearchText(hasText);
    if (table->afterScroll)
        table->afterScroll(*table);
    // Passing -1 makes Actualizar_Acciones recount the visible records, which also updates
    // AccRepBuscar from the new search state.
    module.Actualizar_Acciones(-1);
}

// The locate dialog over the module; the record chosen becomes the current one, the after-scroll
// handling held back meanwhile and run once at the end.
void locateInModule(tFormMdi& module) {
    engine::DataSet* table = module.Tabla;
    if (!table || !Hay_Registros(table->isOpen() ? table->recordCount() : 0))
        return;
    showRecordInModule(module, Service<ModuleSearch>::get().locate(module));
}

// For example, red 255, green 0 and blue 0 give "#ff0000".
QString colourName(Colour colour) {
    return QColor(redOf(colour), greenOf(colour), blueOf(colour)).name();
}

// The sub-menus a module window fills from the shared menus.
struct SharedSubMenu {
    const char* subMenu;
    const char* sharedMenu;
};
// Two module sub-menus can share one shared menu, as with the menu bar and grid copies of
// "MenuOle"; both get the same actions.
constexpr SharedSubMenu kSharedSubMenus[] = {
    {"OpcImpExp", "MenuImpExp"},           {"OpcDocOle", "MenuOle"},
    {"OpcDocOleGrid", "MenuOle"},          {"OpcEmail", "MenuEmail"},
    {"OpcEmailGrid", "MenuEmail"},         {"OpcHistorial", "MenuHistorial"},
    {"OpcHistorialGrid", "MenuHistorial"}, {"OpcVerBarras", "MenuVerBarras"},
};

} // namespace

void showRecordInModule(tFormMdi& module, qint64 id) {
    engine::DataSet* table = module.Tabla;
    // An id of 0 or less, or a closed table, moves nothing.
    if (id <= 0 || !table || !table->isOpen())
        return;
    // The hold lasts until the function returns, so the after-scroll handling waits until locate
    // has finished moving.
    engine::EventHold hold =
        table->holdEvents(engine::HeldEvent::AfterScroll, engine::OnRelease::FireAlways,
                          engine::HoldNotifications::Yes);
    table->locate(QStringLiteral("Id"), {id});
}

qint64 currentRecordId(const tFormMdi& module) {
    const engine::DataSet* table = module.Tabla;
    if (!table || !table->isOpen() || table->isEmpty())
        return 0;
    // 0 stands for no current record; only ids above 0 are accepted by showRecordInModule.
    return table->value(u"Id").toLongLong();
}

tFormMdi::tFormMdi(TFormModuloDatos& dataModule, QWidget* owner, bool saveParameters, int iconIndex,
                   int functionIndex)
    : QMainWindow(owner)
    , tFormBase(this)
    , iFuncion(functionIndex)
    , Tabla(dataModule.DataSet_Funcion(functionIndex))
    , fGuardarParametros(saveParameters)
    , m_dataModule(dataModule)
    , m_configStore(std::make_unique<grids::ConfigStore>(dataModule.DbBds))
    , m_iconIndex(iconIndex) {
    // The table's state is saved before the window does anything with it, so the destructor can
    // put it back.
    if (fGuardarParametros && Tabla)
        Guardar_Estado_DataSet(*Tabla, m_savedState);
    const int help = property(kHelpContextProperty).toInt();
    // A window whose help context is unset or still the base one gets the module context, for
    // example 10 becomes 510.
    if (help == 0 || help == kBaseHelpContext)
        setProperty(kHelpContextProperty, kModuleHelpContext);
    if (minimumSize().isNull())
        setMinimumSize(kSmallestModule);
    setWindowTitle(functionName(iFuncion, true));
}

tFormMdi::~tFormMdi() {
    // The active role is handed back first, so a destroyed window never stays the active module;
    // the call does nothing when this window is not active.
    handBackActive();
    if (!fGuardarParametros || !Tabla)
        return;
    if (auto restored = Restaurar_Estado_DataSet(*Tabla, m_savedState); !restored)
        reportFailure(restored.failure(),
                      QStringLiteral("The state of the %1 table could not be restored.")
                          .arg(functionName(iFuncion, true)));
}

void tFormMdi::setDocked(bool docked) {
    // In Qt, changing the window flags hides the widget, so the caller must show it again.
    if (docked)
        setWindowFlags(Qt::Widget);
    else
        setWindowFlags(Qt::Window);
}

// --- Showing and closing ------------------------------------------------------------------------

// The parts are wired with the table open, so that they know its fields and their labels.
void tFormMdi::firstShow() {
    openPlainTable();
    wireComponents();
}

void tFormMdi::openPlainTable() {
    auto* table = dynamic_cast<engine::Table*>(Tabla);
    if (!table || table->isOpen())
        return;
    if (auto opened = table->open(); !opened)
        reportFailure(
            opened.failure(),
            QStringLiteral("The %1 table could not be opened.").arg(functionName(iFuncion, true)));
}

void tFormMdi::showEvent(QShowEvent* event) {
    // m_shown runs these steps once per showing; closeEvent resets it, so the window runs them
    // again if it is shown after a close.
    if (!m_shown) {
        m_shown = true;
        becomeActive();
        fillSharedSubMenus();
        restoreGridConfiguration();
        // Repeating the open is harmless, because openPlainTable returns at once for an open table
        // or one that is not a plain table.
        openPlainTable();
        Mostrar_Num_Registros(visibleRecordCount());
    }
    QMainWindow::showEvent(event);
}

void tFormMdi::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    // Only an accepted close of a shown window stores the layout, so a second close event does
    // nothing.
    if (!event->isAccepted() || !m_shown)
        return;
    storeGridConfiguration();
    handBackActive();
    m_shown = false;
}

void tFormMdi::becomeActive() {
    QWidget* const previous = Modulo_Activo();
    // The previous module is kept only when it is another window, so the chain never points from a
    // window to itself.
    if (previous != this)
        ModuloAnterior = previous;
    ActiveModule::instance().set(this);
}

// The role goes back to the module shown before this one; modules closed meanwhile are passed
// over, so that a closed window never becomes the active one.
void tFormMdi::handBackActive() {
    if (Modulo_Activo() != this)
        return;
    QWidget* next = ModuloAnterior;
    // Closed modules, and this one, are skipped by following their own previous module. For
    // example, if C closes, its previous B is closed and B's previous A is shown, A becomes
    // active. A widget that is not a module is kept only while visible. The hop limit bounds the
    // walk if the chain loops.
    for (int hops = 0; next && hops < 64; ++hops) {
        const auto* module = qobject_cast<tFormMdi*>(next);
        if (!module) {
            if (!next->isVisible())
                next = nullptr;
            break;
        }
        if (module->fMostrado() && module != this)
            break;
        next = module->ModuloAnterior;
    }
    ActiveModule::instance().set(next);
}

void tFormMdi::restoreGridConfiguration() {
    auto* grid = findChild<grids::GridWidget*>(QStringLiteral("cxGrid"));
    if (!grid)
        return;
    const OptionsRecord& options = optionsRecord();
    grids::GridLayoutControl control(*grid, objectName());
    // The layout is applied with the fParamVentanas option and a flag that is true only on the
    // program's first start (iNumArranques == 1).
    grids::Config_Grid_Al_Abrir(*m_configStore, control, options.get(opt::fParamVentanas),
                                options.get(opt::iNumArranques) == 1, 0);
    for (int level = 0; level < grid->levelCount(); ++level) {
        auto* table = qobject_cast<grids::GridTableView*>(grid->view(level));
        // After the restore, each grouped view that is not in grid mode opens all its groups.
        if (table && !table->gridMode() && !table->groupedFields().isEmpty())
            table->expandAllGroups();
    }
}

void tFormMdi::storeGridConfiguration() {
    auto* grid = findChild<grids::GridWidget*>(QStringLiteral("cxGrid"));
    if (!grid)
        return;
    grids::GridLayoutControl control(*grid, objectName());
    grids::Config_Al_Cerrar(*m_configStore, control, 0);
}

// --- Messages -----------------------------------------------------------------------------------

bool tFormMdi::event(QEvent* event) {
    const int type = static_cast<int>(event->type());
    // Only events in the user range can be window messages; other events go straight to the base
    // class.
    if (type >= QEvent::User && type <= QEvent::MaxUser) {
        if (const auto* message = dynamic_cast<const WindowMessage*>(event)) {
            // Base messages come first; a true result stops there, so moduleMessage sees only
            // those that return false, such as kHistory.
            if (baseMessage(*message) || moduleMessage(*message))
                return true;
        }
    }
    return QMainWindow::event(event);
}

// The base window handles no extra messages; a module with its own messages overrides this.
bool tFormMdi::moduleMessage(const WindowMessage&) {
    return false;
}

bool tFormMdi::baseMessage(const WindowMessage& message) {
    // Counts the table's records, not the grid's visible ones.
    const bool hasRecords = Tabla && Tabla->isOpen() && Tabla->recordCount() > 0;
    switch (message.number()) {
    case msg::kTablesChanged:
        // A wParam of 0 means every table, otherwise only the table of that function index. The
        // message is marked handled even when no refresh runs.
        if ((message.wParam() == 0 || message.wParam() == iFuncion) && mainWindowIsActive()) {
            if (auto refreshed = Refrescar_Modulo(); !refreshed)
                reportFailure(refreshed.failure());
        }
        return true;
    case msg::kDeleteAvailable:
        deleteAvailableRecords();
        return true;
    case msg::kFindText:
        findInModule(*this, message.wParam() == 1);
        return true;
    case msg::kLocateRecord:
        locateInModule(*this);
        return true;
    case msg::kAfterDelete:
        if (Tabla && Tabla->afterDelete)
            Tabla->afterDelete(*Tabla);
        return true;
    case msg::kImportExportMenu:
        // Import is always offered; export needs records.
        enableSharedActions(
            {QStringLiteral("AccImportarTovik"), QStringLiteral("AccImportarTexto")}, true);
        enableSharedActions({QStringLiteral("AccExportarTovik"), QStringLiteral("AccExportarTexto"),
                             QStringLiteral("AccExportarHtml")},
                            hasRecords);
        // A wParam of 1 also drops down the toolbar button's menu.
        if (message.wParam() == 1)
            dropDown("BtnImpExp");
        return true;
    case msg::kEmailMenu:
        enableSharedActions(
            {QStringLiteral("AccEmailRegistroInfo"), QStringLiteral("AccEmailRegistroTovik"),
             QStringLiteral("AccEmailRegistroTxt"), QStringLiteral("AccEmailRegistrosTovik"),
             QStringLiteral("AccEmailRegistrosTxt")},
            hasRecords);
        if (TFormComun* comun = TFormComun::current()) {
            // These two actions are hidden each time this message is handled, whatever the record
            // count.
            for (const char* name : {"AccEmailRegistroTovik", "AccEmailRegistrosTovik"}) {
                if (QAction* action = comun->action(QString::fromLatin1(name)))
                    action->setVisible(false);
            }
        }
        if (message.wParam() == 1)
            dropDown("BtnEmail");
        return true;
    case msg::kEmbeddedDocumentMenu:
        dropDown("BtnOle");
        return true;
    case msg::kHistory:
        if (message.wParam() == 0)
            dropDown("BtnHistorial");
        return false; // the module may bring its history up to date as well
    default:
        return false;
    }
}

// The refresh after changes waits while a dialog of its own is open over the program (an editor
// posting its record): only the module the user looks at is read again.
bool tFormMdi::mainWindowIsActive() const {
    const QWidget* modal = QApplication::activeModalWidget();
    // QWidget::window() is this window's top level, so a modal dialog that is the window itself
    // does not block the refresh.
    return !modal || modal == QWidget::window();
}

void tFormMdi::deleteAvailableRecords() {
    VisibleRecords visible;
    visible.count = visibleRecordCount();
    // The grid's view filter is passed along, so the deletion covers the records the user sees.
    if (auto* grid = findChild<grids::GridWidget*>(QStringLiteral("cxGrid"))) {
        if (const grids::tInfocxGrid* info = grids::infoOf(grid)) {
            if (const std::optional<GridQuery> query = info->gridQuery())
                visible.viewWhere = query->viewFilter;
        }
    }
    // The repaint callback lets the window redraw during the deletion. A false result leaves the
    // actions and the navigator as they were.
    if (!Borrar_Registros_Disponibles(m_dataModule, iFuncion, visible, [this] { repaint(); }))
        return;
    // A count of 0 disables the record actions, as for an empty list.
    Actualizar_Acciones(0);
    // Only the main function's window asks for the navigator to be refreshed.
    if (iFuncion == FunctionMain)
        postWindowMessage(this, msg::kRefreshNavigator);
}

void tFormMdi::dropDown(const char* buttonName) {
    auto* button = findChild<QToolButton*>(QString::fromLatin1(buttonName));
    // A hidden or disabled button drops nothing, so a hidden toolbar's menu does not pop up.
    if (button && button->isVisible() && button->isEnabled())
        button->showMenu();
}

// --- Record count and actions -------------------------------------------------------------------

int tFormMdi::visibleRecordCount() const {
    // The grid's count is preferred when the grid has a data set, since it reflects what the grid
    // shows.
    if (auto* grid = findChild<grids::GridWidget*>(QStringLiteral("cxGrid"))) {
        if (grid->dataSet())
            return grid->recordCount();
    }
    return Tabla && Tabla->isOpen() ? Tabla->recordCount() : 0;
}

void tFormMdi::Mostrar_Num_Registros(int count) {
    if (auto* panel = findChild<QLabel*>(QStringLiteral("PanelNumReg")))
        panel->setText(QString::number(count));
    Actualizar_Acciones(count);
}

void tFormMdi::Actualizar_Acciones(int count) {
    // A negative count means the visible records are counted now.
    if (count < 0)
        count = visibleRecordCount();
    const bool hasRecords = Tabla && Tabla->isOpen() && count > 0;
    for (const QString& name : recordActionNames()) {
        if (auto* action = findChild<QAction*>(name))
            action->setEnabled(hasRecords);
    }
    if (auto* add = findChild<QAction*>(QStringLiteral("AccCrear")))
        add->setEnabled(true);
    // The shared actions follow the module the user works in, not one hidden behind it.
    if (Modulo_Activo() != this)
        return;
    TFormComun* comun = TFormComun::current();
    if (!comun)
        return;
    enableSharedActions(sharedRecordActionNames(), hasRecords);
    enableSharedActions({QStringLiteral("AccCrear")}, true);
    // Repeat find needs records and a search text; for example, with 5 records and no text it
    // stays disabled.
    enableSharedActions({QStringLiteral("AccRepBuscar")}, hasRecords && comun->hasSearchText());
}

void tFormMdi::enableSharedActions(const QStringList& names, bool enabled) {
    TFormComun* comun = TFormComun::current();
    if (!comun)
        return;
    for (const QString& name : names)
        comun->setActionEnabled(name, enabled);
}

bool tFormMdi::Confirmar_Cancelar_Filtros(bool force, bool skipCheck) {
    if (force)
        return true;
    if (!skipCheck) {
        // Asks only when exactly two filter-cancel buttons are enabled; with one or three it
        // returns true without asking. Buttons match by a case-insensitive name prefix.
        int enabled = 0;
        for (const QObject* child : findChildren<QObject*>()) {
            if (!child->objectName().toUpper().startsWith(QStringLiteral("BTNSUPFILTRO")))
                continue;
            if (child->property("enabled").toBool())
                ++enabled;
        }
        if (enabled != 2)
            return true;
    }
    if (!Tabla)
        return true;
    const qint64 records = physicalRecordCount();
    // Smaller databases never ask; for example, 1999 records returns true at once.
    if (records < kRecordsWorthAsking)
        return true;
    // Each \r starts a new line in the message.
    return Pedir_Confirmacion(
        QString(),
        QStringLiteral("The database contains %1 records.\r\rIf all the global filters are "
                       "cancelled, the performance of the program will be affected.\r\rDo you "
                       "want to cancel all the global filters now?")
            .arg(records),
        true);
}

qint64 tFormMdi::physicalRecordCount() {
    return Tabla ? Num_Registros_Fisicos_Bd(*Tabla) : 0;
}

Result<void> tFormMdi::Refrescar_Modulo() {
    if (!Tabla || !Tabla->isOpen())
        return {};
    // Refreshing keeps the current record by Id. The actions are updated even when the refresh
    // fails, and the failure is returned to the caller.
    Result<void> refreshed = Refrescar_DataSet(*Tabla, QStringLiteral("Id"));
    Actualizar_Acciones(-1);
    return refreshed;
}

// --- Components ---------------------------------------------------------------------------------

void tFormMdi::wireComponents() {
    // m_wired makes wiring run once, so key installation, which warns when repeated, happens only
    // once.
    if (m_wired)
        return;
    m_wired = true;
    wireActions();
    wireToolbars();
    wireFilters();
    wireGrid();
    if (auto* panel = findChild<QWidget*>(QStringLiteral("PanelInfo")))
        panel->resize(panel->width(), kInfoPanelHeight);
    if (auto* splitter = findChild<QSplitter*>(QStringLiteral("Splitter"))) {
        splitter->setHandleWidth(kSplitterHandle);
        for (int i = 0; i < splitter->count(); ++i)
            splitter->widget(i)->setMinimumHeight(kSplitterMinimum);
    }
    if (auto* timer = findChild<QTimer*>(QStringLiteral("TimerAfterScroll")))
        timer->setInterval(kAfterScrollInterval);
    auto* pane = findChild<QTabWidget*>(QStringLiteral("pcInfo"));
    auto* paneMenu = findChild<QMenu*>(QStringLiteral("MenuInfo"));
    // The pane's menu pops up where the user clicked, mapped to screen coordinates.
    if (pane && paneMenu) {
        pane->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(pane, &QWidget::customContextMenuRequested, paneMenu,
                [pane, paneMenu](const QPoint& at) { paneMenu->popup(pane->mapToGlobal(at)); });
    }
    if (pane) {
        // The pane is prepared before its tabs, so the captions come from the menu before
        // visibility and marks are set.
        Preparar_Info(pane, paneMenu);
        Preparar_Pestanas(pane, true);
    }
    if (TFormComun* comun = TFormComun::current())
        comun->Instalar_Teclas(this, true);
}

void tFormMdi::wireActions() {
    if (auto* copy = findChild<QAction*>(QStringLiteral("AccCopiar")))
        copy->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Insert));
    if (auto* locate = findChild<QAction*>(QStringLiteral("AccLocalizar"))) {
        locate->setText(QStringLiteral("&Locate a record"));
        locate->setToolTip(QStringLiteral("Locate a record"));
        locate->setStatusTip(QStringLiteral("Locate a record by its description"));
    }
    auto* reports = findChild<QAction*>(QStringLiteral("AccInformes"));
    TFormComun* comun = TFormComun::current();
    if (reports && comun) {
        // The window's reports action takes its texts from the shared one, so both read the same.
        if (QAction* shared = comun->action(QStringLiteral("AccInformes"))) {
            reports->setText(shared->text());
            reports->setToolTip(shared->toolTip());
            reports->setStatusTip(shared->statusTip());
        }
    }
}

void tFormMdi::wireToolbars() {
    struct Bar {
        const char* name;
        const char* caption;
        bool dockable;
    };
    static constexpr Bar kBars[] = {{"dxBarTitulo", "Title toolbar", true},
                                    {"dxBarFiltros", "Filters toolbar", true},
                                    {"dxBarEdicion", "Edition toolbar", true},
                                    {"dxBarGrupos", "Groups toolbar", false}};
    for (const Bar& bar : kBars) {
        auto* toolbar = findChild<QToolBar*>(QString::fromLatin1(bar.name));
        if (!toolbar)
            continue;
        toolbar->setWindowTitle(QString::fromLatin1(bar.caption));
        // Dockable bars may sit at the top or the bottom. The groups bar cannot be moved or
        // floated and starts hidden.
        if (bar.dockable) {
            toolbar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
        } else {
            toolbar->setAllowedAreas(Qt::NoToolBarArea);
            toolbar->setMovable(false);
            toolbar->setFloatable(false);
            toolbar->hide();
        }
    }
    if (auto* title = findChild<QLabel*>(QStringLiteral("dxBarStaticTitulo")))
        title->setText(
            QStringLiteral(" %1 management").arg(functionName(iFuncion, true).trimmed()) +
            QLatin1Char(' '));
    if (auto* date = findChild<QLabel*>(QStringLiteral("dxBarStaticFecha")))
        date->setText(Fecha_Larga_Dia(QDate::currentDate()));
}

void tFormMdi::wireFilters() {
    const QString field = TFormModuloDatos::Campo_Nombre(iFuncion);
    QString label = fieldLabel(field);
    if (Tabla) {
        // The field's own display label, when it has one, replaces the catalogue label.
        if (const engine::Field* info = Tabla->field(field); info && !info->displayLabel.isEmpty())
            label = info->displayLabel;
    }
    if (auto* caption = findChild<QLabel*>(QStringLiteral("LblFiltroCampo")))
        caption->setText(label + QLatin1Char(' '));
    if (auto* edit = findChild<QWidget*>(QStringLiteral("edFiltroCampo")))
        edit->setToolTip(QStringLiteral("Filter records by the content of field %1").arg(label));
    if (auto* cancel = findChild<QWidget*>(QStringLiteral("BtnSupFiltroCampo")))
        cancel->setToolTip(QStringLiteral("Cancel the filter of field %1").arg(label));
    if (auto* year = findChild<QWidget*>(QStringLiteral("cbFiltroAnio")))
        year->setToolTip(QStringLiteral("Filter records by year"));
    if (auto* cancel = findChild<QWidget*>(QStringLiteral("BtnSupFiltroAnio")))
        cancel->setToolTip(QStringLiteral("Cancel the year filter"));
}

void tFormMdi::wireGrid() {
    auto* grid = findChild<grids::GridWidget*>(QStringLiteral("cxGrid"));
    // A grid that already has its info object counts as configured and is left alone.
    if (!grid || grids::infoOf(grid))
        return;
    grids::GridSetup setup;
    setup.window = this;
    setup.grid = grid;
    setup.title = functionName(iFuncion, true);
    setup.headerText = [] { return Titulo_Informe(); };
    setup.footerText = [] { return Pie_Informe(); };
    setup.recordCount = [this](int count) { Mostrar_Num_Registros(count); };
    // Editing a record posts kRecordCommand with wParam 1 to this window instead of acting at
    // once.
    setup.editRecord = [this] { postWindowMessage(this, msg::kRecordCommand, 1); };
    grids::Configurar_cxGrid(setup);
    // A window that is given the focus hands it to its grid, where Down and Enter work at once.
    setFocusProxy(grid);
}

void tFormMdi::fillSharedSubMenus() {
    TFormComun* comun = TFormComun::current();
    if (!comun)
        return;
    for (const SharedSubMenu& entry : kSharedSubMenus) {
        auto* subMenu = findChild<QMenu*>(QString::fromLatin1(entry.subMenu));
        QMenu* shared = comun->menu(QString::fromLatin1(entry.sharedMenu));
        if (!subMenu || !shared)
            continue;
        // The sub-menu is cleared first, so repeated fills do not duplicate items. The same
        // QAction objects are added, so enabling one in TFormComun shows in every module's copy.
        subMenu->clear();
        subMenu->addActions(shared->actions());
    }
}

// --- Look ---------------------------------------------------------------------------------------

void tFormMdi::Aplicar_Apariencia() {
    // The base look is applied first; the settings below refine it for this window.
    tFormBase::Aplicar_Apariencia();
    const OptionsRecord& options = optionsRecord();
    if (auto* panel = findChild<QLabel*>(QStringLiteral("PanelNumReg"))) {
        panel->setFixedWidth(kRecordCountWidth);
        panel->setAlignment(Qt::AlignCenter);
        panel->setToolTip(QStringLiteral("Number of available records"));
        panel->setAccessibleName(QStringLiteral("Number of available records"));
        QFont font = panel->font();
        font.setBold(options.get(opt::fGridsBold));
        panel->setFont(font);
        // The text takes the highlighted-text colour from the options; the background is fixed.
        panel->setStyleSheet(QStringLiteral("QLabel { color: %1; background-color: %2; }")
                                 .arg(colourName(options.get(opt::cTextoResaltado)),
                                      colourName(kRecordCountBackground)));
    }
    if (auto* title = findChild<QWidget*>(QStringLiteral("tbTitulo")))
        title->setVisible(options.get(opt::fPanelTitulo));
    if (auto* label = findChild<QLabel*>(QStringLiteral("cxLblTitulo"))) {
        QFont font = label->font();
        font.setPointSize(11);
        font.setBold(false);
        label->setFont(font);
        label->setStyleSheet(QStringLiteral("QLabel { color: navy; }"));
    }
    struct Hidden {
        const char* bar;
        opt::BoolField option;
    };
    const Hidden hidden[] = {{"dxBarTitulo", opt::fOcultarBarraTitulo},
                             {"dxBarFiltros", opt::fOcultarBarraFiltros},
                             {"dxBarEdicion", opt::fOcultarBarraEdicion},
                             {"dxBarGrupos", opt::fOcultarBarraGrupos}};
    for (const Hidden& entry : hidden) {
        auto* toolbar = findChild<QToolBar*>(QString::fromLatin1(entry.bar));
        // Options can only hide a bar here; an option that is off does not show a bar that is
        // hidden.
        if (toolbar && options.get(entry.option))
            toolbar->hide();
    }
    for (const char* name : {"dxBarStaticTitulo", "dxBarStaticFecha"}) {
        auto* text = findChild<QLabel*>(QString::fromLatin1(name));
        if (!text)
            continue;
        QFont textFont = this->font();
        textFont.setPointSize(9);
        // The title label is bold and the date label is not, both at 9 points.
        textFont.setBold(qstrcmp(name, "dxBarStaticTitulo") == 0);
        text->setFont(textFont);
        text->setStyleSheet(QStringLiteral("QLabel { color: navy; }"));
    }
    // The tabs are prepared again, since the options their visibility and rows follow may have
    // changed.
    if (auto* pane = findChild<QTabWidget*>(QStringLiteral("pcInfo")))
        Preparar_Pestanas(pane, true);
}

} // namespace tovik
