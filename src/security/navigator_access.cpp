/*
 * Supplies a Navigator service whose calls do nothing, for when the main window installs none.
 */
#include "security/navigator_access.h"

namespace tovik {

namespace {

class NoNavigator final : public NavigatorAccess {
public:
    void open(qint64, bool) override {}
    void refreshIfVisible() override {}
};

} // namespace

NavigatorAccess& NavigatorAccess::fallback() {
    static NoNavigator none;
    return none;
}

} // namespace tovik
