/*
 * Supplies the fallback monitor source, whose metrics are a default DisplayMetrics, so its width
 * is 1920 pixels.
 */
#include "options/display_metrics.h"

namespace tovik {

namespace {

class NoScreen final : public ActiveMonitor {
public:
    DisplayMetrics metrics() const override { return {}; }
};

} // namespace

ActiveMonitor& ActiveMonitor::fallback() {
    static NoScreen screen;
    return screen;
}

} // namespace tovik
