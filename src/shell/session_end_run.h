#pragma once

#include "shell/session_end.h"

#include <QObject>

class QWidget;

// What the program does when the desktop session ends (SIGTERM, SIGHUP, the session manager's
// request or its quit): every modal loop ends, whatever dialog is open, and then the main window
// closes the way Exit closes it, without its question: options saved, tables closed, working
// folders removed.
namespace tovik {

class TFormPrincipal;

// A dialog that holds work of the person decides itself what becomes of it when the session
// ends; it must close without asking. Any other dialog simply goes, as if cancelled.
class SessionEndingDialog {
public:
    virtual ~SessionEndingDialog() = default;
    virtual void endForSession() = 0;
};

class SessionEndRun final : public QObject {
    Q_OBJECT
public:
    explicit SessionEndRun(TFormPrincipal& window, QObject* parent = nullptr);
    ~SessionEndRun() override;

    // Whether the session has ended (the program is on its way out).
    bool ended() const { return m_ended; }
    // Runs the event loop until the program ends. When the session ended, or something quit the
    // loop with the main window still open, the orderly shutdown runs afterwards, where no dialog
    // of the run is left waiting in a loop of its own. The exit status.
    int run();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void begin();

    TFormPrincipal& m_window;
    SessionEndWatcher m_watcher;
    bool m_ended = false;
};

// Ends the modal loop of each dialog on screen: one that holds work is told to end for the
// session, the others are hidden, which ends their loop as Cancel would, without the questions
// a Cancel may ask.
void endModalDialogs();

} // namespace tovik
