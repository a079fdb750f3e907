#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <csignal>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

// Runs tovik-cli with a pseudo-terminal as its controlling terminal, as a person at a terminal
// would: what it asks at /dev/tty arrives on the master side, and the slave side's settings can
// be read while it runs and after it ends.
namespace tovik::test {

class TerminalProcess {
public:
    TerminalProcess() = default;
    ~TerminalProcess() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        for (const int fd : {m_master, m_slave}) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    TerminalProcess(const TerminalProcess&) = delete;
    TerminalProcess& operator=(const TerminalProcess&) = delete;

    bool start(const QString& program, const QStringList& arguments) {
        if (::openpty(&m_master, &m_slave, nullptr, nullptr, nullptr) != 0)
            return false;
        std::vector<QByteArray> storage{program.toLocal8Bit()};
        for (const QString& argument : arguments)
            storage.push_back(argument.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& argument : storage)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        m_pid = ::fork();
        if (m_pid < 0)
            return false;
        if (m_pid == 0) {
            // A session of its own whose controlling terminal is the slave side.
            ::setsid();
            ::ioctl(m_slave, TIOCSCTTY, 0);
            for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
                ::dup2(m_slave, fd);
            ::close(m_master);
            ::execv(argv.front(), argv.data());
            ::_exit(127);
        }
        return true;
    }

    // Reads what the program writes until `text` has appeared; false when it ends first.
    bool waitFor(const QByteArray& text) {
        while (!m_output.contains(text)) {
            pollfd readable{m_master, POLLIN, 0};
            if (::poll(&readable, 1, -1) <= 0 || !(readable.revents & POLLIN))
                return false;
            char buffer[512];
            const ssize_t got = ::read(m_master, buffer, sizeof buffer);
            if (got <= 0)
                return false;
            m_output.append(buffer, got);
        }
        return true;
    }

    bool echoOn() const {
        termios settings{};
        return ::tcgetattr(m_slave, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
    }

    void signal(int number) const { ::kill(m_pid, number); }

    // How the program ended: the signal that ended it, or nothing when it exited.
    std::optional<int> endingSignal() {
        int status = 0;
        if (::waitpid(m_pid, &status, 0) != m_pid)
            return std::nullopt;
        m_pid = -1;
        return WIFSIGNALED(status) ? std::optional<int>(WTERMSIG(status)) : std::nullopt;
    }

    const QByteArray& output() const { return m_output; }

private:
    pid_t m_pid = -1;
    int m_master = -1;
    int m_slave = -1;
    QByteArray m_output;
};

} // namespace tovik::test
