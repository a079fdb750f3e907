#include "cli/cli_password_entry.h"

#include <QFile>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace tovik::cli {

namespace {

// Reads one line from the descriptor, byte by byte so that nothing past the line is consumed.
// The line grows in secret memory only: each outgrown buffer is wiped as it is replaced.
std::optional<SecretBytes> readLine(int fd) {
    SecretBytes line = SecretBytes::zeroed(64);
    qsizetype length = 0;
    char ch = 0;
    ssize_t got = 0;
    while ((got = ::read(fd, &ch, 1)) == 1 && ch != '\n') {
        if (length == line.size()) {
            SecretBytes larger = SecretBytes::zeroed(line.size() * 2);
            std::memcpy(larger.data(), line.data(), static_cast<std::size_t>(length));
            line = std::move(larger);
        }
        line.data()[length++] = ch;
    }
    ch = 0;
    if (got < 0 || (got == 0 && length == 0))
        return std::nullopt;
    if (length > 0 && line.data()[length - 1] == '\r')
        --length;
    line.truncate(length);
    return line;
}

// What the signal handlers below need: they can reach nothing but plain objects at file scope.
// Set only while one EchoOff lives, before its handlers are installed.
volatile std::sig_atomic_t quietTerminal = -1;
termios echoingSettings{};

// The signals that end (or stop) the program while a password is typed: the terminal gets its
// echo back first, whatever ends the program.
constexpr std::array<int, 5> kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

void setEcho(int fd, bool on) {
    termios settings = echoingSettings;
    if (!on)
        settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(fd, TCSANOW, &settings);
}

// Gives the terminal its echo back, then lets the signal do what it does by default. Only a stop
// returns here, once the program is continued: the prompt goes on without echo.
extern "C" void restoreEchoAndReraise(int number) {
    const int savedErrno = errno;
    const int fd = quietTerminal;
    if (fd >= 0)
        setEcho(fd, true);
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = SIG_DFL;
    sigaction(number, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, number);
    raise(number); // pending while the handler runs: delivered when unblocked
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    if (fd >= 0)
        setEcho(fd, false);
    action.sa_handler = restoreEchoAndReraise;
    sigaction(number, &action, nullptr);
    errno = savedErrno;
}

// Switches the terminal's echo off for as long as it lives, and back on when a signal ends the
// program meanwhile.
class EchoOff {
public:
    explicit EchoOff(int fd)
        : m_fd(fd) {
        if (tcgetattr(fd, &echoingSettings) != 0)
            return;
        quietTerminal = fd;
        installHandlers();
        termios quiet = echoingSettings;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        m_active = tcsetattr(fd, TCSAFLUSH, &quiet) == 0;
        if (!m_active)
            restoreHandlers();
    }
    ~EchoOff() {
        if (!m_active)
            return;
        tcsetattr(m_fd, TCSAFLUSH, &echoingSettings);
        restoreHandlers();
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    void installHandlers() {
        for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
            m_installed[i] = false;
            if (sigaction(kEndingSignals[i], nullptr, &m_previous[i]) != 0 ||
                m_previous[i].sa_handler == SIG_IGN) // ignored (nohup, a background job) stays so
                continue;
            struct sigaction action {};
            sigemptyset(&action.sa_mask);
            action.sa_handler = restoreEchoAndReraise;
            m_installed[i] = sigaction(kEndingSignals[i], &action, nullptr) == 0;
        }
    }
    void restoreHandlers() {
        for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
            if (m_installed[i])
                sigaction(kEndingSignals[i], &m_previous[i], nullptr);
        }
        quietTerminal = -1;
    }

    int m_fd;
    bool m_active = false;
    std::array<struct sigaction, kEndingSignals.size()> m_previous{};
    std::array<bool, kEndingSignals.size()> m_installed{};
};

} // namespace

std::optional<SecretBytes> readInputLine(int fd) {
    return readLine(fd);
}

std::optional<SecretBytes> TerminalPasswordEntry::ask(const QString& caption) {
    if (m_fromStdin)
        return readLine(STDIN_FILENO);
    const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (tty < 0)
        return std::nullopt; // no terminal to ask at
    const QByteArray prompt = (caption + QStringLiteral(": ")).toUtf8();
    std::optional<SecretBytes> typed;
    {
        // Echo off before the prompt shows, so that nothing typed after it is ever shown.
        EchoOff quiet(tty);
        [[maybe_unused]] const ssize_t written = ::write(tty, prompt.constData(), prompt.size());
        typed = readLine(tty);
    }
    [[maybe_unused]] const ssize_t newline = ::write(tty, "\n", 1);
    ::close(tty);
    return typed;
}

} // namespace tovik::cli
