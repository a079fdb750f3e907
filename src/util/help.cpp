/*
 * Sends help requests to whichever HelpViewer service is installed; context 0 is dropped before
 * any lookup, and the fallback viewer ignores every request.
 */
#include "util/help.h"

namespace tovik {

namespace {

class NoHelp final : public HelpViewer {
public:
    void showTopic(int) override {}
    void showContents() override {}
    void showIndex() override {}
};

} // namespace

HelpViewer& HelpViewer::fallback() {
    static NoHelp none;
    return none;
}

void Mostrar_Ayuda(int context) {
    if (context == 0)
        return;
    Service<HelpViewer>::get().showTopic(context);
}

} // namespace tovik
