// The main window's first show, the start-up prompts and the orderly shutdown.
#include "backup/form_hacer_backup.h"
#include "data/maintenance.h"
#include "data/modulo_datos.h"
#include "data/password_offer.h"
#include "data/table_operations.h"
#include "errors/error_reporter.h"
#include "options/options_store.h"
#include "security/builtin_values.h"
#include "security/navigator_controller.h"
#include "shell/form_principal.h"
#include "shell/idle_lock.h"
#include "shell/main_window_placement.h"
#include "shell/skins.h"
#include "shell/startup_prompts.h"
#include "shell/tray_icon.h"
#include "shell/window_messages.h"
#include "util/busy_cursor.h"
#include "util/help.h"
#include "util/message_dialogs.h"
#include "util/program_folders.h"
#include "util/screen_geometry.h"
#include "util/system_services.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QScreen>
#include <QStackedWidget>

namespace tovik {

namespace {

// The working folders live only while the program runs.
void removeWorkingFolders() {
    for (const QString& folder : {Directorio_Temporal(), Directorio_Datos_Temporales()}) {
        QDir dir(folder);
        if (dir.exists() && !dir.removeRecursively())
            reportFailure(fail(QStringLiteral("The working folder %1 could not be removed.")
                                   .arg(QDir::toNativeSeparators(folder))));
    }
}

} // namespace

void TFormPrincipal::firstShow() {
    if (m_startFailed) {
        // Nothing of a failed start stays on screen.
        QMetaObject::invokeMethod(
            this,
            [this] {
                hide();
                QCoreApplication::exit(1);
            },
            Qt::QueuedConnection);
        return;
    }
    {
        const BusyCursor busy;
        // The data structure is brought up to date before any table opens; the backup is
        // offered only when the start-up's format upgrade has not offered it already. A
        // failure to open leaves the window without modules, and the shutdown still runs.
        Actualizar_Estructura_Bases_Datos(Directorio_Bases_Datos(), !fTablasActualizadas, true,
                                          [this] { Hacer_Backup(this, &m_module); });
        const bool opened = m_module.Abrir_Bases_Datos_Permanentes(true);
        placeWindow();
        if (opened)
            openFirstModule();
        Aplicar_Opciones_Principal();
        refreshClock();
        const OptionsRecord& o = optionsRecord();
        if (o.get(opt::fBarraTareas) && o.get(opt::fIconizarInicio) && screen()) {
            // Out of sight until the prompts send it to the tray.
            m_outOfSight = true;
            move(x(), y() + screen()->geometry().height());
            m_maximiseLater = false;
        }
        postWindowMessage(this, msg::kStartupDone);
    }
    chooseSkin(optionsRecord().get(opt::iSkin));
    m_started = true;
    updateActions();
}

// The module the program opens with: the records on the first start, then as the options say.
void TFormPrincipal::openFirstModule() {
    const int page = firstModulePage(optionsRecord());
    if (page == 0)
        openRecordsPage();
}

void TFormPrincipal::placeWindow() {
    if (!screen())
        return;
    const MainWindowPlacement placement =
        placeMainWindow(optionsRecord(), screen()->availableGeometry());
    setGeometry(placement.bounds);
    m_normalBounds = placement.bounds;
    if (placement.storeBounds)
        storeMainWindowBounds(optionsRecord(), placement.bounds, StoredWindowState::Normal);
    m_maximiseLater = placement.maximise;
}

// A window left mostly off its monitor (a monitor unplugged, a desktop that moved it) is
// brought back, so that it can always be grabbed.
void TFormPrincipal::keepOnMonitor() {
    if (!m_ready || m_closing || m_inTray || m_outOfSight || !isVisible() ||
        windowState() != Qt::WindowNoState || !screen())
        return;
    const QRect monitor = screen()->availableGeometry();
    if (Visible_En_Monitor(geometry(), monitor))
        return;
    setGeometry(Mover_A_Monitor(geometry(), monitor));
}

void TFormPrincipal::runStartupPrompts() {
    Cursor_Reiniciar();
    StartupPromptSteps steps;
    steps.sendToTray = [this] { sendToTray(); };
    steps.offerPassword = [this] {
        bool set = false;
        runKeepingModules([this, &set] { set = offerPasswordAtStart(m_module); });
        return set;
    };
    steps.applyOptions = [this] { Aplicar_Opciones_Principal(); };
    steps.makeBackup = [this] { runKeepingModules([this] { Hacer_Backup(this, &m_module); }); };
    steps.becomeReady = [this] { becomeReady(); };
    steps.showHelp = [](int topic) { Mostrar_Ayuda(topic); };
    steps.openNavigator = [this] { m_navigator->openAtStartup(); };
    tovik::runStartupPrompts(steps, optionsRecord(), currentDateTime().date(), optionsUpgraded);
}

void TFormPrincipal::becomeReady() {
    m_tray->unlock();
    m_ready = true;
    m_idleLock->applyOptions();
    updateActions();
    update();
    Cursor_Reiniciar();
}

bool TFormPrincipal::confirmExit() const {
    return Pedir_Confirmacion(tr("Exit %1").arg(Nombre_Programa()),
                              QStringLiteral("Do you want to exit the program?"), true);
}

void TFormPrincipal::closeEvent(QCloseEvent* event) {
    if (m_shutdownDone) {
        event->accept();
        return;
    }
    if (!m_endingSession && !confirmExit()) {
        m_closing = false;
        m_endingSession = false;
        event->ignore();
        return;
    }
    m_closing = true;
    runShutdown();
    QMainWindow::closeEvent(event);
    event->accept();
}

void TFormPrincipal::storeBounds() {
    const QRect bounds = m_normalBounds.isValid() ? m_normalBounds : normalGeometry();
    if (!bounds.isValid())
        return;
    const StoredWindowState state =
        isMaximized() ? StoredWindowState::Maximised : StoredWindowState::Normal;
    storeMainWindowBounds(optionsRecord(), bounds, state);
}

void TFormPrincipal::runShutdown() {
    m_shutdownDone = true;
    OptionsRecord& o = optionsRecord();
    o.set(opt::iUltimaPagina,
          windowOfPage(m_pages->currentWidget()) ? m_pages->currentIndex() : -1);
    m_navigator->closeForExit();
    closeAllModules();
    // The module windows go now, before the tables they read are closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setEnabled(true);
    storeBounds();
    m_module.Cerrar_Bases_Datos_Permanentes();
    Borrar_Ficheros_Obsoletos(Directorio_Bases_Datos(), QStringLiteral("Bd*"));
    m_tray->hide();
    m_tools->endStarted();
    if (m_endingSession && o.get(opt::iInicioProg) == 2 && startOnceAtNextLogin)
        startOnceAtNextLogin();
    removeWorkingFolders();
    if (auto saved = Grabar_Opciones(); !saved)
        reportFailure(saved.failure(), QStringLiteral("The program options could not be saved."));
}

} // namespace tovik
