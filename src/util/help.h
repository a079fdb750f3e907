#pragma once

#include "util/service.h"

// Help topics by context number. The desktop program installs a help window; without one (the
// command line, tests) a request does nothing.
namespace tovik {

// The context number a window or an action carries, as the Qt property of this name.
inline constexpr char kHelpContextProperty[] = "helpContext";

class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    // Shows the page of a context number; 0 is no topic and is ignored.
    virtual void showTopic(int context) = 0;
    virtual void showContents() = 0;
    virtual void showIndex() = 0;
    static HelpViewer& fallback();
};

// Shows a help topic through the installed viewer; topic 0 is swallowed.
void Mostrar_Ayuda(int context);

} // namespace tovik
