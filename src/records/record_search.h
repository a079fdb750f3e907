#pragma once

#include "shell/module_search.h"

#include <QString>
#include <memory>

namespace tovik {

class TFormBuscarTexto;
struct LocateRequest;

namespace engine {
class DataSet;
}
namespace grids {
class GridViewBase;
}

// The search dialog TFormBuscarTexto (one for the whole run) and the locate dialog
// TFormLocalizarRegistro, installed as the module windows' search service.
class RecordSearch final : public ModuleSearch {
public:
    RecordSearch();
    ~RecordSearch() override;
    bool findText(tFormMdi& module, bool again) override;
    qint64 locate(tFormMdi& module) override;

    // The search over any data set, for windows that are no module ("Table configuration");
    // true while the dialog holds a text to search again.
    bool Buscar_Texto(engine::DataSet& dataSet, bool again, grids::GridViewBase* grid,
                      const QString& caption, const QString& pluralName = {});
    // What the locate dialog is asked for a module: its name field under its filter and the
    // condition of its statement (or of its grid's own filter).
    static LocateRequest locateRequest(tFormMdi& module);

    // The one search dialog, made when first needed.
    TFormBuscarTexto& dialog();

private:
    std::unique_ptr<TFormBuscarTexto> m_dialog;
};

} // namespace tovik
