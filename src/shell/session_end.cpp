#include "shell/session_end.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tovik {

namespace {

// The write end of the pipe of the one watcher; a signal handler can reach nothing else.
volatile std::sig_atomic_t signalPipeWriteEnd = -1;

extern "C" void onSessionSignal(int) {
    const int savedErrno = errno;
    const int fd = signalPipeWriteEnd;
    if (fd >= 0) {
        const char byte = 1;
        // A full pipe already holds a byte, which says the same.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

bool installHandler(int number, struct sigaction& previous) {
    struct sigaction action {};
    action.sa_handler = onSessionSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(number, &action, &previous) == 0;
}

} // namespace

SessionEndWatcher::SessionEndWatcher(QObject* parent)
    : QObject(parent) {
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { notify(); });
    }
    if (signalPipeWriteEnd >= 0)
        return; // another watcher has the signals
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, m_pipe) != 0)
        return;
    signalPipeWriteEnd = m_pipe[0];
    const bool term = installHandler(SIGTERM, m_previousTerm);
    const bool hup = installHandler(SIGHUP, m_previousHup);
    m_installed = true;
    if (!term || !hup) {
        restoreHandlers();
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_pipe[1], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this,
            &SessionEndWatcher::readSignalPipe);
}

SessionEndWatcher::~SessionEndWatcher() {
    restoreHandlers();
    m_notifier.reset();
    for (const int fd : m_pipe) {
        if (fd >= 0)
            ::close(fd);
    }
}

void SessionEndWatcher::restoreHandlers() {
    if (!m_installed)
        return;
    ::sigaction(SIGTERM, &m_previousTerm, nullptr);
    ::sigaction(SIGHUP, &m_previousHup, nullptr);
    signalPipeWriteEnd = -1;
    m_installed = false;
}

void SessionEndWatcher::readSignalPipe() {
    char buffer[16];
    while (::read(m_pipe[1], buffer, sizeof buffer) > 0) {
    }
    // A second signal, while a window that cannot close keeps the program up, acts as it would
    // without the program's handler.
    restoreHandlers();
    notify();
}

void SessionEndWatcher::notify() {
    if (m_notified)
        return;
    m_notified = true;
    Q_EMIT sessionEnding();
}

} // namespace tovik
