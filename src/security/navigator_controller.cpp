/*
 * Owns the main window's single Navigator window and decides when it opens. Every opening goes
 * through openChecked, which packs the window's visibility and the main window's hooks into a
 * NavigatorOpening for Acceso_Navegador; only when that allows it is the window created and shown.
 * Hooks left empty count as false or are skipped. Closing at exit, also run from the destructor,
 * empties the secret clipboard.
 */
#include "security/navigator_controller.h"

#include "options/options_record.h"
#include "options/options_store.h"
#include "security/form_passwords.h"
#include "security/password_prompts.h"
#include "util/clipboard.h"
#include "util/message_dialogs.h"

namespace tovik {

bool offerStartupConfiguration() {
    OptionsRecord& options = optionsRecord();
    // Both switches already on leaves nothing to offer, so nothing is asked.
    if (options.get(opt::fIconizarInicio) && options.get(opt::fPresentarNavegadorInicio))
        return false;
    const bool accepted = Pedir_Confirmacion(
        QStringLiteral("Program startup configuration"),
        QStringLiteral(
            "This program can automatically open the \"Protected Sites Navigator\" window at "
            "startup and can also be minimised to the System Tray in order to avoid "
            "interferences between the program's main window and the Internet browser.\r\rBoth "
            "actions can be activated at any moment in the Options dialog.\r\rThe program's "
            "main window can be shown from the contextual menu of the Navigator and from the "
            "program icon at the System Tray.\r\rDo you want to activate this startup "
            "configuration? (recommended)"),
        false);
    if (accepted) {
        options.set(opt::fIconizarInicio, true);
        options.set(opt::fPresentarNavegadorInicio, true);
    }
    // True even after a No: the question was asked, and the options stay as they were.
    return true;
}

NavigatorController::NavigatorController(TFormModuloDatos& data, QWidget* mainWindow,
                                         NavigatorHooks hooks)
    : m_data(data)
    , m_mainWindow(mainWindow)
    , m_hooks(std::move(hooks)) {}

NavigatorController::~NavigatorController() {
    closeForExit();
}

TFormPasswords& NavigatorController::ensureWindow() {
    if (!m_window) {
        // Created on first need; the lower-main-window hook is copied into it only here, once.
        m_window = std::make_unique<TFormPasswords>(m_data, m_mainWindow);
        m_window->lowerMainWindow = m_hooks.lowerMainWindow;
    }
    return *m_window;
}

void NavigatorController::openChecked(qint64 recordId, bool minimiseMain, bool atStartup) {
    NavigatorOpening opening;
    // A window never created counts as not visible.
    opening.alreadyVisible = m_window && m_window->isVisible();
    opening.atStartup = atStartup;
    // An empty hook counts as false rather than being called.
    opening.firstRun = m_hooks.firstRun && m_hooks.firstRun();
    opening.trayIconShown = m_hooks.trayIconShown && m_hooks.trayIconShown();
    if (!Acceso_Navegador(opening))
        return;
    ensureWindow().Mostrar_Navegador(recordId, false);
    // Reached only after the check allowed the opening, so a refused opening leaves the main
    // window where it is.
    if (minimiseMain && m_hooks.sendToTray)
        m_hooks.sendToTray();
}

void NavigatorController::open(qint64 recordId, bool minimiseMain) {
    openChecked(recordId, minimiseMain, false);
}

void NavigatorController::refreshIfVisible() {
    // A hidden or never-created window is left alone, so refreshing after a record change never
    // creates one.
    if (m_window && m_window->isVisible())
        m_window->Mostrar_Navegador(-1, false);
}

void NavigatorController::openFromCommand(bool minimise) {
    // The offer comes before the opening check, and its result is not used here.
    if (m_hooks.firstRun && m_hooks.firstRun())
        offerStartupConfiguration();
    openChecked(-1, minimise, false);
}

void NavigatorController::openAtStartup() {
    openChecked(-1, false, true);
}

void NavigatorController::closeForExit() {
    if (m_window && m_window->isVisible())
        m_window->close();
    // The clipboard is emptied even when the window was never opened or is already hidden.
    Service<SecretClipboard>::get().clearNow();
}

} // namespace tovik
