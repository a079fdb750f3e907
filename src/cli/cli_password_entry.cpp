#include "cli/cli_password_entry.h"

#include <QFile>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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
        [[maybe_unused]] const ssize_t written = ::write(tty, prompt.constData(), prompt.size());
        EchoOff quiet(tty);
        typed = readLine(tty);
    }
    [[maybe_unused]] const ssize_t newline = ::write(tty, "\n", 1);
    ::close(tty);
    return typed;
}

} // namespace tovik::cli
