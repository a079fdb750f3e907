#include "shell/idle_lock.h"

namespace tovik {

struct IdleLock::State {
    Hooks hooks;
    bool locked = false;
};

IdleLock::IdleLock(Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_state(std::make_unique<State>()) {
    m_state->hooks = std::move(hooks);
}

IdleLock::~IdleLock() = default;

void IdleLock::applyOptions() {}

void IdleLock::setMinuteLength(std::chrono::milliseconds) {}

bool IdleLock::isLocked() const {
    return m_state->locked;
}

void IdleLock::lockNow() {}

bool IdleLock::unlock() {
    return true;
}

} // namespace tovik
