#include "shell/module_search.h"

namespace tovik {

namespace {

class NoSearch final : public ModuleSearch {
public:
    bool findText(tFormMdi&, bool) override { return false; }
    qint64 locate(tFormMdi&) override { return -1; }
};

} // namespace

ModuleSearch& ModuleSearch::fallback() {
    static NoSearch none;
    return none;
}

} // namespace tovik
