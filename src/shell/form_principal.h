#pragma once

#include "shell/desktop_tools.h"
#include "shell/form_base.h"
#include "shell/form_opciones.h"
#include "util/module_windows.h"
#include "util/service.h"

#include <QHash>
#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>

class QActionGroup;
class QLabel;
class QMenu;
class QStackedWidget;
class QTabBar;
class QTimer;
class QToolBar;
class QToolButton;

namespace tovik {

class NavigatorAccess;
class IdleLock;
class NavigatorController;
class TFormModuloDatos;
class TrayIcon;

// The program's main window: menus, main toolbar, status bar, the pages in which module windows
// are docked with the bar of open modules beneath them, the tray icon, the start-up prompts and
// the orderly shutdown.
class TFormPrincipal : public QMainWindow, public tFormBase {
    Q_OBJECT
public:
    explicit TFormPrincipal(TFormModuloDatos& module, QWidget* parent = nullptr);
    ~TFormPrincipal() override;

    bool fTablasActualizadas = false; // the start-up upgraded tables
    bool optionsUpgraded = false;     // the options file came from an older version
    // Writes or removes the desktop's autostart entry for the option's value (iInicioProg);
    // set by the program's start-up, left empty where there is none to write (tests).
    std::function<void(int)> applyAutostart;
    // Registers the program to start once at the next login (the session ends while the option
    // asks for that); set by the program's start-up.
    std::function<void()> startOnceAtNextLogin;

    // The windows of the records layer, given by the program's start-up (tests give their own);
    // a command whose window is not given stays disabled.
    struct ModuleFactories {
        std::function<QWidget*(QWidget* owner)> recordsModule; // docked in page tsBdPpal
        std::function<void(QWidget* owner)> groupsModule;      // modal
        std::function<void(QWidget* owner)> countriesModule;   // modal
    };
    void setModuleFactories(ModuleFactories factories);

    void markStartFailed();  // the first show ends the program at once
    void activateInstance(); // a second start asked this one to come forward
    void endSession();       // the desktop session ends: close without the question
    bool startFailed() const { return m_startFailed; }
    bool shutDown() const { return m_shutdownDone; } // the orderly shutdown has run

    // Docks the module window in a new page with a tab in the bar of open modules and makes it
    // the active module; the title follows its window title. Closing the window removes page and
    // tab. Returns the page's index.
    int openModulePage(QWidget* moduleWindow);
    // Selects page tsBdPpal, creating the records module window in it when missing. The window,
    // or none when the program has none to give.
    QWidget* openRecordsPage();
    void closeActiveModule();
    void closeAllModules();

    void Aplicar_Opciones_Principal();
    void sendToTray();
    void restoreFromTray();
    bool inTray() const { return m_inTray; }
    bool isReady() const { return m_ready; }

    TrayIcon& trayIcon() const { return *m_tray; }
    NavigatorController& navigator() const { return *m_navigator; }
    IdleLock& idleLock() const { return *m_idleLock; }
    // The options dialog, on the given page or the one shown last.
    void showOptions(std::optional<OptionsPage> page);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Modules;
    // What the work that closes the module windows found open, to open again afterwards.
    struct ClosedModules {
        bool records = false;
        qint64 recordId = 0; // the records window's current record
    };

    // Building (form_principal_actions.cpp, form_principal_bars.cpp).
    QAction* addAction(const char* name, const QString& caption, const QString& hint,
                       const QKeySequence& shortcut, int helpContext, const QString& iconName,
                       void (TFormPrincipal::*handler)());
    void createActions();
    void createMenus();
    void createViewMenu(QMenu* menu);
    QMenu* createBarsMenu(QWidget* owner, const QString& name);
    void createToolBar();
    void createStatusBar();
    void createPages();
    void createTray();
    void createNavigator();
    void createIdleLock();
    void bringBackFromTray();
    QAction* action(const char* name) const;
    void updateActions();

