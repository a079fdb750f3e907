/*
 * Closes the module windows through the installed service, then drains the event queue, but only
 * when an application object exists to own that queue.
 */
#include "util/module_windows.h"

#include <QCoreApplication>

namespace tovik {

namespace {

class NoModuleWindows final : public ModuleWindows {
public:
    void closeAll() override {}
};

} // namespace

ModuleWindows& ModuleWindows::fallback() {
    static NoModuleWindows none;
    return none;
}

void closeModuleWindows() {
    Service<ModuleWindows>::get().closeAll();
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

} // namespace tovik
