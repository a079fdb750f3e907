/*
 * Builds the main window, tears it down on destruction, routes the program's own event numbers to
 * handlers, and moves the window into and out of the tray. The constructor runs the builders in a
 * fixed order, then empties the temporary data folder and updates the actions. Event types
 * strictly between QEvent::User and QEvent::MaxUser go to handleWindowMessage, and status tips go
 * to showHint. Sending to the tray hides and disables the window; coming back passes the idle lock
 * and an optional password before bringBackFromTray enables and shows it again.
 */
#include "shell/form_principal.h"

#include "errors/error_reporter.h"
#include "options/options_store.h"
#include "security/builtin_values.h"
#include "security/navigator_controller.h"
#include "security/password_prompts.h"
#include "shell/active_module.h"
#include "shell/idle_lock.h"
#include "shell/main_window_placement.h"
#include "shell/tray_icon.h"
#include "shell/window_messages.h"
#include "util/help.h"
#include "util/private_files.h"
#include "util/program_folders.h"

#include <QApplication>
#include <QDir>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QStatusTipEvent>

namespace tovik {

namespace {

constexpr int kMainWindowHelp = 210;

// The working folder for data taken out of the tables is made empty at start.
void prepareTemporaryDataFolder() {
    const QString folder = Directorio_Datos_Temporales();
    // Whatever an earlier run left behind is deleted before the folder is made again; if making it
    // fails, the failure is reported but construction carries on.
    QDir(folder).removeRecursively();
    if (auto made = makePrivateFolder(folder); !made)
        reportFailure(made.failure(),
                      QStringLiteral("The temporary data folder could not be made."));
}

} // namespace

// The module windows docked in the main window, for the work that closes the tables.
class TFormPrincipal::Modules final : public ModuleWindows {
public:
    explicit Modules(TFormPrincipal& window)
        : m_window(window) {}
    void closeAll() override {
        // What is open is noted first; once closeAllModules has run there would be nothing left to
        // note for reopening.
        m_window.noteModulesBeforeClosing();
        m_window.closeAllModules();
    }

private:
    TFormPrincipal& m_window;
};

TFormPrincipal::TFormPrincipal(TFormModuloDatos& module, QWidget* parent)
    : QMainWindow(parent)
    , tFormBase(this)
    , m_module(module)
    , m_modules(std::make_unique<Modules>(*this))
    , m_modulesService(std::make_unique<ScopedService<ModuleWindows>>(*m_modules))
    , m_tools(new DesktopTools(this)) {
    setObjectName(QStringLiteral("FormPrincipal"));
    setProperty(kHelpContextProperty, kMainWindowHelp);
    setMinimumSize(kMainWindowMinimumSize);
    setWindowTitle(Titulo_Programa());
    QApplication::setApplicationDisplayName(Nombre_Programa());
    // createTray comes before createNavigator and createIdleLock because their hooks reach m_tray
    // through sendToTray and trayIconShown.
    createActions();
    createMenus();
    createToolBar();
    createPages();
    createStatusBar();
    createTray();
    createNavigator();
    createIdleLock();
    prepareTemporaryDataFolder();
    updateActions();
}

void TFormPrincipal::createNavigator() {
    NavigatorHooks hooks;
    hooks.sendToTray = [this] { sendToTray(); };
    hooks.trayIconShown = [this] { return m_tray->isShown(); };
    // This is true only when the start count option is exactly 1.
    hooks.firstRun = [] { return optionsRecord().get(opt::iNumArranques) == 1; };
    // The browser comes to the front; the Navigator stays on top of it.
    hooks.lowerMainWindow = [this] {
        if (isVisible())
            lower();
    };
    m_navigator = std::make_unique<NavigatorController>(m_module, this, std::move(hooks));
    m_navigatorService = std::make_unique<ScopedService<NavigatorAccess>>(*m_navigator);
}

void TFormPrincipal::createIdleLock() {
    IdleLock::Hooks hooks;
    hooks.hideMainWindow = [this] { sendToTray(); };
    // This goes straight to bringBackFromTray, so it skips the lock and restore-password checks in
    // restoreFromTray.
    hooks.showMainWindow = [this] { bringBackFromTray(); };
    m_idleLock = std::make_unique<IdleLock>(std::move(hooks));
}

TFormPrincipal::~TFormPrincipal() {
    // Module windows still docked go with their pages; by then the window no longer follows them.
    for (QObject* module : std::as_const(m_moduleOfPage)) {
        disconnect(module, nullptr, this, nullptr);
        module->removeEventFilter(this);
    }
    m_moduleOfPage.clear();
    // The services are reset here, before the members they wrap (m_modules, m_navigator) are
    // destroyed after the body ends.
    m_modulesService.reset();
    m_navigatorService.reset();
    if (m_tray)
        m_tray->hide();
    // The temporary data is removed at exit as well as at start.
    QDir(Directorio_Datos_Temporales()).removeRecursively();
}

void TFormPrincipal::markStartFailed() {
    m_startFailed = true;
    // The disabled window takes no input until the program ends.
    setEnabled(false);
}

void TFormPrincipal::endSession() {
    m_endingSession = true;
    close();
}

void TFormPrincipal::activateInstance() {
    // A locked program answers with the password prompt, not by showing itself.
    if (m_idleLock->isLocked()) {
        m_idleLock->unlock();
        return;
    }
    // The checks run in order (lock, then minimised, then tray), so a locked program that is also
    // minimised only gets the prompt.
    if (isMinimized()) {
        showNormal();
        return;
    }
    if (m_inTray) {
        restoreFromTray();
        return;
    }
    raise();
    activateWindow();
}

bool TFormPrincipal::event(QEvent* event) {
    const int type = static_cast<int>(event->type());
    // Both bounds are excluded. Every type in between is taken as handled, even when the switch
    // ignores it.
    if (type > QEvent::User && type < QEvent::MaxUser) {
        handleWindowMessage(type);
        return true;
    }
    if (event->type() == QEvent::StatusTip) {
        showHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void TFormPrincipal::handleWindowMessage(int number) {
    switch (number) {
    case msg::kStartupDone:
        runStartupPrompts();
        break;
    case msg::kActivateInstance:
        activateInstance();
        break;
    case msg::kShowMainWindow:
        if (m_idleLock->isLocked()) {
            m_idleLock->unlock();
            break;
        }
        activateInstance();
        // With the tray icon hidden, the window is activated and then the AccBdPpal action runs as
        // well.
        if (!m_tray->isShown())
            action("AccBdPpal")->trigger();
        break;
    case msg::kCloseAllModules:
        noteModulesBeforeClosing();
        closeAllModules();
        break;
    case msg::kApplyOptions:
        Aplicar_Opciones_Principal();
        break;
    case msg::kCloseActiveModule:
        closeActiveModule();
        break;
    case msg::kHelpTopic15050:
        Mostrar_Ayuda(15050);
        break;
    default:
        break;
    }
}

void TFormPrincipal::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_maximiseLater) {
        // The flag is cleared before showMaximized, so the show event that call causes does not
        // maximise again.
        m_maximiseLater = false;
        showMaximized();
    }
}

// The bounds the options keep are those of the normal state, whatever the window does later.
void TFormPrincipal::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Only normal-state bounds are kept, so maximising, minimising or hiding the window leaves the
    // saved bounds untouched.
    if (windowState() == Qt::WindowNoState && isVisible() && !m_outOfSight)
        m_normalBounds = geometry();
}

