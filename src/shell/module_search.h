#pragma once

#include "util/service.h"

#include <QtGlobal>

// The search and locate dialogs as the module window framework reaches them: the records layer
// installs them at start; without them (the command line, some tests) nothing is found.
namespace tovik {

class tFormMdi;

class ModuleSearch {
public:
    virtual ~ModuleSearch() = default;
    // The search dialog over the module's data set, walking its grid when the grid holds every
    // row. again: repeat the last search. True while the dialog holds a search text, so that the
    // repeat command is offered.
    virtual bool findText(tFormMdi& module, bool again) = 0;
    // The locate dialog over the module's name field, under its current filter and condition.
    // The key of the chosen record, or -1.
    virtual qint64 locate(tFormMdi& module) = 0;
    static ModuleSearch& fallback();
};

} // namespace tovik
