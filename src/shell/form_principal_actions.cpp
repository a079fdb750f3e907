// The main window's actions, its menus and the handlers that need no page or start-up state.
#include "backup/form_hacer_backup.h"
#include "backup/form_restaurar_backup.h"
#include "data/form_reindexar_bd.h"
#include "data/modulo_datos.h"
#include "data/table_operations.h"
#include "errors/error_reporter.h"
#include "grids/config_store.h"
#include "options/options_store.h"
#include "options/translation.h"
#include "security/builtin_values.h"
#include "security/form_generador_passwords.h"
#include "security/navigator_controller.h"
#include "shell/active_module.h"
#include "shell/form_acercade.h"
#include "shell/form_comun.h"
#include "shell/form_mdi.h"
#include "shell/form_opciones.h"
#include "shell/form_principal.h"
#include "shell/idle_lock.h"
#include "shell/image_viewer_access.h"
#include "shell/main_window_placement.h"
#include "shell/skins.h"
#include "shell/window_messages.h"
#include "util/calculator_window.h"
#include "util/help.h"
#include "util/message_dialogs.h"
#include "util/program_folders.h"
#include "util/shell_open.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QScreen>
#include <QSet>
#include <QStyle>
#include <QToolBar>

namespace tovik {

namespace {

// The records module and the windows of later work are not built yet: their commands show, but
// stay disabled.
const char* const kNotYetAvailable[] = {"AccHistorial", "AccVer",      "AccInformes",
                                        "AccWPTools",   "AccHojaCalc", "AccAgenda"};

// Help goes on whatever the state of the program; every other command waits until it is ready.
bool isHelpCommand(const char* name) {
    // The set is built once, on the first call; names are compared as exact byte strings, so only
    // these five command names let an action run before m_ready is set.
    static const QSet<QByteArray> help = {"AccGuiaRapida", "AccFaq", "AccF1", "AccHelpContents",
                                          "AccHelpIndex"};
    return help.contains(QByteArray(name));
}

// The short part of a hint goes to the tooltip, the long part to the status bar.
void setHint(QAction* action, const QString& hint) {
    // Only the first '|' splits the hint; indexOf gives -1 when there is none. Example:
    // "Backup|Make a backup of the databases" gives the tooltip "Backup" and the status tip "Make
    // a backup of the databases", while "Reports" goes whole to both.
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    action->setToolTip(bar < 0 ? hint : hint.left(bar));
    action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

// The style's standard pixmap is used only when the current icon theme has no icon of that name.
QIcon themeIcon(const QString& name, QStyle::StandardPixmap fallback) {
    return QIcon::fromTheme(name, QApplication::style()->standardIcon(fallback));
}

QStyle::StandardPixmap fallbackFor(const QString& iconName) {
    // Names missing from this table, such as "edit-find" or "accessories-calculator", fall back to
    // the generic file icon.
    static const QHash<QString, QStyle::StandardPixmap> fallbacks = {
        {QStringLiteral("folder-open"), QStyle::SP_DirOpenIcon},
        {QStringLiteral("system-search"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("preferences-system"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("application-exit"), QStyle::SP_DialogCloseButton},
        {QStringLiteral("document-save"), QStyle::SP_DialogSaveButton},
        {QStringLiteral("document-revert"), QStyle::SP_BrowserReload},
        {QStringLiteral("help-contents"), QStyle::SP_DialogHelpButton},
        {QStringLiteral("help-about"), QStyle::SP_MessageBoxInformation},
        {QStringLiteral("go-down"), QStyle::SP_ArrowDown},
        {QStringLiteral("window-close"), QStyle::SP_TitleBarCloseButton},
        {QStringLiteral("database"), QStyle::SP_DriveHDIcon},
    };
    return fallbacks.value(iconName, QStyle::SP_FileIcon);
}

} // namespace

// Builds one command, registers it in m_actions under name, and wires its handler. The same name
// is also its object name, which is how action(), the menus, the toolbar and updateActions find it
// later.
QAction* TFormPrincipal::addAction(const char* name, const QString& caption, const QString& hint,
                                   const QKeySequence& shortcut, int helpContext,
                                   const QString& iconName, void (TFormPrincipal::*handler)()) {
    auto* created = new QAction(caption, this);
    created->setObjectName(QString::fromLatin1(name));
    // With no hint, the caption without its mnemonic ampersands is used for both tips. Example:
    // "&Options..." becomes "Options...".
    setHint(created, hint.isEmpty() ? QString(caption).remove(QLatin1Char('&')) : hint);
    created->setShortcut(shortcut);
    // A help context of 0 leaves the property unset on the action.
    if (helpContext != 0)
        created->setProperty(kHelpContextProperty, helpContext);
    if (!iconName.isEmpty())
        created->setIcon(themeIcon(iconName, fallbackFor(iconName)));
    // With a null handler the action stays unconnected: it can show in menus and bars, but
    // triggering it runs nothing. The not-yet-built commands and "AccBdAux", which only carries a
    // submenu, are made this way.
    if (handler) {
        const bool helpCommand = isHelpCommand(name);
        // m_ready is read each time the action fires, not when it is created. Actions built here
        // before start-up ends therefore begin to work as soon as m_ready is set.
        connect(created, &QAction::triggered, this, [this, handler, helpCommand] {
            // Nothing runs until the start-up prompts are over, except the help.
            if (!m_ready && !helpCommand)
                return;
            (this->*handler)();
        });
    }
    // Both the view toggles and these commands go into this one map, so their names must not
    // clash.
    m_actions.insert(QString::fromLatin1(name), created);
    return created;
}

// Callers use the result without a null check, so every name passed here must already have been
// registered by addAction or createViewMenu.
QAction* TFormPrincipal::action(const char* name) const {
    return m_actions.value(QString::fromLatin1(name));
}

// Has to run before createMenus, createToolBar, createStatusBar, createTray and updateActions,
// because all of them look actions up by name. The view toggles are not made here but in
// createViewMenu.
void TFormPrincipal::createActions() {
    using K = QKeySequence;
    using T = TFormPrincipal;
    const QString records = QStringLiteral("Protected Sites");
    // The module name goes into both texts: the caption "&Protected Sites" and the hint "Open the
    // Protected Sites database". That hint has no '|', so tooltip and status tip are the same.
    addAction("AccBdPpal", QStringLiteral("&%1").arg(records),
              QStringLiteral("Open the %1 database").arg(records), K(Qt::ALT | Qt::Key_S), 32010,
              QStringLiteral("folder-open"), &T::openRecordsModule);
    addAction("AccPasswords", tr("Protected Sites &Navigator"),
              tr("Protected Sites Navigator|Open the Protected Sites Navigator"),
              K(Qt::ALT | Qt::Key_A), 456, QStringLiteral("system-search"), &T::openNavigator);
    // Opens the same Navigator as "AccPasswords" and shares its help context; only its handler
    // differs, asking for the program to be minimised as well.
    addAction("AccPasswordsMinimizar", tr("Navigator and &minimise"),
              tr("Navigator and minimise|Open the Protected Sites Navigator and minimise the "
                 "program to the system tray"),
              K(Qt::ALT | Qt::Key_N), 456, QStringLiteral("go-down"), &T::openNavigatorAndMinimise);
    addAction("AccOpciones", tr("&Options..."), tr("Options|Program options"),
              K(Qt::CTRL | Qt::Key_O), 4105, QStringLiteral("preferences-system"), &T::openOptions);
    addAction("AccBackup", tr("Make a &backup..."), tr("Backup|Make a backup of the databases"),
              K(), 420, QStringLiteral("document-save"), &T::makeBackup);
    addAction("AccRestore", tr("&Restore a backup..."),
              tr("Restore|Restore a backup of the databases"), K(), 430,
              QStringLiteral("document-revert"), &T::restoreBackup);
    addAction("AccCalculadora", tr("Program &calculator"), tr("Program calculator"), K(), 450,
              QStringLiteral("accessories-calculator"), &T::openCalculator);
    addAction("AccCalculadoraWin", tr("S&ystem calculator"),
              tr("System calculator|Start the desktop's calculator"), K(), 0,
              QStringLiteral("accessories-calculator"), &T::startSystemCalculator);
    addAction("AccBlocNotas", tr("System &text editor"),
              tr("System text editor|Start the desktop's text editor"), K(), 0,
              QStringLiteral("accessories-text-editor"), &T::startTextEditor);
    // Its enabled state follows the fBarraTareas option through updateActions, and the status
    // bar's tray button shares this action.
    addAction("AccBarraTareas", tr("Minimise to the &tray"),
              tr("Minimise to the tray|Hide the program in the system tray"),
              K(Qt::CTRL | Qt::Key_I), 0, QStringLiteral("go-down"), &T::sendToTray);
    addAction("AccCentrarVentanaPrograma", tr("C&entre the program window"),
              tr("Centre the program window"), K(), 0, QString(), &T::centreWindow);
    addAction("AccCompactar", tr("&Compact the databases..."), tr("Compact the databases"), K(),
              530, QString(), &T::compactDatabases);
    addAction("AccReparar", tr("&Repair the databases..."), tr("Repair the databases"), K(), 532,
              QString(), &T::repairDatabases);
    addAction("AccLimpiarBdConfig", tr("Reset the configuration of all &tables"),
              tr("Reset the configuration of all tables"), K(), 534, QString(),
              &T::resetTableConfigurations);
    addAction("AccBorrarRegistrosPrueba", tr("&Delete the sample records"),
              tr("Delete the sample records"), K(), 536, QString(), &T::deleteSampleRecords);
    addAction("AccBuscar", tr("&Find text..."), tr("Find text|Find a text in the records"),
              K(Qt::CTRL | Qt::Key_F), 2470, QStringLiteral("edit-find"), &T::findText);
    addAction("AccRepBuscar", tr("&Repeat find"), tr("Repeat find|Find the text again"),
              K(Qt::CTRL | Qt::Key_R), 2470, QString(), &T::repeatFind);
    addAction("AccLocalizar", tr("&Locate a record"),
              tr("Locate a record|Locate a record by its description"), K(Qt::CTRL | Qt::Key_L), 0,
              QString(), &T::locateRecord);
    // Null handler: this one and the other names in kNotYetAvailable are disabled once all actions
    // exist.
    addAction("AccHistorial", tr("Record &history"), tr("Record history"), K(Qt::CTRL | Qt::Key_H),
              0, QString(), nullptr);
    addAction("AccVer", tr("&View"), tr("View"), K(Qt::CTRL | Qt::Key_J), 0, QString(), nullptr);
    addAction("AccInformes", tr("Re&ports"), tr("Reports"), K(Qt::CTRL | Qt::Key_P), 0, QString(),
              nullptr);
    addAction("AccVerImagenes", tr("&Image viewer"), tr("Image viewer"), K(), 47011,
              QStringLiteral("image-x-generic"), &T::openImageViewer);
    addAction("AccWPTools", tr("&Word processor"), tr("Word processor"), K(), 470,
              QStringLiteral("x-office-document"), nullptr);
    addAction("AccHojaCalc", tr("&Spreadsheet"), tr("Spreadsheet"), K(), 47030,
              QStringLiteral("x-office-spreadsheet"), nullptr);
    addAction("AccGeneradorPasswords", tr("&Password generator"), tr("Password generator"), K(),
              435, QStringLiteral("dialog-password"), &T::openPasswordGenerator);
    addAction("AccGrupos", tr("&Groups"), tr("Edit the Groups database"), K(), 0,
              QStringLiteral("folder"), &T::openGroupsModule);
    addAction("AccPaises", tr("C&ountries"), tr("Edit the Countries database"), K(), 0,
              QStringLiteral("applications-internet"), &T::openCountriesModule);
    addAction("AccAgenda", tr("Con&tacts"), tr("Edit the Contacts database"), K(), 0, QString(),
              nullptr);
    // No handler: createMenus gives this action the auxiliary databases submenu, and createToolBar
    // shows it as a button that pops that menu up.
    addAction("AccBdAux", tr("&Aux. DBs"), tr("Auxiliary databases"), K(), 510,
              QStringLiteral("database"), nullptr);
    addAction("AccConfigImpresora", tr("Printer &set-up..."), tr("Printer set-up"), K(), 0,
              QStringLiteral("document-print"), &T::printerSetup);
    // Goes through a window message to the main window, whereas "AccCerrarFuncionActiva" below
    // calls closeActiveModule directly.
    addAction("AccCerrarFuncion", tr("&Close"), tr("Close|Close the active module"), K(), 0,
              QStringLiteral("window-close"), &T::postCloseActiveModule);
    addAction("AccCerrarFuncionActiva", tr("Close the active &window"),
              tr("Close the active window"), K(), 0, QString(), &T::closeActiveModule);
    addAction("AccCerrarFunciones", tr("Close &all windows"), tr("Close all windows"), K(), 0,
              QString(), &T::closeAllModules);
    addAction("AccGuiaRapida", tr("&Quick guide"), tr("Quick guide"), K(), 0, QString(),
              &T::showQuickGuide);
    addAction("AccFaq", tr("&Frequently asked questions"), tr("Frequently asked questions"), K(), 0,
              QString(), &T::showFaq);
    // F1 has no help context of its own; showMainHelp reads the context stored on the main window.
    addAction("AccF1", tr("&Help"), tr("Help"), K(Qt::Key_F1), 0, QStringLiteral("help-contents"),
              &T::showMainHelp);
    addAction("AccHelpContents", tr("&Contents"), tr("Contents of the help"), K(), 0,
              QStringLiteral("help-contents"), &T::showHelpContents);
    addAction("AccHelpIndex", tr("&Index"), tr("Index of the help"), K(), 0, QString(),
              &T::showHelpIndex);
    addAction("AccAcercaDe", tr("&About %1...").arg(Nombre_Programa()),
              tr("About %1").arg(Nombre_Programa()), K(), 0, QStringLiteral("help-about"),
              &T::showAbout);
    addAction("AccWeb", tr("Visit the &web page"),
              tr("Visit the web page of %1").arg(Nombre_Programa()), K(), 0,
              QStringLiteral("applications-internet"), &T::openWebPage);
    addAction("AccSalir", tr("E&xit"), tr("Exit|Exit the program"), K(), 215,
              QStringLiteral("application-exit"), &T::exitProgram);

    // updateActions does not touch any of these names, so they stay disabled for the life of the
    // window.
    for (const char* name : kNotYetAvailable)
        action(name)->setEnabled(false);
    // Actions with shortcuts work wherever the focus is in the window.
    for (QAction* item : std::as_const(m_actions))
        QWidget::addAction(item);
}

// Re-derives which commands can run from the current state. It is called when the module factories
// change and at the end of Aplicar_Opciones_Principal. A module counts as active only when it is
// also on a page. Example: with no active module, the find, locate, image viewer and the three
// close commands are all disabled.
void TFormPrincipal::updateActions() {
    const bool moduleActive = Modulo_Activo() != nullptr && pageOfWindow(Modulo_Activo()) >= 0;
    for (const char* name : {"AccBuscar", "AccRepBuscar", "AccLocalizar", "AccVerImagenes",
                             "AccCerrarFuncion", "AccCerrarFuncionActiva", "AccCerrarFunciones"})
        action(name)->setEnabled(moduleActive);
    action("AccBarraTareas")->setEnabled(optionsRecord().get(opt::fBarraTareas));
    action("AccCalculadoraWin")->setEnabled(m_tools->available(DesktopTool::Calculator));
    action("AccBlocNotas")->setEnabled(m_tools->available(DesktopTool::TextEditor));
    // A backup can only be restored once start-up has finished.
    action("AccRestore")->setEnabled(m_started);
    // Each module command is enabled only while its factory is set; an empty factory disables it.
    action("AccBdPpal")->setEnabled(bool(m_factories.recordsModule));
    action("AccGrupos")->setEnabled(bool(m_factories.groupsModule));
    action("AccPaises")->setEnabled(bool(m_factories.countriesModule));
}

// The four view toggles must already exist, so createViewMenu has to run first. The toolbar and
// the status bar each get their own menu, but both hold the same action objects, so their check
// marks always agree.
QMenu* TFormPrincipal::createBarsMenu(QWidget* owner, const QString& name) {
    auto* menu = new QMenu(owner);
    menu->setObjectName(name);
    for (const char* item :
         {"actionViewToolBar", "actionViewModuleBar", "actionViewStatusBar", "actionViewCaptions"})
        menu->addAction(action(item));
    return menu;
}

void TFormPrincipal::createViewMenu(QMenu* menu) {
    // The title starts empty; chooseSkin later sets it to "Skin:  " followed by the skin's name.
    m_skinMenu = menu->addMenu(QString());
    m_skinMenu->setObjectName(QStringLiteral("dxBarSubItemAspecto"));
    // Exclusive: checking one skin unchecks the others.
    m_skinGroup = new QActionGroup(this);
    m_skinGroup->setExclusive(true);
    const QStringList names = skinNames();
    // The loop index is the skin's position in skinNames(). chooseSkin uses that same position to
    // pick the matching action in the group. The separator after index 0 sets the first skin apart
    // in the menu without changing the group's order.
    for (int index = 0; index < names.size(); ++index) {
        QAction* skin = m_skinMenu->addAction(names.at(index));
        skin->setObjectName(QStringLiteral("dxBarButtonAspecto%1").arg(index));
        skin->setProperty(kDynamicTextProperty, true); // the skins' own names
        skin->setCheckable(true);
        m_skinGroup->addAction(skin);
        connect(skin, &QAction::triggered, this, [this, index] { chooseSkin(index); });
        if (index == 0)
            m_skinMenu->addSeparator();
    }
    menu->addSeparator();

    // Each entry gives the action's name, its caption and the handler that stores the option and
    // applies it again.
    struct Toggle {
        const char* name;
        QString caption;
        void (TFormPrincipal::*handler)(bool);
    };
    const Toggle toggles[] = {
        {"actionViewToolBar", tr("Main &toolbar"), &TFormPrincipal::toggleToolBar},
        {"actionViewModuleBar", tr("Bar of &open modules"), &TFormPrincipal::toggleModuleBar},
        {"actionViewStatusBar", tr("&Status bar"), &TFormPrincipal::toggleStatusBar},
        {"actionViewCaptions", tr("Show &captions in \"Main toolbar\""),
         &TFormPrincipal::toggleCaptions},
    };
    for (const Toggle& toggle : toggles) {
        auto* item = new QAction(toggle.caption, this);
        item->setObjectName(QString::fromLatin1(toggle.name));
        item->setCheckable(true);
        setHint(item, QString(toggle.caption).remove(QLatin1Char('&')));
        // The handler is connected to toggled, which also fires when the check is changed from
        // code. For that reason Aplicar_Opciones_Principal blocks signals while it syncs these
        // checks.
        connect(item, &QAction::toggled, this, toggle.handler);
        // Registered so that createBarsMenu and Aplicar_Opciones_Principal can find the toggle
        // through action().
        m_actions.insert(QString::fromLatin1(toggle.name), item);
        menu->addAction(item);
    }
}

// The menus only hold actions created elsewhere. An action shown here, in the toolbar and in the
// tray is one object, so its enabled state and check mark match everywhere.
void TFormPrincipal::createMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("dxBarMenuPpal"));
    auto addMenu = [bar](const QString& caption, const char* name) {
        QMenu* menu = bar->addMenu(caption);
        menu->setObjectName(QString::fromLatin1(name));
        return menu;
    };
    // A nullptr in the list stands for a separator.
    auto addItems = [this](QMenu* menu, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            if (name == nullptr)
                menu->addSeparator();
            else
                menu->addAction(action(name));
        }
    };

