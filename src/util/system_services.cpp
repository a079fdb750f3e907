/*
 * Supplies the default implementation that each service interface hands out from fallback(). Each
 * one is a function-local static, built on the first call and shared by every later caller. The
 * clock reads local time and the host info asks the system. The opener does nothing, and the
 * cursor display only remembers the last shape it was given.
 */
#include "util/system_services.h"

#include <QSysInfo>
#include <pwd.h>
#include <unistd.h>

namespace tovik {

namespace {

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

class SystemHostInfo final : public HostInfo {
public:
    QString userName() const override {
        // getpwuid_r keeps the answer in our buffer instead of a static one.
        passwd entry{};
        passwd* found = nullptr;
        char buffer[4096];
        if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found)
            return QString::fromLocal8Bit(found->pw_name);
        // When the lookup fails, finds no entry or needs more than the 4096-byte buffer, the name
        // comes from USER, which may be empty.
        return qEnvironmentVariable("USER");
    }
    QString computerName() const override { return QSysInfo::machineHostName(); }
};

// Without a desktop (the command line, core tests) nothing can be opened.
class NoShellOpener final : public ShellOpener {
public:
    bool open(const QUrl&) override { return false; }
};

class NoCursorDisplay final : public CursorDisplay {
public:
    CursorShape current() const override { return m_shape; }
    void show(CursorShape shape) override { m_shape = shape; }

private:
    CursorShape m_shape = CursorShape::Default;
};

} // namespace

Clock& Clock::fallback() {
    static SystemClock clock;
    return clock;
}

HostInfo& HostInfo::fallback() {
    static SystemHostInfo info;
    return info;
}

ShellOpener& ShellOpener::fallback() {
    static NoShellOpener opener;
    return opener;
}

CursorDisplay& CursorDisplay::fallback() {
    static NoCursorDisplay display;
    return display;
}

} // namespace tovik
