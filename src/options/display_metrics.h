#pragma once

#include "util/service.h"

// What the defaults and the appearance settings need to know about the active monitor (the
// monitor of the active window, else the first one). The desktop program installs a source
// that asks the screens; without one, a 1920-pixel monitor is assumed.
namespace tovik {

struct DisplayMetrics {
    int monitorWidth = 1920;
};

class ActiveMonitor {
public:
    virtual ~ActiveMonitor() = default;
    virtual DisplayMetrics metrics() const = 0;
    static ActiveMonitor& fallback();
};

inline DisplayMetrics activeMonitorMetrics() {
    return Service<ActiveMonitor>::get().metrics();
}

} // namespace tovik
