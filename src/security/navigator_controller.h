#pragma once

#include "security/navigator_access.h"

#include <QPointer>
#include <functional>
#include <memory>

class QWidget;

namespace tovik {

class TFormModuloDatos;
class TFormPasswords;

// What the Navigator needs from the main window.
struct NavigatorHooks {
    std::function<void()> sendToTray;      // the program goes to the system tray
    std::function<bool()> trayIconShown;   // the tray icon shows now
    std::function<bool()> firstRun;        // this is the program's very first start
    std::function<void()> lowerMainWindow; // after a copy, below the other windows
};

// The main window's one Navigator: created on first use, opened after the opening check, closed
// (clearing what it copied) when the program ends.
class NavigatorController final : public NavigatorAccess {
public:
    NavigatorController(TFormModuloDatos& data, QWidget* mainWindow, NavigatorHooks hooks);
    ~NavigatorController() override;
    NavigatorController(const NavigatorController&) = delete;
    NavigatorController& operator=(const NavigatorController&) = delete;

    void open(qint64 recordId, bool minimiseMain) override;
    void refreshIfVisible() override;

    // The main window's Navigator commands; on the very first start they first offer to open
    // the Navigator at every start with the program in the tray.
    void openFromCommand(bool minimise);
    // The start-up opening, when the options ask for it.
    void openAtStartup();
    // Closes the window at exit; what it copied leaves the clipboard.
    void closeForExit();

    TFormPasswords* window() const { return m_window.get(); }

private:
    void openChecked(qint64 recordId, bool minimiseMain, bool atStartup);
    TFormPasswords& ensureWindow();

    TFormModuloDatos& m_data;
    QPointer<QWidget> m_mainWindow;
    NavigatorHooks m_hooks;
    std::unique_ptr<TFormPasswords> m_window;
};

// The first-start offer: asks when the two start-up switches are not both on already; Yes turns
// them on. False when nothing was asked.
bool offerStartupConfiguration();

} // namespace tovik