void TFormPrincipal::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    if (windowState() == Qt::WindowNoState && isVisible() && !m_outOfSight)
        m_normalBounds = geometry();
}

void TFormPrincipal::sendToTray() {
    if (!TrayIcon::available()) {
        // Without a notification area a hidden window could not be brought back.
        showMinimized();
        return;
    }
    m_tray->show();
    m_inTray = true;
    hide();
    // The window stays disabled while in the tray; bringBackFromTray enables it again.
    setEnabled(false);
}

void TFormPrincipal::restoreFromTray() {
    // While the tray icon holds any lock, a restore request does nothing.
    if (m_tray->lockCount() > 0)
        return;
    // A locked program comes back only with the password, whatever the restore prompt says.
    if (m_idleLock->isLocked()) {
        m_idleLock->unlock();
        return;
    }
    // The password is asked only when the window is actually in the tray and the fClaveRestaurar
    // option is on; a wrong answer leaves it hidden.
    if (m_inTray && optionsRecord().get(opt::fClaveRestaurar) &&
        !Comprobar_Password(tr("Restore %1").arg(Nombre_Programa())))
        return;
    bringBackFromTray();
}

void TFormPrincipal::bringBackFromTray() {
    m_inTray = false;
    setEnabled(true);
    if (m_outOfSight) {
        m_outOfSight = false;
        // A window moved below the monitor gets its last normal-state bounds back.
        setGeometry(m_normalBounds);
    }
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
    // The tray icon goes away only after the window has been shown and activated.
    m_tray->hide();
}

} // namespace tovik