    // Action handlers.
    void openRecordsModule();
    void openNavigator();
    void openNavigatorAndMinimise();
    void openGroupsModule();
    void openCountriesModule();
    void openPasswordGenerator();
    void openFirstModule();
    void openOptions();
    void openCalculator();
    void openImageViewer();
    void makeBackup();
    void restoreBackup();
    void startSystemCalculator();
    void startTextEditor();
    void centreWindow();
    void compactDatabases();
    void repairDatabases();
    void resetTableConfigurations();
    void deleteSampleRecords();
    void findText();
    void repeatFind();
    void locateRecord();
    void printerSetup();
    void postCloseActiveModule();
    void showQuickGuide();
    void showFaq();
    void showMainHelp();
    void showHelpContents();
    void showHelpIndex();
    void showAbout();
    void openWebPage();
    void exitProgram();
    void chooseSkin(int index);
    void toggleToolBar(bool on);
    void toggleModuleBar(bool on);
    void toggleStatusBar(bool on);
    void toggleCaptions(bool on);

    // Status bar (form_principal_bars.cpp).
    void refreshClock();
    void showHint(const QString& hint);
    void applyLockIcon();

    // Pages (form_principal_pages.cpp).
    // Runs work that may close the module windows for the tables (a backup, a restore, a new
    // program password: message 0x8082); once it is over, the windows it closed open again on
    // the record that was current.
    void runKeepingModules(const std::function<void()>& work);
    void noteModulesBeforeClosing();
    void reopenModules(const ClosedModules& closed);
    void activePageChanged();
    void moduleWindowGone(QObject* window);
    void updateTitle();
    void dockInPage(QWidget* page, QWidget* moduleWindow);
    int pageOfWindow(const QWidget* window) const;
    QWidget* windowOfPage(QWidget* page) const;

    // Start and stop (form_principal_startup.cpp, form_principal_close.cpp).
    void firstShow() override;
    void placeWindow();
    void keepOnMonitor();
    void runStartupPrompts();
    void becomeReady();
    void runShutdown();
    void storeBounds();
    bool confirmExit() const;

    void handleWindowMessage(int number);

    TFormModuloDatos& m_module;
    std::unique_ptr<Modules> m_modules;
    ModuleFactories m_factories;
    std::unique_ptr<ScopedService<ModuleWindows>> m_modulesService;
    DesktopTools* m_tools = nullptr;
    std::unique_ptr<NavigatorController> m_navigator;
    std::unique_ptr<ScopedService<NavigatorAccess>> m_navigatorService;
    std::unique_ptr<IdleLock> m_idleLock;
    TrayIcon* m_tray = nullptr;

    QHash<QString, QAction*> m_actions;
    QActionGroup* m_skinGroup = nullptr;
    QMenu* m_skinMenu = nullptr;
    QToolBar* m_toolBar = nullptr;
    QStackedWidget* m_pages = nullptr;
    QTabBar* m_moduleTabs = nullptr;
    QHash<QWidget*, QObject*> m_moduleOfPage; // page -> the module window docked in it
    QLabel* m_hint = nullptr;
    QLabel* m_user = nullptr;
    QToolButton* m_lock = nullptr;
    QLabel* m_date = nullptr;
    QLabel* m_time = nullptr;
    QTimer* m_clock = nullptr;
    QObject* m_noTooltips = nullptr; // installed while hints are off

    QRect m_normalBounds; // the last bounds in the normal state
    bool m_startFailed = false;
    bool m_ready = false;         // fListo
    bool m_started = false;       // fArranqueTerminado
    bool m_endingSession = false; // fFinSesion
    bool m_closing = false;       // fCerrando
    bool m_shutdownDone = false;  // fSalidaHecha
    bool m_maximiseLater = false;
    bool m_boundsValid = false; // fPosicionValida
    bool m_inTray = false;
    bool m_outOfSight = false; // moved below the monitor until it goes to the tray
    bool m_applyingOptions = false;
    QString m_activeModule; // sModuloActivo
    bool m_keepingModules = false;
    std::optional<ClosedModules> m_closedModules;
};

} // namespace tovik
