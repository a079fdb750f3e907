#pragma once

#include "util/service.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

// Small services that stand between the logic and the machine, so that tests can replace them.
namespace tovik {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    static Clock& fallback();
};

// The logged-on user's name and the computer's name.
class HostInfo {
public:
    virtual ~HostInfo() = default;
    virtual QString userName() const = 0;
    virtual QString computerName() const = 0;
    static HostInfo& fallback();
};

// Hands an address or a file to the desktop to be opened. Returns false when the desktop
// refused it.
class ShellOpener {
public:
    virtual ~ShellOpener() = default;
    virtual bool open(const QUrl& target) = 0;
    static ShellOpener& fallback();
};

// Shows a cursor shape for the whole application: the busy-cursor stack drives it.
enum class CursorShape { Default, Busy };

class CursorDisplay {
public:
    virtual ~CursorDisplay() = default;
    virtual CursorShape current() const = 0;
    virtual void show(CursorShape shape) = 0;
    static CursorDisplay& fallback();
};

inline QDateTime currentDateTime() {
    return Service<Clock>::get().now();
}

} // namespace tovik
