#pragma once

#include "shell/module_search.h"

// The search dialog TFormBuscarTexto (one for the whole run) and the locate dialog
// TFormLocalizarRegistro, installed as the module windows' search service.
namespace tovik {

class RecordSearch final : public ModuleSearch {
public:
    RecordSearch();
    ~RecordSearch() override;
    bool findText(tFormMdi& module, bool again) override;
    qint64 locate(tFormMdi& module) override;
};

} // namespace tovik
