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
    // either the program never locks. Called at start and whenever the options change; the spell
    // starts again from now. A lock in force is lifted when the password has gone.
    void applyOptions();
    // For tests: the length of one "minute"; takes effect at the next applyOptions().
    void setMinuteLength(std::chrono::milliseconds length);
    // For tests: the monotonic clock the spell is measured on.
    void setClock(std::function<std::chrono::milliseconds()> now);

    // Whether the program locks by itself (minutes set and a password to unlock with).
    bool isArmed() const;
    bool isLocked() const;
    // Locks when the spell has passed since the last input, else waits on. The lock's timer
    // calls it; tests may call it at once.
    void checkIdle();
    // Locks at once; nothing happens without a program password.
    void lockNow();
    // Asks for the program password; on the right one brings every window back. True when the
    // program is unlocked afterwards.
    bool unlock();

Q_SIGNALS:
    void lockedChanged(bool locked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct State;
    struct Concealed;

    void schedule();
    void conceal(QWidget* window);
    void concealLater(QWidget* window);
    void keepWayBack();
    void bringCoverForward();
    void lift();
    bool isOwnWindow(const QWidget* window) const;
    bool isCovered(const QWidget* window) const;
    bool blocksInput(QObject* receiver, QEvent* event) const;
    void requestUnlock();

    std::unique_ptr<State> m_state;
};

} // namespace tovik
