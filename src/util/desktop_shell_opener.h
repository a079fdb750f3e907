#pragma once

#include "util/system_services.h"

namespace tovik {

// Opens addresses and files with the desktop's associated programs.
class DesktopShellOpener final : public ShellOpener {
public:
    bool open(const QUrl& target) override;
};

} // namespace tovik
