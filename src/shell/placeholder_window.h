#pragma once

#include "shell/form_base.h"

#include <QMainWindow>

namespace tovik {

class TFormModuloDatos;

// Stands in for the main window until the records modules exist: the program's title, the
// commands on the databases, and the main window's part in the start and the end of a run.
class PlaceholderWindow : public QMainWindow, public tFormBase {
    Q_OBJECT
public:
    explicit PlaceholderWindow(TFormModuloDatos& module, QWidget* parent = nullptr);
    ~PlaceholderWindow() override;

    bool fTablasActualizadas = false; // the start-up upgraded tables
    bool optionsUpgraded = false;     // the options came from an older release

    // The start failed: the first show ends the program at once, with a failure code.
    void markStartFailed();
    // A second start asked this one to come forward.
    void activateInstance();
    // The desktop session ends: close without asking.
    void endSession();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void addDatabaseMenu();
    void completeStart();
    void runStartupPrompts();
    static void quitWithFailure();

    TFormModuloDatos& m_module;
    bool m_startFailed = false;
    bool m_presented = false;
    bool m_closed = false;
};

} // namespace tovik
