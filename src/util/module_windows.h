#pragma once

#include "util/service.h"

// The module windows open in the main window. Work that closes the tables (backup, restore,
// compression, repair, a change of the program password) closes these windows first, so that
// their data sets are closed before the tables they read.
namespace tovik {

class ModuleWindows {
public:
    virtual ~ModuleWindows() = default;
    // Closes every open module window.
    virtual void closeAll() = 0;
    // Without a main window (the command line, tests) there is nothing to close.
    static ModuleWindows& fallback();
};

// Closes the open module windows, then runs the events their closing leaves behind (their data
// sets closing), so that those run before the tables are closed.
void closeModuleWindows();

} // namespace tovik
