#include "shell/desktop_tools.h"

namespace tovik {

// Stand-in until the launcher lands: nothing is available, nothing is started.
DesktopTools::DesktopTools(QObject* parent)
    : QObject(parent) {}

DesktopTools::~DesktopTools() = default;

bool DesktopTools::available(DesktopTool) const {
    return false;
}

bool DesktopTools::launch(DesktopTool, const QString&) {
    return false;
}

bool DesktopTools::started(DesktopTool) const {
    return false;
}

void DesktopTools::endStarted() {}

} // namespace tovik
