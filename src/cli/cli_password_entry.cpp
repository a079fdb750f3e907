#include "cli/cli_password_entry.h"

#include "util/secure_memory.h"

#include <QFile>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace tovik::cli {

namespace {

// Switches the terminal's echo off for as long as it lives.
class EchoOff {
public:
    explicit EchoOff(int fd)
        : m_fd(fd) {
        if (tcgetattr(fd, &m_saved) != 0)
            return;
        termios quiet = m_saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        m_active = tcsetattr(fd, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        if (m_active)
            tcsetattr(m_fd, TCSAFLUSH, &m_saved);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    int m_fd;
    termios m_saved{};
    bool m_active = false;
};

} // namespace

std::optional<QString> readInputLine(int fd) {
    QByteArray line;
    char ch = 0;
    ssize_t got = 0;
    while ((got = ::read(fd, &ch, 1)) == 1 && ch != '\n')
        line.append(ch);
    if (got < 0 || (got == 0 && line.isEmpty()))
        return std::nullopt;
    if (line.endsWith('\r'))
        line.chop(1);
    QString text = QString::fromUtf8(line);
    wipe(line);
    return text;
}

std::optional<QString> TerminalPasswordEntry::ask(const QString& caption) {
    if (m_fromStdin)
        return readInputLine(STDIN_FILENO);
    const int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (tty < 0)
        return std::nullopt; // no terminal to ask at
    const QByteArray prompt = (caption + QStringLiteral(": ")).toUtf8();
    std::optional<QString> typed;
    {
        [[maybe_unused]] const ssize_t written = ::write(tty, prompt.constData(), prompt.size());
        EchoOff quiet(tty);
        typed = readInputLine(tty);
    }
    [[maybe_unused]] const ssize_t newline = ::write(tty, "\n", 1);
    ::close(tty);
    return typed;
}

} // namespace tovik::cli
