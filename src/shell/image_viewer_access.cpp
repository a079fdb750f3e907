/*
 * A do-nothing viewer for fallback: one shared static instance whose open ignores the module it is
 * given.
 */
#include "shell/image_viewer_access.h"

namespace tovik {

namespace {

class NoImageViewer final : public ImageViewerAccess {
public:
    void open(tFormMdi&) override {}
};

} // namespace

ImageViewerAccess& ImageViewerAccess::fallback() {
    static NoImageViewer none;
    return none;
}

} // namespace tovik
