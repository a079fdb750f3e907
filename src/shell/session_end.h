#pragma once

#include <QObject>
#include <csignal>
#include <memory>

class QSocketNotifier;

// The end of the desktop session, as the program learns of it: the session manager's request to
// save (QGuiApplication::commitDataRequest), or SIGTERM or SIGHUP, which a session sends to the
// programs still running when it ends. Either way the program closes without asking.
//
// A signal handler may do next to nothing, so it only writes a byte into a pipe; the notifier of
// the other end turns it into a Qt signal on the event loop. One watcher exists at a time. After
// the first signal the previous handlers are back, so a second one is not caught.
namespace tovik {

class SessionEndWatcher final : public QObject {
    Q_OBJECT
public:
    explicit SessionEndWatcher(QObject* parent = nullptr);
    // Puts back the signal handlers that were there before.
    ~SessionEndWatcher() override;
    SessionEndWatcher(const SessionEndWatcher&) = delete;
    SessionEndWatcher& operator=(const SessionEndWatcher&) = delete;

    // False when the signal handlers could not be installed (the session manager's request is
    // still followed).
    bool watchingSignals() const { return m_notifier != nullptr; }

Q_SIGNALS:
    // Emitted once: later requests while the program closes change nothing.
    void sessionEnding();

private:
    void notify();
    void readSignalPipe();
    void restoreHandlers();

    int m_pipe[2] = {-1, -1};
    struct sigaction m_previousTerm {};
    struct sigaction m_previousHup {};
    bool m_installed = false;
    bool m_notified = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace tovik
