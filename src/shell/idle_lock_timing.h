#pragma once

#include <QtGlobal>
#include <chrono>
#include <optional>

// When the program locks itself for want of input: the spell that the options ask for and the
// bookkeeping of the last input, decided without any window.
namespace tovik {

inline constexpr int kMaxIdleLockMinutes = 99;

// The spell without input after which the program locks, or nothing when it never locks: no
// minutes set, or no program password to unlock with. A count above the largest offered (a
// damaged options file) is taken as the largest.
std::optional<std::chrono::milliseconds> idleLockSpell(quint8 minutes, bool passwordSet,
                                                       std::chrono::milliseconds minuteLength);

// A monotonic clock that keeps counting while the computer sleeps, so that a machine woken after
// a long suspend finds the spell over.
std::chrono::milliseconds idleClockNow();

// The last input against the spell. Times are readings of one monotonic clock.
class IdleWatch {
public:
    void setSpell(std::optional<std::chrono::milliseconds> spell) { m_spell = spell; }
    const std::optional<std::chrono::milliseconds>& spell() const { return m_spell; }
    void noteInput(std::chrono::milliseconds now) { m_lastInput = now; }
    // Whether the spell has passed since the last input; never without a spell.
    bool due(std::chrono::milliseconds now) const;
    // How long until the spell passes (zero once due); nothing without a spell.
    std::optional<std::chrono::milliseconds> remaining(std::chrono::milliseconds now) const;

private:
    std::optional<std::chrono::milliseconds> m_spell;
    std::chrono::milliseconds m_lastInput{0};
};

} // namespace tovik