    QMenu* file = addMenu(tr("&File"), "MenuFicheros");
    addItems(file, {"AccBdPpal", "AccPasswordsMinimizar", "AccPasswords"});
    // The submenu is not added as an item of its own. It hangs from "AccBdAux", so the same menu
    // opens from the File entry and from the toolbar button.
    auto* auxiliary = new QMenu(tr("&Auxiliary databases"), file);
    auxiliary->setObjectName(QStringLiteral("MenuBdsAux"));
    addItems(auxiliary, {"AccGrupos", "AccPaises", "AccAgenda"});
    action("AccBdAux")->setMenu(auxiliary);
    file->addAction(action("AccBdAux"));
    addItems(file, {nullptr, "AccConfigImpresora", nullptr, "AccSalir"});

    QMenu* edit = addMenu(tr("&Edit"), "MenuEditar");
    addItems(edit, {"AccBuscar", "AccRepBuscar", "AccLocalizar"});

    QMenu* view = addMenu(tr("&View"), "MenuVer");
    createViewMenu(view);

    QMenu* tools = addMenu(tr("&Tools"), "MenuHerramientas");
    addItems(tools, {"AccOpciones", nullptr, "AccBackup", "AccRestore", nullptr,
                     "AccGeneradorPasswords", "AccWPTools", "AccHojaCalc", "AccVerImagenes",
                     nullptr, "AccCalculadora", "AccCalculadoraWin", "AccBlocNotas"});

