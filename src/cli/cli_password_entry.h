#pragma once

#include "security/password_prompts.h"

#include <QTextStream>

// Passwords on the command line: typed at the terminal without echo, or read one a line from
// standard input for scripts. Never from an argument or the environment.
namespace tovik::cli {

class TerminalPasswordEntry final : public PasswordEntry {
public:
    explicit TerminalPasswordEntry(bool fromStdin)
        : m_fromStdin(fromStdin) {}
    std::optional<SecretBytes> ask(const QString& caption) override;

private:
    bool m_fromStdin;
};

// One line of the descriptor without its line end, read byte by byte so that nothing past the
// line is consumed (the next reader of standard input finds the next line); nothing at the end
// of input. The bytes as they came: the reader checks that they are UTF-8.
std::optional<SecretBytes> readInputLine(int fd);

} // namespace tovik::cli
