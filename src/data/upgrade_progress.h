#pragma once

#include "util/service.h"

#include <QString>

// The window that the two upgrades of the database folder show while they run. The upgrades
// report through this service and never see a window: the desktop program installs the window,
// elsewhere nothing is shown.
namespace tovik {

enum class UpgradeKind { DataVersion, DataStructure };

// The caption of the upgrade window: the application title and what is being upgraded.
QString upgradeCaption(UpgradeKind kind);
// The fixed text of the upgrade window.
QString upgradeText();

class UpgradeProgress {
public:
    virtual ~UpgradeProgress() = default;
    // Shows the window with its bar from 0 to maximum; a window already shown takes the new
    // kind and range.
    virtual void start(UpgradeKind kind, int maximum) = 0;
    // Advances the bar (never beyond its end) and lets pending events run.
    virtual void advance(int steps) = 0;
    virtual void setPosition(int position) = 0;
    // Closes the window: only the upgrade can.
    virtual void finish() = 0;
    static UpgradeProgress& fallback(); // shows nothing
};

// One upgrade window from its first step to its end, closed on every path.
class [[nodiscard]] UpgradeProgressScope {
public:
    UpgradeProgressScope(UpgradeKind kind, int maximum);
    ~UpgradeProgressScope();
    UpgradeProgressScope(const UpgradeProgressScope&) = delete;
    UpgradeProgressScope& operator=(const UpgradeProgressScope&) = delete;

    void advance(int steps = 1);
    void setPosition(int position);
};

} // namespace tovik