    QMenu* maintenance = addMenu(tr("&Maintenance"), "MenuMantenimiento");
    addItems(maintenance, {"AccCompactar", "AccReparar", nullptr, "AccLimpiarBdConfig",
                           "AccBorrarRegistrosPrueba"});

    QMenu* windows = addMenu(tr("&Windows"), "MenuVentanas");
    addItems(windows, {"AccCerrarFuncionActiva", "AccCerrarFunciones", nullptr,
                       "AccCentrarVentanaPrograma", "AccBarraTareas"});

    QMenu* internet = addMenu(tr("&Internet"), "MenuInternet");
    addItems(internet, {"AccWeb"});

    QMenu* help = addMenu(tr("&Help"), "MenuAyuda");
    addItems(help, {"AccHelpContents", "AccHelpIndex", nullptr, "AccGuiaRapida", "AccFaq", nullptr,
                    "AccAcercaDe"});
}

// ---- handlers -----------------------------------------------------------------------------------

void TFormPrincipal::setModuleFactories(ModuleFactories factories) {
    // The factories decide whether the module commands are enabled, so the actions are refreshed
    // at once.
    m_factories = std::move(factories);
    updateActions();
}

void TFormPrincipal::openRecordsModule() {
    // restoreFromTray can ask for a password. If the window is still in the tray afterwards, the
    // records page is not opened.
    restoreFromTray();
    if (m_inTray)
        return; // the password to restore the window was refused
    openRecordsPage();
}

void TFormPrincipal::openNavigator() {
    // The tray's menu still offers the Navigator while the program is locked.
    if (m_idleLock->isLocked() && !m_idleLock->unlock())
        return;
    // false opens the Navigator without minimising the program; openNavigatorAndMinimise passes
    // true.
    m_navigator->openFromCommand(false);
}

void TFormPrincipal::openNavigatorAndMinimise() {
    if (m_idleLock->isLocked() && !m_idleLock->unlock())
        return;
    m_navigator->openFromCommand(true);
}

void TFormPrincipal::openGroupsModule() {
    // An empty factory does nothing; updateActions already keeps this command disabled in that
    // case.
    if (m_factories.groupsModule)
        m_factories.groupsModule(this);
}

void TFormPrincipal::openCountriesModule() {
    if (m_factories.countriesModule)
        m_factories.countriesModule(this);
}

void TFormPrincipal::openPasswordGenerator() {
    Generar_Password(this);
}

void TFormPrincipal::makeBackup() {
    runKeepingModules([this] { Hacer_Backup(this, &m_module); });
}

void TFormPrincipal::restoreBackup() {
    // Set inside the lambda through its reference capture; it stays false if the dialog reports no
    // restore.
    bool restored = false;
    runKeepingModules([this, &restored] { restored = runRestoreDialog(this, &m_module); });
    // The restored data may hold another password: the lock icon and the idle lock follow.
    if (restored) {
        // The options are applied first and the idle lock then takes the new settings.
        Aplicar_Opciones_Principal();
        m_idleLock->applyOptions();
    }
}

void TFormPrincipal::openOptions() {
    showOptions(std::nullopt);
}

// The status bar's lock button calls this directly rather than through an action, so it needs its
// own m_ready guard.
void TFormPrincipal::showOptions(std::optional<OptionsPage> page) {
    if (!m_ready)
        return;
    // A password change closes the module windows, also when it fails and the dialog is then
    // cancelled: they come back either way.
    OptionsDialogOutcome outcome;
    // std::nullopt leaves the choice of page to the dialog; the lock button asks for
    // OptionsPage::Security.
    runKeepingModules([&] { outcome = Mostrar_Opciones(this, m_module, page); });
    if (!outcome.accepted)
        return;
    // The skin is reapplied only when it changed; chooseSkin stores back the index it actually
    // applied.
    if (outcome.skinChanged)
        chooseSkin(optionsRecord().get(opt::iSkin));
    Aplicar_Opciones_Principal();
    m_idleLock->applyOptions();
}

void TFormPrincipal::openCalculator() {
    showProgramCalculator(this);
}

void TFormPrincipal::openImageViewer() {
    // qobject_cast gives null when no module is active or when it is not a tFormMdi; the viewer
    // then does not open.
    if (auto* module = qobject_cast<tFormMdi*>(Modulo_Activo()))
        Service<ImageViewerAccess>::get().open(*module);
}

void TFormPrincipal::startSystemCalculator() {
    m_tools->launch(DesktopTool::Calculator);
}

void TFormPrincipal::startTextEditor() {
    // The editor is given the program's data folder.
    m_tools->launch(DesktopTool::TextEditor, Directorio_Datos_Programa());
}

void TFormPrincipal::centreWindow() {
    // Runs only in the normal state, not maximised, minimised or full screen, and only when the
    // window has a screen.
    if (windowState() != Qt::WindowNoState || !screen())
        return;
    const QRect bounds = centredMainWindowBounds(geometry(), screen()->availableGeometry());
    setGeometry(bounds);
    // The new geometry is kept both as the normal bounds and in the options as a normal window, so
    // the centred place is the one stored.
    m_normalBounds = bounds;
    storeMainWindowBounds(optionsRecord(), bounds, StoredWindowState::Normal);
}

void TFormPrincipal::compactDatabases() {
    runKeepingModules([this] { runMaintenanceDialog(this, m_module, MaintenanceMode::Compress); });
}

void TFormPrincipal::repairDatabases() {
    runKeepingModules([this] { runMaintenanceDialog(this, m_module, MaintenanceMode::Repair); });
}

void TFormPrincipal::resetTableConfigurations() {
    // If the user declines, nothing changes.
    if (!Pedir_Confirmacion(QString(),
                            QStringLiteral("Do you want to set default values to the "
                                           "configuration of all data grids?"),
                            true))
        return;
    // The window is disabled while the work runs, so no command can start in the meantime. It is
    // enabled again at the end even when a step fails, because failures are only reported.
    setEnabled(false);
    // The module windows are closed before their grid configurations are cleared.
    closeAllModules();
    // The desktop program has one user: its configurations are those of user 0.
    grids::ConfigStore store(m_module.DbBds);
    if (auto cleared = store.Vaciar_BdConfig_NoUsuario(0); !cleared)
        reportFailure(cleared.failure(),
                      QStringLiteral("The configuration of the tables could not be reset."));
    // The main toolbar goes back to its design, keeping its visibility.
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    addToolBar(Qt::TopToolBarArea, m_toolBar);
    Aplicar_Opciones_Principal();
    // Compacting runs even if clearing the configuration failed.
    if (auto compacted = m_module.Compactar_Bases_Datos(); !compacted)
        reportFailure(compacted.failure());
    setEnabled(true);
}

void TFormPrincipal::deleteSampleRecords() {
    if (!Pedir_Confirmacion(QString(),
                            QStringLiteral("Do you want to delete all the sample records of the "
                                           "program?\r\r(new records entered by the user will "
                                           "not be deleted)"),
                            true))
        return;
    setEnabled(false);
    closeAllModules();
    // Deletes only rows whose fPrueba field is True, so records entered by the user stay.
    Borrar_Registros_Tablas(m_module.DbBds, QStringLiteral("fPrueba = True"), true);
    if (auto compacted = m_module.Compactar_Bases_Datos(); !compacted)
        reportFailure(compacted.failure());
    setEnabled(true);
}

void TFormPrincipal::findText() {
    // A parameter of 0 asks the module for a new search.
    if (QWidget* module = Modulo_Activo())
        postWindowMessage(module, msg::kFindText, 0);
}

void TFormPrincipal::repeatFind() {
    QWidget* module = Modulo_Activo();
    if (!module)
        return;
    // With nothing searched yet there is nothing to repeat: the search dialog asks for a text.
    const TFormComun* comun = TFormComun::current();
    // Example: after a search, the module gets 1 and repeats it. Before any search it gets 0, just
    // as findText sends.
    postWindowMessage(module, msg::kFindText, comun && comun->hasSearchText() ? 1 : 0);
}

void TFormPrincipal::locateRecord() {
    if (QWidget* module = Modulo_Activo())
        postWindowMessage(module, msg::kLocateRecord);
}

void TFormPrincipal::printerSetup() {
    QPrinter printer;
    // Modal page set-up for a printer object that exists only inside this method.
    QPageSetupDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog"));
    dialog.exec();
}

void TFormPrincipal::postCloseActiveModule() {
    // Unlike closeActiveModule, this goes through a message to the main window itself.
    postWindowMessage(this, msg::kCloseActiveModule);
}

void TFormPrincipal::showQuickGuide() {
    Mostrar_Ayuda(15010);
}

void TFormPrincipal::showFaq() {
    Mostrar_Ayuda(15110);
}

void TFormPrincipal::showMainHelp() {
    // Reads the help context property of the main window, not of the action that was triggered.
    Mostrar_Ayuda(property(kHelpContextProperty).toInt());
}

void TFormPrincipal::showHelpContents() {
    Service<HelpViewer>::get().showContents();
}

void TFormPrincipal::showHelpIndex() {
    Service<HelpViewer>::get().showIndex();
}

void TFormPrincipal::showAbout() {
    TFormAcercade about(this);
    about.exec();
}

void TFormPrincipal::openWebPage() {
    Abrir_Documento(QString::fromLatin1(kMakerWebAddress));
}

void TFormPrincipal::exitProgram() {
    // Goes through the window's normal close handling, the same path the tray's close request
    // takes.
    close();
}

void TFormPrincipal::chooseSkin(int index) {
    // applySkin can apply another index than the one asked for. The applied index is the one
    // stored, checked in the group and named in the title, so it must be valid in skinNames().
    const int applied = applySkin(index);
    optionsRecord().set(opt::iSkin, applied);
    const QList<QAction*> skins = m_skinGroup->actions();
    // The check is skipped when the applied index is past the end of the group's actions.
    if (applied < skins.size())
        skins.at(applied)->setChecked(true);
    m_skinMenu->setTitle(QStringLiteral("%1:  %2").arg(tr("Skin"), skinNames().at(applied)));
}

} // namespace tovik
