#pragma once

#include "util/service.h"

#include <QtGlobal>

// The Protected Sites Navigator as the rest of the program reaches it: the main window keeps the
// one window and installs this service; without it (the command line, tests) nothing happens.
namespace tovik {

class NavigatorAccess {
public:
    virtual ~NavigatorAccess() = default;
    // Opens the Navigator on the record (-1: keeps its selection) after the opening check;
    // afterwards minimises the main window when asked.
    virtual void open(qint64 recordId, bool minimiseMain) = 0;
    // Rebuilds the Navigator's lists, keeping its selection, when it is shown.
    virtual void refreshIfVisible() = 0;
    static NavigatorAccess& fallback();
};

// Called after every command that may change records.
inline void Actualizar_Navegador() {
    Service<NavigatorAccess>::get().refreshIfVisible();
}

} // namespace tovik
