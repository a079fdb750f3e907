#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>

// Locks the program after a spell without input: the secrets on the clipboard are cleared and
// every window of the program goes out of sight until the program password is given again. An
// open editor keeps its unsaved changes: nothing is closed, saved or discarded by the lock.
namespace tovik {

class IdleLock : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> hideMainWindow; // to the tray, or minimised where there is none
        std::function<void()> showMainWindow; // back from the tray, without its own question
    };

    explicit IdleLock(Hooks hooks, QObject* parent = nullptr);
    ~IdleLock() override;

    // Reads the minutes (opt::idleLockMinutes) and whether a program password exists; without
    // either the program never locks. Called at start and whenever the options change.
    void applyOptions();
    // For tests: the length of one "minute".
    void setMinuteLength(std::chrono::milliseconds length);

    bool isLocked() const;
    void lockNow();
    // Asks for the program password; on the right one brings every window back. True when the
    // program is unlocked afterwards.
    bool unlock();

Q_SIGNALS:
    void lockedChanged(bool locked);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace tovik
