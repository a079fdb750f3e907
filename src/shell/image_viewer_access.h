#pragma once

#include "util/service.h"

// The image viewer as the module windows and the main window reach it: the records layer
// installs it at start; without it nothing opens.
namespace tovik {

class tFormMdi;

class ImageViewerAccess {
public:
    virtual ~ImageViewerAccess() = default;
    // Shows the pictures of the module's records, one record at a time, modally.
    virtual void open(tFormMdi& module) = 0;
    static ImageViewerAccess& fallback();
};

} // namespace tovik
