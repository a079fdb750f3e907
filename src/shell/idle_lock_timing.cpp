#include "shell/idle_lock_timing.h"

#include <algorithm>
#include <ctime>

namespace tovik {

std::optional<std::chrono::milliseconds> idleLockSpell(quint8 minutes, bool passwordSet,
                                                       std::chrono::milliseconds minuteLength) {
    // Without a password nobody could unlock: the lock would only be in the way.
    if (minutes == 0 || !passwordSet || minuteLength <= std::chrono::milliseconds::zero())
        return std::nullopt;
    return minuteLength * std::min<int>(minutes, kMaxIdleLockMinutes);
}

std::chrono::milliseconds idleClockNow() {
#ifdef CLOCK_BOOTTIME
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) == 0)
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
#endif
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

bool IdleWatch::due(std::chrono::milliseconds now) const {
    const std::optional<std::chrono::milliseconds> left = remaining(now);
    return left && *left == std::chrono::milliseconds::zero();
}

std::optional<std::chrono::milliseconds> IdleWatch::remaining(std::chrono::milliseconds now) const {
    if (!m_spell)
        return std::nullopt;
    const std::chrono::milliseconds idle = now - m_lastInput;
    if (idle >= *m_spell)
        return std::chrono::milliseconds::zero();
    // A clock reading before the last input (it cannot go back, but a test's can) counts as input
    // just now.
    return idle < std::chrono::milliseconds::zero() ? *m_spell : *m_spell - idle;
}

} // namespace tovik
